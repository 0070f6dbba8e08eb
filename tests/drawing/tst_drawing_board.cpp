// The board model driven through its event handlers, as the windows drive it.
#include "drawing/DrawingBoard.h"

#include "platform/widgets/CommonDialog.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"

#include <QtTest>

#include <functional>

namespace {

// Drives a DrawingBoard without any window: the tests make fresh boards, feed them mouse, key and
// dialog events or direct calls, then compare pixels, geometry and undo counters with expected
// values. A small fixture prepares a 98 x 78 pixel board and turns picks, drags and clicks into
// the event sequences the handlers expect, so the order press, move, release matters throughout.
// Pixel counting is the main check: where the counts of the permitted colours add up to the whole
// board area, no stray preview or frame pixel can remain. Other tests build a second, reference
// board by a simpler route and compare the two images. The last groups change the board's width in
// the middle of an operation, using their own helper to begin and finish it.
constexpr quint32 Back = DrawingBoard::DesignBackColor;
constexpr quint32 Black = 0x000000;
// Colours hold red in the low byte, so 0x0000FF is red; the dialog test confirms it by answering
// QColor(255, 0, 0) and expecting this value.
constexpr quint32 Red = 0x0000FF;
// This is a colour, while DrawingBoard::Fill is a tool number, so the qualifier matters. No test
// assigns it to a board: the shape tests rely on it matching the fill colour a prepared board
// starts with.
constexpr quint32 Fill = 0xC0FFFF;

// Counts the pixels that match exactly within an area, or on the whole surface when no area is
// given. The colour is widened to qint64 because GetPixel answers -1 outside the surface, which
// must not match a colour.
int countColour(const PaintSurface &s, quint32 colour, QRect area = QRect())
{
    // A default QRect is null, having neither width nor height, and so stands for the whole
    // surface. An area that merely has one side of zero is not null and is scanned as it is.
    if (area.isNull())
        area = QRect(0, 0, s.width(), s.height());
    // QRect's bottom and right are the last coordinates inside it, hence the inclusive loops:
    // QRect(40, 38, 4, 4) visits columns 40 to 43 and rows 38 to 41, 16 pixels.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += s.GetPixel(x, y) == qint64(colour);
    return n;
}

// Fixture with a small prepared board. Expected values all over the tests depend on its size and
// on what DrawPrepare sets, such as the Pencil tool and the 2-pixel pen; changing either here
// shifts many of them.
struct Board {
    DrawingBoard b;
    Board()
    {
        // Sizes are in twips, 15 to the pixel: 1500 / 15 = 100, less one border pixel on each side
        // gives 98, and 1200 / 15 - 2 = 78.
        b.setBoardSize(1500, 1200); // 100 x 80 pixels outside, 98 x 78 inside the border
        b.DrawPrepare();
        // Replaces the random seed with a counter to make spray patterns repeatable. The static
        // counter is shared by all Board objects in the run, so a later board continues the
        // sequence instead of starting again at 1.
        b.seedSource = [] { static unsigned n = 1; return n++; };
    }
    // Picks a tool with both events of a button click, in their natural order. The press alone
    // already commits a floating selection and changes ActiveTool, as toolButtonCommitsSelection
    // shows.
    void tool(int id)
    {
        b.optTools_MouseDown(id, 1, 0, 0, 0);
        b.optTools_Click(id);
    }
    // Performs a whole left-button stroke. The stop halfway makes a rubber band be drawn, removed
    // and drawn again before the release, so a preview that is not cleaned up shows in the pixel
    // counts. The halfway point may be fractional: from x 20 to 21 it is 20.5.
    void drag(QPoint from, QPoint to, int shift = 0)
    {
        b.picPaint_MouseDown(1, shift, from.x(), from.y());
        b.picPaint_MouseMove(1, shift, (from.x() + to.x()) / 2.0, (from.y() + to.y()) / 2.0);
        b.picPaint_MouseMove(1, shift, to.x(), to.y());
        b.picPaint_MouseUp(1, shift, to.x(), to.y());
    }
    // Press and release on one point with no move between, so tools that work only while dragging
    // have nothing to follow.
    void click(QPoint p)
    {
        b.picPaint_MouseDown(1, 0, p.x(), p.y());
        b.picPaint_MouseUp(1, 0, p.x(), p.y());
    }
    PaintSurface &s() { return b.surface(); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data supplies the
// rows for its partner. Column names and types there must match the QFETCH lines exactly, or the
// row fails at run time. Boards are created inside the test bodies, so no drawing carries over
// between rows.
class TestDrawingBoard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the first test. The quoted name is the environment
    // variable; the bare one is a macro of the same name that the build must define as a string.
    void initTestCase() { qputenv("VANTOREL_PROGRAM_FOLDER", VANTOREL_PROGRAM_FOLDER); }
    void prepareResetsTheModel();
    void widthPicker_data();
    void widthPicker();
    void fillPicker_data();
    void fillPicker();
    void pencilDotStrokeAndOnePush();
    void ctrlReleaseKeepsPressedAndPushesNothing();
    void releasesThatPushNothing_data();
    void releasesThatPushNothing();
    void rightButtonOnlyPicksFillColour();
    void eraserPaintsBackgroundSquare();
    void fillUsesDrawingColour();
    void undoRingWraps();
    void arrowHeads_data();
    void arrowHeads();
    void sprayStaysInItsSquare_data();
    void sprayStaysInItsSquare();
    void stampRestoresWidth();
    void constrainEndPoint_data();
    void constrainEndPoint();
    void shapesByFillMode_data();
    void shapesByFillMode();
    void ellipseWithoutWidthDrawsNothing();
    void bandLeavesNoTraceWhenReleasedElsewhere();
    void polygonFinishedByDoubleClickOrEnter_data();
    void polygonFinishedByDoubleClickOrEnter();
    void colourChangeRedrawsPendingPolygon();
    void curveTogglesAndFinishes();
    void colourChangeWithoutPendingCurveLeavesBoard();
    void selectionLiftMoveCommit();
    void selectionCopyWithCtrl();
    void tinySelectionLiftsNothing();
    void selectionDraggedUpwardsLeavesNoFrame();
    void curveHandleDrag();
    void toolButtonCommitsSelection();
    void textCommitAndCancel_data();
    void textCommitAndCancel();
    void textFocusLossWhileMoving();
    void colourDialogCancelKeepsLastColour();
    void eraseOrBackgroundUnderFloatingSelection_data();
    void eraseOrBackgroundUnderFloatingSelection();
    void pictureOutlivesANarrowLayout();
    void pendingWorkAcrossALayoutChange_data();
    void pendingWorkAcrossALayoutChange();
    void pendingWorkWithinTheSideLayout_data();
    void pendingWorkWithinTheSideLayout();
    void bandsLeaveNothingBehind_data();
    void bandsLeaveNothingBehind();
    void selectPressLeavesNoStrayPixel();
    void sprayAndBrushPaintInTheCopyPen_data();
    void sprayAndBrushPaintInTheCopyPen();
};

// Disturbs two settings and prepares again, which shows that DrawPrepare resets a used board and
// does not merely initialise a new one.
void TestDrawingBoard::prepareResetsTheModel()
{
    Board t;
    DrawingBoard &b = t.b;
    b.ActiveTool = 7;
    b.FillMode = 2;
    b.DrawPrepare();
    QCOMPARE(b.ActiveTool, 4);
    QCOMPARE(b.LineWidthIndex, qint16(1));
    QCOMPARE(b.FillMode, 0);
    QCOMPARE(b.FilterId, 2);
    QCOMPARE(b.BrushTip, 0);
    QCOMPARE(b.picPaint.BorderStyle, 1);
    QCOMPARE(b.picPaint.MouseIconName, QStringLiteral("draw.cur"));
    // White marks the chosen width swatch. LineWidthIndex was just checked to be 1, so swatch 1
    // alone is white.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(b.shpDot[i].FillColor, i == 1 ? 0xFFFFFFu : Black);
    QCOMPARE(b.picPaint.Font.family(), QStringLiteral("Verdana"));
}

void TestDrawingBoard::widthPicker_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("marker");
    // Swatches lie in two columns, even numbers left and odd ones right, two to a row. Number 3 is
    // therefore the right swatch of the second row, with its marker at (325, 400), and 6 the left
    // one of the fourth row, at (75, 900).
    QTest::newRow("swatch 3") << 1 << QPointF(400, 500) << 3 << QPoint(325, 400);
    // Together with the last row this fixes the lower limit of the picker: 1149 still hits a
    // swatch, 1150 does not.
    QTest::newRow("swatch 6") << 1 << QPointF(100, 1149) << 6 << QPoint(75, 900);
    // A miss must leave the prepared state alone, so the expected values are those of swatch 1,
    // which DrawPrepare selects.
    QTest::newRow("between columns keeps all") << 1 << QPointF(600, 500) << 1 << QPoint(325, 150);
    QTest::newRow("below rows keeps all") << 1 << QPointF(100, 1150) << 1 << QPoint(325, 150);
}

void TestDrawingBoard::widthPicker()
{
    QFETCH(int, button);
    QFETCH(QPointF, at);
    QFETCH(int, index);
    QFETCH(QPoint, marker);
    Board t;
    t.b.fraOptDot_MouseDown(button, 0, at.x(), at.y());
    QCOMPARE(int(t.b.LineWidthIndex), index);
    QCOMPARE(t.b.lblDot, marker);
    // The pen is one pixel wider than the index: swatch 3 gives a 4-pixel pen. Later tests use
    // this when they click at (400, 500).
    QCOMPARE(t.s().DrawWidth, index + 1);
    // The selected swatch is marked by its border, which is a separate property from the fill
    // colour that the right press below changes.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(t.b.shpDot[i].BorderColor, i == index ? 0xFFFFFFu : Black);

    // A right press darkens every swatch and changes nothing else.
    t.b.fraOptDot_MouseDown(2, 0, 100, 200);
    QCOMPARE(int(t.b.LineWidthIndex), index);
    for (const auto &s : t.b.shpDot)
        QCOMPARE(s.FillColor, Black);
}

void TestDrawingBoard::fillPicker_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("markerTop");
    QTest::newRow("outline") << 125.0 << 0 << 300;
    QTest::newRow("outline and fill") << 749.0 << 1 << 580;
    QTest::newRow("fill only") << 800.0 << 2 << 900;
    // A height of 430 falls in the gap between the outline and the middle band, so the mode chosen
    // beforehand must survive. It expects 1 and not the prepared 0, which tells keeping the mode
    // apart from resetting it.
    QTest::newRow("between bands") << 430.0 << 1 << 580;
}

void TestDrawingBoard::fillPicker()
{
    QFETCH(double, y);
    QFETCH(int, mode);
    QFETCH(int, markerTop);
    Board t;
    // Starting from mode 1 makes the outline row a real change, since a prepared board is already
    // in mode 0.
    t.b.fraOptFill_MouseDown(1, 0, 100, 600); // outline and fill first
    // At height 200 a left press would choose the outline, so a handler that ignored the button
    // would change the mode here and fail the row between bands.
    t.b.fraOptFill_MouseDown(2, 0, 100, 200); // the right button does nothing
    t.b.fraOptFill_MouseDown(1, 0, 100, y);
    QCOMPARE(t.b.FillMode, mode);
    QCOMPARE(t.b.lblFillTop, markerTop);
    QCOMPARE(t.b.shpRectBorder[mode], 0xFFFFFFu);
}

void TestDrawingBoard::pencilDotStrokeAndOnePush()
{
    Board t;
    t.click(QPoint(10, 10));
    // The prepared 2-pixel pen leaves a 2 x 2 dot.
    QCOMPARE(countColour(t.s(), Black), 4);
    // Slot 0 is where the ring starts, so the first finished stroke is stored in slot 1 and the
    // next in slot 2.
    QCOMPARE(t.b.UndoNewest, qint16(1));
    t.drag(QPoint(20, 30), QPoint(60, 30));
    for (int x = 20; x <= 60; ++x)
        QVERIFY2(t.s().GetPixel(x, 30) == Black, qPrintable(QString::number(x)));
    QCOMPARE(t.b.UndoNewest, qint16(2));
    // The snapshot is taken after the stroke is drawn: the newest slot equals what the board shows
    // now, not what it showed before.
    QCOMPARE(t.b.picBuffer[2].Picture, t.s().Image());
}

void TestDrawingBoard::ctrlReleaseKeepsPressedAndPushesNothing()
{
    Board t;
    // Shift state 2 is Ctrl. Releasing with it held leaves the press open, so CanvasPressed stays
    // set and no undo step is stored until a release without it.
    t.b.picPaint_MouseDown(1, 2, 10, 10);
    t.b.picPaint_MouseUp(1, 2, 10, 10);
    QVERIFY(t.b.CanvasPressed);
    QCOMPARE(t.b.UndoIndex, qint16(0));
    // A drag with the right button held as well draws nothing.
    const QImage before = t.s().Image().copy();
    // In a move the button argument is a mask of the buttons held: 1 for left plus 2 for right
    // makes 3. The press is still open at this point, so what prevents drawing is the mask.
    t.b.picPaint_MouseMove(3, 0, 50, 50);
    QCOMPARE(t.s().Image(), before);
    // The plain release closes the press left open above and stores a single step for the whole
    // sequence.
    t.b.picPaint_MouseUp(1, 0, 10, 10);
    QVERIFY(!t.b.CanvasPressed);
    QCOMPARE(t.b.UndoIndex, qint16(1));
}

void TestDrawingBoard::releasesThatPushNothing_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("pushes");
    QTest::newRow("text") << int(DrawingBoard::TextTool) << 0;
    QTest::newRow("select") << int(DrawingBoard::SelectArea) << 0;
    QTest::newRow("polygon") << int(DrawingBoard::PolygonTool) << 0;
    QTest::newRow("curve") << int(DrawingBoard::Curve) << 0;
    QTest::newRow("zoom") << int(DrawingBoard::Zoom) << 0;
    // These last two rows are the contrast to the others: picking a colour and using the hand do
    // store a step on release, although the picture is unchanged.
    QTest::newRow("pick colour") << int(DrawingBoard::PickColor) << 1;
    QTest::newRow("hand") << int(DrawingBoard::Hand) << 1;
}

void TestDrawingBoard::releasesThatPushNothing()
{
    QFETCH(int, tool);
    QFETCH(int, pushes);
    Board t;
    t.tool(tool);
    // The explicit copy gives an independent image, so later drawing on the surface cannot alter
    // the picture it is compared with.
    const QImage before = t.s().Image().copy();
    t.b.picPaint_MouseDown(1, 0, 20, 20);
    t.b.picPaint_MouseUp(1, 0, 20, 20);
    QCOMPARE(int(t.b.UndoIndex), pushes);
    // The other tools are left out because their click may show something pending on the board,
    // such as the curve preview.
    if (tool == DrawingBoard::Zoom || tool == DrawingBoard::Hand || tool == DrawingBoard::PickColor)
        QCOMPARE(t.s().Image(), before);
    // The hand must leave the board measuring in scale mode 3 after the release, the mode the
    // curve handle test also expects.
    if (tool == DrawingBoard::Hand)
        QCOMPARE(t.b.picPaint.ScaleMode, 3);
}

void TestDrawingBoard::rightButtonOnlyPicksFillColour()
{
    Board t;
    t.tool(DrawingBoard::PickColor);
    // The right button assigns the picked colour to the fill and leaves the drawing colour black.
    // It also opens no press, so a following move has nothing to continue.
    t.b.picPaint_MouseDown(2, 0, 5, 5);
    QCOMPARE(t.b.lblFillColor, Back);
    QCOMPARE(t.b.lblForeColor, Black);
    QVERIFY(!t.b.CanvasPressed);
    t.tool(DrawingBoard::Pencil);
    t.b.picPaint_MouseDown(2, 0, 5, 5);
    QCOMPARE(countColour(t.s(), Black), 0);
}

void TestDrawingBoard::eraserPaintsBackgroundSquare()
{
    Board t;
    // The red ground makes erased pixels countable; on an untouched board the eraser's colour
    // would be indistinguishable. 97 and 77 are the last column and row.
    t.s().BoxFilled(0, 0, 97, 77, Red);
    t.tool(DrawingBoard::Eraser);
    t.click(QPoint(40, 40));
    // Pen 2: box from (40, 40) to (42, 38) drawn with a 2-pixel pen.
    const int erased = countColour(t.s(), Back);
    QCOMPARE(erased, 16);
    // The same 16 pixels are found inside this 4 x 4 square, which proves that none was erased
    // outside it. Columns 40 to 42 grow to 43 and rows 38 to 40 to 41 through the pen's second
    // pixel.
    QCOMPARE(countColour(t.s(), Back, QRect(40, 38, 4, 4)), 16);
}

void TestDrawingBoard::fillUsesDrawingColour()
{
    Board t;
    // A single differing pixel is the smallest region to fill: the first click must recolour it
    // alone and not leak into the background around it.
    t.s().SetPixel(30, 30, Red);
    t.tool(DrawingBoard::Fill);
    t.b.lblForeColor = 0x00FF00;
    t.click(QPoint(30, 30));
    QCOMPARE(countColour(t.s(), 0x00FF00), 1);
    t.click(QPoint(0, 0));
    // The second fill starts in a corner and takes the background. With the pixel filled before,
    // the whole board, 98 * 78 = 7644 pixels, is now green.
    QCOMPARE(countColour(t.s(), 0x00FF00), 98 * 78);
}

// The undo store is a ring of eleven slots starting at index 0. Ten pushes fill slots 1 to 10 and
// the eleventh wraps to slot 0; from then on each push overwrites the oldest slot, and UndoOldest
// moves one ahead.
void TestDrawingBoard::undoRingWraps()
{
    DrawingBoard b;
    b.setBoardSize(11205, 6300);
    for (int i = 0; i < 11; ++i)
        b.SetImageBuffer();
    QCOMPARE(b.UndoNewest, qint16(0));
    QCOMPARE(b.UndoOldest, qint16(1));
    QCOMPARE(int(b.picBuffer.size()), 11);
    // The tag records the board size in twips, with the height padded to five digits: 11205 and
    // 06300 join to 1120506300.
    QCOMPARE(b.picBuffer[0].Tag, QStringLiteral("1120506300"));
    b.SetImageBuffer();
    QCOMPARE(b.UndoIndex, qint16(1));
    QCOMPARE(b.UndoOldest, qint16(2));
    b.setBoardSize(8400, 6300);
    b.SetImageBuffer();
    // The thirteenth push lands in slot 2 and takes the new size, while a slot's size is kept per
    // snapshot: 8400 and 06300 give 840006300.
    QCOMPARE(b.picBuffer[2].Tag, QStringLiteral("840006300"));
}

void TestDrawingBoard::arrowHeads_data()
{
    QTest::addColumn<QLine>("shaft");
    QTest::addColumn<QPoint>("h1");
    QTest::addColumn<QPoint>("h2");
    // Each barb ends 7 pixels back from the tip and 7 to the side. For a tip at (60, 40) that
    // gives (53, 33) and (53, 47); the first is on the left hand when looking along the shaft, as
    // in the other directions.
    QTest::newRow("right") << QLine(10, 40, 60, 40) << QPoint(53, 33) << QPoint(53, 47);
    QTest::newRow("left") << QLine(60, 40, 10, 40) << QPoint(17, 47) << QPoint(17, 33);
    QTest::newRow("down") << QLine(40, 10, 40, 60) << QPoint(47, 53) << QPoint(33, 53);
    // With no length there is no direction to turn the barbs by, so start, tip and both barb ends
    // coincide in one pixel.
    QTest::newRow("point") << QLine(40, 40, 40, 40) << QPoint(40, 40) << QPoint(40, 40);
}

void TestDrawingBoard::arrowHeads()
{
    QFETCH(QLine, shaft);
    QFETCH(QPoint, h1);
    QFETCH(QPoint, h2);
    Board t;
    // A 1-pixel pen makes the total countable, as wider strokes would overlap near the tip.
    t.s().DrawWidth = 1;
    t.b.DrawArrow(shaft.x1(), shaft.y1(), shaft.x2(), shaft.y2());
    QCOMPARE(t.s().GetPixel(h1.x(), h1.y()), qint64(Black));
    QCOMPARE(t.s().GetPixel(h2.x(), h2.y()), qint64(Black));
    const int shaftPixels = std::max(std::abs(shaft.dx()), std::abs(shaft.dy())) + 1;
    // The barbs share the tip with the shaft, so each adds 7 pixels. The shaft from 10 to 60 has
    // 51, which makes 51 + 14 = 65 in all.
    QCOMPARE(countColour(t.s(), Black), shaft.p1() == shaft.p2() ? 1 : shaftPixels + 2 * 7);
}

void TestDrawingBoard::sprayStaysInItsSquare_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("dots");
    // The number of dots is a quarter of the square's area: 4 * 4 / 4 = 4, 12 * 12 / 4 = 36 and 32
    // * 32 / 4 = 256.
    QTest::newRow("4") << 4 << 4;
    QTest::newRow("12") << 12 << 36;
    QTest::newRow("32") << 32 << 256;
}

void TestDrawingBoard::sprayStaysInItsSquare()
{
    QFETCH(int, size);
    QFETCH(int, dots);
    Board t;
    t.s().DrawWidth = 5;
    QImage first;
    for (int round = 0; round < 2; ++round) {
        // Erasing first keeps the rounds apart; otherwise the second would count the dots of the
        // first as its own.
        t.b.Command2_Click();
        t.b.SprayAirbrush(50, 40, size);
        // The spray works in single dots, yet the caller's pen width must be back in place
        // afterwards. The value 5 differs from the prepared 2, so a reset to the default would be
        // noticed.
        QCOMPARE(t.s().DrawWidth, 5);
        const int painted = countColour(t.s(), Black);
        // Dots may fall on the same pixel, so the painted count is bounded by the number of dots
        // and need not reach it.
        QVERIFY(painted > 0 && painted <= dots);
        // The square starts half its size before the centre and excludes the far edge: size 12
        // around (50, 40) covers columns 44 to 55 and rows 34 to 45.
        QCOMPARE(countColour(t.s(), Black, QRect(50 - size / 2, 40 - size / 2, size, size)), painted);
        // Successive rounds must give different patterns. Size 4 is exempt because four dots among
        // 16 pixels can easily repeat the same picture.
        if (round == 0)
            first = t.s().Image().copy();
        else if (size > 4)
            QVERIFY(t.s().Image() != first);
    }
}

void TestDrawingBoard::stampRestoresWidth()
{
    Board t;
    t.s().DrawWidth = 3;
    t.b.StampBrush(0, 40, 40);
    QCOMPARE(t.s().DrawWidth, 3);
    // Tip 0 with pen 3: a solid square reaching 9 pixels each way.
    QCOMPARE(countColour(t.s(), Black), 19 * 19);
    // Nine pixels each way from 40 means 31 to 49, or 19 across. Equal counts here and on the
    // whole board show that the square is solid and nothing lies beside it.
    QCOMPARE(countColour(t.s(), Black, QRect(31, 31, 19, 19)), 19 * 19);
    t.b.Command2_Click();
    // A tip number for which nothing is drawn must still leave the pen width as it was.
    t.b.StampBrush(10, 40, 40);
    QCOMPARE(countColour(t.s(), Black), 0);
    QCOMPARE(t.s().DrawWidth, 3);
}

void TestDrawingBoard::constrainEndPoint_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QPoint>("end");
    // Start (50, 50).
    QTest::newRow("shift square down") << QPointF(90, 75) << 1 << false << QPoint(75, 75);
    QTest::newRow("shift square up") << QPointF(75, 10) << 1 << false << QPoint(75, 25);
    // With no vertical distance the smaller one is 0 and the end collapses onto the start. The
    // band tests rely on this to drag far away while the figure keeps no size.
    QTest::newRow("shift level") << QPointF(80, 50) << 1 << false << QPoint(50, 50);
    // Ctrl keeps the axis with the larger distance: 30 across against 10 down leaves the height at
    // 50. Equal distances, as in the tie row, go to the vertical.
    QTest::newRow("ctrl horizontal") << QPointF(80, 60) << 2 << true << QPoint(80, 50);
    QTest::newRow("ctrl vertical") << QPointF(60, 80) << 2 << true << QPoint(50, 80);
    QTest::newRow("ctrl tie vertical") << QPointF(70, 70) << 2 << true << QPoint(50, 70);
    // Ctrl has an effect only when the caller asks for snapping, so the pointer passes through
    // unchanged here.
    QTest::newRow("ctrl without snap") << QPointF(80, 60) << 2 << false << QPoint(80, 60);
    // Shift state 3 is Shift and Ctrl together. The two cancel out, and neither the square nor the
    // axis rule applies.
    QTest::newRow("shift and ctrl") << QPointF(80, 60) << 3 << true << QPoint(80, 60);
    // Exact halves round to the even neighbour, 80.5 down to 80 and 61.5 up to 62, unlike qRound,
    // which would give 81 for the first.
    QTest::newRow("halves to even") << QPointF(80.5, 61.5) << 0 << true << QPoint(80, 62);
}

void TestDrawingBoard::constrainEndPoint()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, shift);
    QFETCH(bool, snap);
    QFETCH(QPoint, end);
    DrawingBoard b;
    b.StartX = 50;
    b.StartY = 50;
    b.ConstrainEndPoint(pointer.x(), pointer.y(), shift, snap);
    QCOMPARE(QPoint(b.EndX, b.EndY), end);
}

void TestDrawingBoard::shapesByFillMode_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("mode");
    // Four tools by three modes give twelve rows, named by tool and mode so that a failing
    // combination can be recognised in the output.
    for (int tool : {int(DrawingBoard::RectangleTool), int(DrawingBoard::EllipseTool), int(DrawingBoard::RoundedRectangle),
                     int(DrawingBoard::PolygonTool)})
        for (int mode : {0, 1, 2})
            QTest::addRow("tool %d mode %d", tool, mode) << tool << mode;
}

void TestDrawingBoard::shapesByFillMode()
{
    QFETCH(int, tool);
    QFETCH(int, mode);
    Board t;
    t.tool(tool);
    // The heights 200, 600 and 900 fall in the three bands of the fill picker, so the mode is
    // chosen by its event and not by writing to FillMode.
    t.b.fraOptFill_MouseDown(1, 0, 100, QList<int>{200, 600, 900}[mode]);
    // Red keeps the outline distinct from the fill. The fill colour is left as prepared.
    t.b.lblForeColor = Red;
    if (tool == DrawingBoard::PolygonTool) {
        // Three corners clicked, the fourth added by the double click's press.
        t.click(QPoint(20, 20));
        t.click(QPoint(70, 20));
        t.click(QPoint(70, 60));
        t.b.picPaint_MouseDown(1, 0, 20, 60);
        t.b.picPaint_MouseUp(1, 0, 20, 60);
        t.b.picPaint_DblClick();
    } else {
        t.drag(QPoint(20, 20), QPoint(70, 60));
    }
    const int outline = countColour(t.s(), Red), filled = countColour(t.s(), Fill);
    // The middle of a figure spanning (20, 20) to (70, 60), well away from any outline, tells
    // whether the interior was filled.
    const qint64 centre = t.s().GetPixel(45, 40);
    switch (mode) {
    case 0: QVERIFY(outline > 0); QCOMPARE(filled, 0); QCOMPARE(centre, qint64(Back)); break;
    case 1: QVERIFY(outline > 0); QCOMPARE(centre, qint64(Fill)); break;
    case 2: QCOMPARE(outline, 0); QCOMPARE(centre, qint64(Fill)); break;
    }
    // Only the shape's true colours remain: no band colours left behind.
    QCOMPARE(countColour(t.s(), Back) + outline + filled, 98 * 78);
    // One figure is one undo step, even for the polygon with its four presses and releases.
    QCOMPARE(t.b.UndoIndex, qint16(1));
}

void TestDrawingBoard::ellipseWithoutWidthDrawsNothing()
{
    Board t;
    t.tool(DrawingBoard::EllipseTool);
    // A vertical drag gives an ellipse of width zero. The halfway preview must vanish as well, so
    // the full background count covers both preview and final figure.
    t.drag(QPoint(40, 10), QPoint(40, 60));
    QCOMPARE(countColour(t.s(), Back), 98 * 78);
    // A rectangle released on its start point draws nothing either.
    t.tool(DrawingBoard::RectangleTool);
    t.click(QPoint(40, 40));
    QCOMPARE(countColour(t.s(), Back), 98 * 78);
}

void TestDrawingBoard::bandLeavesNoTraceWhenReleasedElsewhere()
{
    for (int tool : {int(DrawingBoard::LineTool), int(DrawingBoard::RectangleTool), int(DrawingBoard::ArrowTool)}) {
        Board t;
        t.tool(tool);
        // The band is last shown at (70, 30) but the button comes up at (40, 60) with no move in
        // between. The release must remove the band where it was drawn, not where the pointer is
        // now.
        t.b.picPaint_MouseDown(1, 0, 20, 20);
        t.b.picPaint_MouseMove(1, 0, 70, 30);
        t.b.picPaint_MouseUp(1, 0, 40, 60);
        // The reference ends at the same point after an ordinary drag, so equal images mean that
        // the detour left no mark.
        Board ref;
        ref.tool(tool);
        ref.drag(QPoint(20, 20), QPoint(40, 60));
        QVERIFY2(t.s().Image() == ref.s().Image(), qPrintable(QString::number(tool)));
    }
}

void TestDrawingBoard::polygonFinishedByDoubleClickOrEnter_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("double click") << false;
    QTest::newRow("enter") << true;
}

void TestDrawingBoard::polygonFinishedByDoubleClickOrEnter()
{
    QFETCH(bool, enter);
    Board t;
    t.tool(DrawingBoard::PolygonTool);
    t.click(QPoint(10, 10));
    t.click(QPoint(60, 10));
    t.click(QPoint(60, 60));
    QCOMPARE(t.b.UndoIndex, qint16(0));
    // The press that precedes the finish already adds the fourth corner, so neither the double
    // click nor Enter may add another; the size check below expects 4.
    t.b.picPaint_MouseDown(1, 0, 10, 60);
    t.b.picPaint_MouseUp(1, 0, 10, 60);
    if (enter) {
        // Any key release reaches this handler. 65 is a letter key and must leave the polygon
        // open; 13 is Enter.
        t.b.picPaint_KeyUp(65, 0);
        QVERIFY(t.b.PolygonActive);
        t.b.picPaint_KeyUp(13, 0);
    } else {
        t.b.picPaint_DblClick();
        // A real double click is followed by one more release. It arrives when the polygon is
        // already finished and must not store a second undo step.
        t.b.picPaint_MouseUp(1, 0, 10, 60);
    }
    QVERIFY(!t.b.PolygonActive);
    // Finishing keeps the corner list in place and only clears PolygonActive, so the flag and not
    // an empty list tells whether a polygon is pending.
    QCOMPARE(t.b.PolygonPoints.size(), 4);
    QCOMPARE(t.b.UndoIndex, qint16(1));
    // The closed outline in the drawing colour, nothing else.
    for (QPoint p : {QPoint(35, 10), QPoint(60, 35), QPoint(35, 60), QPoint(10, 35)})
        QCOMPARE(t.s().GetPixel(p.x(), p.y()), qint64(Black));
    QCOMPARE(countColour(t.s(), Back) + countColour(t.s(), Black), 98 * 78);
}

void TestDrawingBoard::colourChangeRedrawsPendingPolygon()
{
    Board t;
    t.tool(DrawingBoard::PolygonTool);
    t.click(QPoint(10, 10));
    t.click(QPoint(60, 10));
    QCOMPARE(t.s().GetPixel(30, 10), qint64(Black));
    t.b.lblColor_MouseDown(5, 1, 0, 0, 0); // red
    QCOMPARE(t.s().GetPixel(30, 10), qint64(Red));
    // The preview in the old colour has to be removed before it is drawn in the new one, otherwise
    // black pixels would remain.
    QCOMPARE(countColour(t.s(), Black), 0);
    t.b.fraOptDot_MouseDown(1, 0, 400, 500); // 4-pixel pen
    // Row 12 is out of reach for a 2-pixel line along row 10 but within a 4-pixel one, so red here
    // proves that the pending edge was redrawn with the new width.
    QCOMPARE(t.s().GetPixel(30, 12), qint64(Red));
    QCOMPARE(countColour(t.s(), Back) + countColour(t.s(), Red), 98 * 78);
}

void TestDrawingBoard::curveTogglesAndFinishes()
{
    Board t;
    t.tool(DrawingBoard::Curve);
    t.b.picPaint_MouseDown(1, 0, 50, 40);
    QVERIFY(t.b.imgBezier[0].Visible);
    // The press lays the curve out around the pointer, its last handle 50 pixels to the right of x
    // 50.
    QCOMPARE(t.b.imgBezier[3].Left, 100.0);
    const QImage shown = t.s().Image().copy();
    QVERIFY(countColour(t.s(), Black) > 0);
    // The preview is drawn by inverting, so one call removes it and an identical second call
    // brings it back. Both must happen with the same handles, pen and colour, or the calls do not
    // cancel.
    t.b.DrawBezierCurve(false, false, 0, 0);
    QCOMPARE(countColour(t.s(), Back), 98 * 78);
    t.b.DrawBezierCurve(false, false, 0, 0);
    QCOMPARE(t.s().Image(), shown);
    // Dragging the board moves the whole curve with its handles.
    t.b.picPaint_MouseMove(1, 0, 55, 42);
    t.b.picPaint_MouseUp(1, 0, 55, 42);
    // The move of 5 right and 2 down shifts the handles equally: the first goes from (0, -10) to
    // (5, -8). A handle may lie outside the board.
    QCOMPARE(t.b.imgBezier[0].Left, 5.0);
    QCOMPARE(t.b.imgBezier[0].Top, -8.0);
    // Releasing the button leaves the curve pending; the undo step comes with the double click.
    QCOMPARE(t.b.UndoIndex, qint16(0));
    t.b.picPaint_DblClick();
    QVERIFY(!t.b.imgBezier[0].Visible);
    QCOMPARE(t.b.UndoIndex, qint16(1));
    QVERIFY(countColour(t.s(), Black) > 0);
    QCOMPARE(countColour(t.s(), Back) + countColour(t.s(), Black), 98 * 78);
}

void TestDrawingBoard::colourChangeWithoutPendingCurveLeavesBoard()
{
    Board t;
    t.tool(DrawingBoard::Curve);
    // The tool is chosen but nothing was pressed, so no preview exists. Since drawing the preview
    // is a toggle, removing one that is not there would paint it.
    const QImage before = t.s().Image().copy();
    t.b.lblColor_MouseDown(5, 1, 0, 0, 0);
    t.b.fraOptDot_MouseDown(1, 0, 400, 500);
    QCOMPARE(t.s().Image(), before);
}

void TestDrawingBoard::selectionLiftMoveCommit()
{
    Board t;
    t.s().BoxFilled(22, 32, 25, 35, Red);
    t.tool(DrawingBoard::SelectArea);
    t.drag(QPoint(20, 30), QPoint(30, 38));
    DrawingBoard::Selection &sel = t.b.picSelect;
    QVERIFY(sel.Visible);
    // The frame runs along the dragged corners and the selection holds what is inside it: columns
    // 21 to 29 and rows 31 to 37, so 9 x 7.
    QCOMPARE(QRect(sel.Left, sel.Top, sel.Width, sel.Height), QRect(21, 31, 9, 7));
    QVERIFY(t.b.SelectionLive);
    // Position (1, 1) in the lifted piece is (22, 32) on the board, the first corner of the red
    // square.
    QCOMPARE(sel.surface.GetPixel(1, 1), qint64(Red));
    QCOMPARE(t.b.UndoIndex, qint16(0));

    // Move it 30 right: the place it came from takes the back colour.
    t.b.picSelect_MouseDown(1, 0, 2, 2);
    t.b.picSelect_MouseMove(1, 0, 32, 2);
    // Pointer positions are relative to the selection itself. After the move by 30 the same
    // pointer is again at (2, 2), and the release must not shift the piece any further.
    t.b.picSelect_MouseUp(1, 0, 2, 2);
    QCOMPARE(sel.Left, 51);
    // While the piece floats, its pixels are held by the selection's own surface, so the board has
    // no red at all until the commit.
    QCOMPARE(countColour(t.s(), Red), 0);
    t.b.picPaint_DblClick();
    QVERIFY(!sel.Visible);
    QCOMPARE(countColour(t.s(), Red, QRect(52, 32, 4, 4)), 16);
    // Frames gone: only the back colour and the moved pixels remain.
    QCOMPARE(countColour(t.s(), Back) + 16, 98 * 78);
    QCOMPARE(t.b.UndoIndex, qint16(1));

    // A selection never moved leaves the board as it was and pushes nothing.
    const QImage before = t.s().Image().copy();
    // This area includes the red square committed above, so the lifted pixels must return to
    // exactly the same place.
    t.drag(QPoint(40, 20), QPoint(70, 50));
    t.b.picPaint_DblClick();
    QCOMPARE(t.s().Image(), before);
    QCOMPARE(t.b.UndoIndex, qint16(1));
}

void TestDrawingBoard::selectionCopyWithCtrl()
{
    // Ctrl alone copies, leaving 16 red pixels at the source and 16 at the target, 32 in all. Ctrl
    // with Shift moves, which leaves 16.
    for (int shift : {2, 3}) {
        Board t;
        t.s().BoxFilled(22, 32, 25, 35, Red);
        t.tool(DrawingBoard::SelectArea);
        t.drag(QPoint(20, 30), QPoint(30, 38));
        t.b.picSelect_MouseDown(2, 0, 2, 2); // right presses do nothing
        QVERIFY(!t.b.SelectionMoving);
        t.b.picSelect_MouseDown(1, shift, 2, 2);
        t.b.picSelect_MouseMove(1, shift, 32, 2);
        t.b.picSelect_MouseUp(1, shift, 32, 2);
        t.b.CommitSelection();
        QCOMPARE(countColour(t.s(), Red), shift == 2 ? 32 : 16);
    }
}

void TestDrawingBoard::tinySelectionLiftsNothing()
{
    Board t;
    t.tool(DrawingBoard::SelectArea);
    // Frame columns 20 and 21 are adjacent, so nothing lies between them to lift, however tall the
    // frame is.
    t.drag(QPoint(20, 30), QPoint(21, 60));
    QVERIFY(!t.b.picSelect.Visible);
    QVERIFY(!t.b.SelectionLive);
    QCOMPARE(countColour(t.s(), Back), 98 * 78);
    // Drawing the frame may use another pen, so the prepared width must be back even when no
    // selection results.
    QCOMPARE(t.s().DrawWidth, 2);
}

void TestDrawingBoard::selectionDraggedUpwardsLeavesNoFrame()
{
    Board t;
    t.tool(DrawingBoard::SelectArea);
    // Dragging up and to the left must give the same normalised interior: columns 22 to 59 are 38
    // wide and rows 15 to 49 are 35 high.
    t.drag(QPoint(60, 50), QPoint(21, 14));
    QCOMPARE(QRect(t.b.picSelect.Left, t.b.picSelect.Top, t.b.picSelect.Width, t.b.picSelect.Height),
             QRect(22, 15, 38, 35));
    t.b.picSelect_MouseDown(1, 0, 2, 2);
    t.b.picSelect_MouseMove(1, 0, 12, 7);
    t.b.picSelect_MouseUp(1, 0, 12, 7);
    t.b.picPaint_DblClick();
    QCOMPARE(countColour(t.s(), Back), 98 * 78);
}

void TestDrawingBoard::curveHandleDrag()
{
    Board t;
    t.tool(DrawingBoard::Curve);
    t.click(QPoint(50, 40));
    t.b.imgBezier_MouseDown(3, 1, 0, 2, 2);
    // The pointer is relative to the handle, so moving from 2 to -28 raises it by 30, from 90 to
    // 60.
    t.b.imgBezier_MouseMove(3, 1, 0, 2, 2 - 30);
    t.b.imgBezier_MouseUp(3, 1, 0, 2, 2 - 30);
    QCOMPARE(t.b.imgBezier[3].Top, 60.0);
    QVERIFY(!t.b.DragActive);
    QCOMPARE(t.b.picPaint.ScaleMode, 3);
    // A move after the release does not drag.
    t.b.imgBezier_MouseMove(3, 0, 0, 20, 20);
    QCOMPARE(t.b.imgBezier[3].Top, 60.0);
    // The preview follows the handle: finishing leaves only the final curve.
    Board ref;
    ref.tool(DrawingBoard::Curve);
    ref.click(QPoint(50, 40));
    // The reference does by hand what the drag must do: toggle the old preview off, move the
    // handle, then toggle the new one on. Changing the handle first would leave the old curve on
    // the board.
    ref.b.DrawBezierCurve(false, false, 0, 0);
    ref.b.imgBezier[3].Top = 60;
    ref.b.DrawBezierCurve(false, false, 0, 0);
    t.b.picPaint_DblClick();
    ref.b.picPaint_DblClick();
    QCOMPARE(t.s().Image(), ref.s().Image());
    QCOMPARE(countColour(t.s(), Back) + countColour(t.s(), Black), 98 * 78);
}

void TestDrawingBoard::toolButtonCommitsSelection()
{
    Board t;
    t.tool(DrawingBoard::SelectArea);
    t.drag(QPoint(20, 30), QPoint(30, 38));
    t.b.picSelect_MouseDown(1, 0, 2, 2);
    t.b.picSelect_MouseMove(1, 0, 12, 2);
    t.b.picSelect_MouseUp(1, 0, 12, 2);
    // Only the press is sent, without the click that normally follows, to show that the commit
    // happens this early. The piece was moved, so the commit stores an undo step.
    t.b.optTools_MouseDown(DrawingBoard::LineTool, 1, 0, 0, 0);
    QVERIFY(!t.b.picSelect.Visible);
    QCOMPARE(t.b.ActiveTool, int(DrawingBoard::LineTool));
    QCOMPARE(t.b.UndoIndex, qint16(1));
    QCOMPARE(countColour(t.s(), Back), 98 * 78);
}

void TestDrawingBoard::textCommitAndCancel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("printed");
    QTest::newRow("enter") << 13 << 0 << "Hi" << true;
    QTest::newRow("ctrl enter") << 13 << 2 << "Hi" << true;
    // Enter on an empty box still counts as a commit and stores an undo step, though no pixel
    // changes.
    QTest::newRow("empty enter") << 13 << 0 << "" << true;
    QTest::newRow("esc") << 27 << 0 << "Hi" << false;
    QTest::newRow("shift esc") << 27 << 1 << "Hi" << false;
}

void TestDrawingBoard::textCommitAndCancel()
{
    QFETCH(int, key);
    QFETCH(int, shift);
    QFETCH(QString, text);
    QFETCH(bool, printed);
    Board t;
    int boardFocus = 0;
    t.b.focusBoard = [&] { ++boardFocus; };
    t.tool(DrawingBoard::TextTool);
    // Choosing the tool may itself hand the focus to the board; counting restarts so that only the
    // closing of the box is measured.
    boardFocus = 0;
    t.b.lblForeColor = Red;
    // The box opens with its upper left corner at the clicked point, and the printed text starts
    // from that same point.
    t.click(QPoint(10, 20));
    QVERIFY(t.b.txtText.Visible);
    QCOMPARE(QPoint(t.b.txtText.Left, t.b.txtText.Top), QPoint(10, 20));
    t.b.txtText.Text = text;
    t.b.txtText_KeyDown(key, shift);
    QCOMPARE(t.b.txtText.Height, 16);
    // The box is closed through the full key sequence, press then release, followed by the loss of
    // focus that closing causes. The undo count shows that the text is not printed a second time.
    t.b.txtText_KeyUp(key, shift);
    t.b.txtText_LostFocus(); // the focus goes to the board: nothing more happens
    QVERIFY(!t.b.txtText.Visible);
    QCOMPARE(boardFocus, 1);
    QCOMPARE(int(t.b.UndoIndex), printed ? 1 : 0);
    const int red = countColour(t.s(), Red);
    QVERIFY((red > 0) == (printed && !text.isEmpty()));
    if (red > 0) {
        QCOMPARE(countColour(t.s(), Red, QRect(10, 20, 60, 30)), red);
    }
    // The next opening shows an empty box.
    t.click(QPoint(5, 5));
    // The box is reused between openings, so neither printed nor cancelled text may reappear in
    // it.
    QVERIFY(t.b.txtText.Text.isEmpty());
}

void TestDrawingBoard::textFocusLossWhileMoving()
{
    Board t;
    t.tool(DrawingBoard::TextTool);
    t.click(QPoint(10, 20));
    t.b.txtText.Text = QStringLiteral("A");
    // A click elsewhere while the box is open moves it. This also takes the focus away, and the
    // tag tells the next focus loss to keep the box open.
    t.click(QPoint(40, 50));
    QCOMPARE(t.b.txtText.Tag, QStringLiteral("moving"));
    t.b.txtText_LostFocus();
    QVERIFY(t.b.txtText.Visible);
    QCOMPARE(t.b.txtText.Text, QStringLiteral("A"));
    QVERIFY(t.b.txtText.Tag.isEmpty());
    // The tag was used up by the first loss, so this one is genuine: the text is committed and one
    // undo step stored.
    t.b.txtText_LostFocus();
    QVERIFY(!t.b.txtText.Visible);
    QCOMPARE(t.b.UndoIndex, qint16(1));
}

void TestDrawingBoard::colourDialogCancelKeepsLastColour()
{
    // Declaration order matters: the dialog refers to the script and the board to the dialog, and
    // destruction runs in reverse.
    ScriptedDialogs dialogs;
    CommonDialog cdl(dialogs, nullptr);
    DrawingBoard b(&cdl);
    dialogs.colorAnswers.append(QColor(255, 0, 0));
    b.lblFillColor_DblClick();
    QCOMPARE(b.lblFillColor, Red);
    // An invalid QColor stands for a cancelled dialog. The drawing colour then takes the colour
    // last chosen in the shared dialog, here the red picked for the fill.
    dialogs.colorAnswers.append(QColor());
    b.lblForeColor_DblClick();
    QCOMPARE(b.lblForeColor, Red);
    // The pen holds the colour combined with the background, because inverting it over the
    // background yields the colour itself: Back ^ (Back ^ Red) = Red.
    QCOMPARE(b.surface().ForeColor, Back ^ Red);
}

void TestDrawingBoard::eraseOrBackgroundUnderFloatingSelection_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("erase all") << true;
    QTest::newRow("grid") << false;
}

void TestDrawingBoard::eraseOrBackgroundUnderFloatingSelection()
{
    QFETCH(bool, erase);
    Board t;
    t.s().BoxFilled(22, 32, 25, 35, Red);
    // This square lies outside the selection and shows the difference between the two actions:
    // erasing removes it, while the grid keeps what is drawn.
    t.s().BoxFilled(60, 60, 70, 70, Black);
    t.tool(DrawingBoard::SelectArea);
    t.drag(QPoint(20, 30), QPoint(30, 38));
    erase ? t.b.Command2_Click() : t.b.Option1_Click();
    // The selection still floats over the changed board.
    QVERIFY(t.b.picSelect.Visible);
    QCOMPARE(t.b.UndoIndex, qint16(0));
    t.b.picPaint_DblClick();
    QVERIFY(!t.b.picSelect.Visible);
    // An unmoved selection normally stores nothing, but the board under it has changed, so this
    // commit does count as a step.
    QCOMPARE(t.b.UndoIndex, qint16(1));
    // Where the frame stood the board shows what a board with nothing drawn shows.
    Board ref;
    if (!erase)
        ref.b.Option1_Click();
    for (int x = 20; x <= 30; ++x)
        for (int y = 30; y <= 38; ++y)
            if (x == 20 || x == 30 || y == 30 || y == 38)
                QVERIFY2(t.s().GetPixel(x, y) == ref.s().GetPixel(x, y), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    // The original square is no longer needed on the board: the 16 red pixels come back from the
    // floating piece, after an erase too.
    QCOMPARE(countColour(t.s(), Red), 16);
    QCOMPARE(t.s().GetPixel(65, 65), erase ? qint64(ref.s().GetPixel(65, 65)) : qint64(Black));
}

void TestDrawingBoard::pictureOutlivesANarrowLayout()
{
    Board t;
    t.b.setBoardSize(11205, 6300); // the full stage: 745 x 418 inside the border
    QCOMPARE(t.s().width(), 745);
    t.tool(DrawingBoard::Pencil);
    t.b.lblForeColor = Red;
    // Column 660 exists in the full layout but is beyond the side layout, whose last column is
    // 557.
    t.drag(QPoint(660, 100), QPoint(660, 200));
    t.b.setBoardSize(8400, 6300); // the side layout
    QCOMPARE(t.s().width(), 558);
    // The hidden part is outside the surface as far as GetPixel is concerned, although its pixels
    // are kept and reappear below.
    QCOMPARE(t.s().GetPixel(660, 150), qint64(-1));
    // A stroke dragged past the narrow edge stops there.
    t.drag(QPoint(500, 300), QPoint(700, 300));
    t.b.setBoardSize(11205, 6300);
    QCOMPARE(t.s().GetPixel(660, 150), qint64(Red));
    // The clipped stroke reaches the last narrow column, 557, and column 600 stays empty. Clipping
    // is thus final and not merely a matter of what is shown.
    QCOMPARE(t.s().GetPixel(557, 300), qint64(Red));
    QCOMPARE(t.s().GetPixel(600, 300), qint64(Back));
    // Erasing and a background act on the whole picture, the hidden part too.
    t.b.setBoardSize(8400, 6300);
    t.b.Command2_Click();
    t.b.Option1_Click();
    t.b.setBoardSize(11205, 6300);
    Board ref;
    ref.b.setBoardSize(11205, 6300);
    ref.b.Option1_Click();
    // Comparing whole images would reveal a leftover of the red stroke or a grid that stops at the
    // narrow edge.
    QCOMPARE(t.s().Image(), ref.s().Image());
}

namespace {

// 11205 / 15 - 2 = 745 and 8400 / 15 - 2 = 558, the same conversion as in the fixture.
constexpr int FullTwips = 11205, SideTwips = 8400; // 745 and 558 pixels inside the border

constexpr quint32 Navy = 0x800000;

// Polygon, curve or floating selection begun on a board of one width and, once
// `between` has run, finished; each reaches past the side layout's right edge.
void pendingWork(Board &t, const QString &work, int beganTwips, const std::function<void()> &between)
{
    DrawingBoard &b = t.b;
    // The red square is drawn at full width in every case, so boards begun in either layout start
    // from the same picture.
    b.setBoardSize(FullTwips, 6300);
    t.s().BoxFilled(500, 100, 540, 140, Red);
    b.setBoardSize(beganTwips, 6300);
    if (work == u"polygon") {
        t.tool(DrawingBoard::PolygonTool);
        t.drag(QPoint(400, 100), QPoint(700, 100));
        t.drag(QPoint(540, 300), QPoint(650, 300));
    } else if (work == u"curve") {
        t.tool(DrawingBoard::Curve);
        t.drag(QPoint(520, 200), QPoint(560, 230));
    } else {
        t.tool(DrawingBoard::SelectArea);
        t.drag(QPoint(480, 80), QPoint(700, 160));
        // Moved 40 to the right: the red square then straddles the side edge.
        b.picSelect_MouseDown(1, 0, 5, 5);
        b.picSelect_MouseMove(1, 0, 45, 5);
        b.picSelect_MouseUp(1, 0, 45, 5);
    }
    // The layout change of the calling test happens here, with the polygon, curve or selection
    // still pending; previews drawn before it must be removable after it.
    between();
    if (work == u"curve")
        t.drag(QPoint(560, 230), QPoint(530, 250)); // the whole curve moves, its old place toggled off
    // A new colour forces the pending figure to be removed and redrawn after the layout change.
    // The selection is left out because it is judged by its red pixels.
    if (work != u"selection")
        b.lblColor_MouseDown(12, 1, 0, 0, 0); // navy: the preview is drawn again in the new pen
    // The last corner is added after the change of layout, so the corner list itself must survive
    // it.
    if (work == u"polygon")
        t.click(QPoint(450, 300));
    b.picPaint_DblClick();
    // Back to full width, so that callers can compare the whole picture, including what the side
    // layout hid.
    b.setBoardSize(FullTwips, 6300);
}

} // namespace

void TestDrawingBoard::pendingWorkAcrossALayoutChange_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("began");
    QTest::addColumn<int>("finished");
    for (const char *work : {"polygon", "curve", "selection"}) {
        QTest::addRow("%s, narrowed", work) << QString::fromLatin1(work) << FullTwips << SideTwips;
        QTest::addRow("%s, widened", work) << QString::fromLatin1(work) << SideTwips << FullTwips;
    }
}

// Whatever the board shows when pending work is finished, the whole picture
// ends as it would on a board that kept the full width: the figure whole and
// no trace of its preview or frame.
void TestDrawingBoard::pendingWorkAcrossALayoutChange()
{
    QFETCH(QString, work);
    QFETCH(int, began);
    QFETCH(int, finished);
    Board t, ref;
    pendingWork(t, work, began, [&] { t.b.setBoardSize(finished, 6300); });
    // The reference performs the same steps at full width with nothing in between, so any
    // difference comes from the layout change.
    pendingWork(ref, work, FullTwips, [] {});
    QVERIFY(!t.b.PolygonActive);
    QVERIFY(!t.b.imgBezier[0].Visible);
    QVERIFY(!t.b.picSelect.Visible);
    QCOMPARE(t.b.UndoIndex, qint16(1));
    QCOMPARE(t.s().Image(), ref.s().Image());
    // And the reference itself holds the figure across the side edge.
    const PaintSurface &r = ref.s();
    if (work == u"polygon") {
        // The bottom edge runs from the corner at 450 to the one at 650 and so crosses column 558;
        // sampling every tenth pixel covers both sides.
        for (int x = 450; x <= 650; x += 10)
            QCOMPARE(r.GetPixel(x, 300), qint64(Navy));
    } else if (work == u"curve") {
        QVERIFY(countColour(r, Navy, QRect(0, 0, 558, 418)) > 0);
        // The part beyond the side edge is 745 - 558 = 187 columns wide. The curve must have
        // pixels on both sides for the comparison to mean anything.
        QVERIFY(countColour(r, Navy, QRect(558, 0, 187, 418)) > 0);
    } else {
        // The square spans 500 to 540 inclusive, 41 pixels each way. Moved by 40 it starts at 540,
        // and equal counts show that nothing stayed behind.
        QCOMPARE(countColour(r, Red), 41 * 41);
        QCOMPARE(countColour(r, Red, QRect(540, 100, 41, 41)), 41 * 41);
    }
    QCOMPARE(countColour(r, Back) + countColour(r, Navy) + countColour(r, Red), 745 * 418);
}

void TestDrawingBoard::pendingWorkWithinTheSideLayout_data()
{
    QTest::addColumn<QString>("work");
    for (const char *work : {"polygon", "curve", "selection"})
        QTest::newRow(work) << QString::fromLatin1(work);
}

// Begun and finished in the side layout, a polygon with a vertex beyond the
// board's edge, a curve across it, or a selection lifted across it and moved
// further out, stop at that edge like every other tool: inside, the board
// shows what a full-width board shows; beyond it, in the full layout, what
// the presenter left there is untouched.
void TestDrawingBoard::pendingWorkWithinTheSideLayout()
{
    QFETCH(QString, work);
    constexpr int Edge = 558;
    Board t, ref;
    t.b.setBoardSize(FullTwips, 6300);
    // Marks the hidden area where the figures would reach, so that drawing, lifting or clearing
    // beyond the edge would damage something visible.
    t.s().BoxFilled(600, 40, 700, 380, Navy);
    t.s().BoxFilled(Edge, 200, 744, 210, Red);
    // Taken before the helper runs; it remains a valid reference because the helper's own red
    // square ends at column 540, left of the edge.
    const QImage kept = t.s().Image().copy(Edge, 0, DrawingBoard::PictureWidth - Edge, DrawingBoard::PictureHeight);
    pendingWork(t, work, SideTwips, [] {});
    pendingWork(ref, work, FullTwips, [] {});
    QCOMPARE(t.s().Image().copy(Edge, 0, kept.width(), kept.height()), kept);
    QCOMPARE(t.s().Image().copy(0, 0, Edge, DrawingBoard::PictureHeight),
             ref.s().Image().copy(0, 0, Edge, DrawingBoard::PictureHeight));
    // The figure does reach the edge.
    QVERIFY(countColour(t.s(), work == u"selection" ? Red : Navy, QRect(Edge - 4, 0, 4, 418)) > 0);
    // Clipping at the edge does not change the bookkeeping: the finished work is still one step.
    QCOMPARE(t.b.UndoIndex, qint16(1));
}

void TestDrawingBoard::bandsLeaveNothingBehind_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QPoint>("away");
    const QPoint right(30, 0), diagonal(30, 20);
    QTest::newRow("rectangle back to start") << int(DrawingBoard::RectangleTool) << 0 << diagonal;
    QTest::newRow("rounded back to start") << int(DrawingBoard::RoundedRectangle) << 0 << diagonal;
    QTest::newRow("ellipse back to start") << int(DrawingBoard::EllipseTool) << 0 << diagonal;
    QTest::newRow("selection back to start") << int(DrawingBoard::SelectArea) << 0 << diagonal;
    // With Shift and a level drag the smaller distance is 0, so the end point stays on the start
    // although the pointer moves 30 pixels away.
    QTest::newRow("rectangle shift level") << int(DrawingBoard::RectangleTool) << 1 << right;
    QTest::newRow("rounded shift level") << int(DrawingBoard::RoundedRectangle) << 1 << right;
    QTest::newRow("ellipse shift level") << int(DrawingBoard::EllipseTool) << 1 << right;
    QTest::newRow("selection shift level") << int(DrawingBoard::SelectArea) << 1 << right;
}

void TestDrawingBoard::bandsLeaveNothingBehind()
{
    QFETCH(int, tool);
    QFETCH(int, shift);
    QFETCH(QPoint, away);
    Board t;
    t.tool(tool);
    const QImage before = t.s().Image().copy();
    const QPoint start(40, 30);
    // Dragged away (with Shift: level with the start, so the end stays on the
    // start point) and, without Shift, back again; released on the start.
    t.b.picPaint_MouseDown(1, shift, start.x(), start.y());
    // Three steps draw and remove the band repeatedly; for the diagonal the pointer passes (50,
    // 37), (60, 43) and (70, 50).
    for (int step = 1; step <= 3; ++step) {
        const QPoint p = start + away * step / 3;
        t.b.picPaint_MouseMove(1, shift, p.x(), p.y());
    }
    if (!shift) {
        t.b.picPaint_MouseMove(1, shift, start.x() + 10, start.y() + 5);
        t.b.picPaint_MouseMove(1, shift, start.x(), start.y());
    }
    // With Shift the button comes up where the pointer really is, away from the start; the
    // constrained end point is still the start.
    const QPoint release = shift ? start + away : start;
    t.b.picPaint_MouseUp(1, shift, release.x(), release.y());
    // A figure without size draws nothing, so the board must equal its earlier picture exactly,
    // with no pixel from a band of zero size.
    QCOMPARE(t.s().Image(), before);
    QVERIFY(!t.b.picSelect.Visible);
}

void TestDrawingBoard::selectPressLeavesNoStrayPixel()
{
    Board t;
    t.b.lblForeColor = Red;
    t.click(QPoint(5, 5)); // a Pencil dot leaves the copy pen in red
    t.tool(DrawingBoard::SelectArea);
    const QImage before = t.s().Image().copy();
    // A press and release without a move gives an empty frame. Were it drawn in the copy pen left
    // over from the Pencil, a red pixel would remain.
    t.click(QPoint(40, 30));
    QCOMPARE(t.s().Image(), before);
    // A real lift and its commit leave the board as it was, too.
    t.drag(QPoint(20, 20), QPoint(50, 40));
    QVERIFY(t.b.picSelect.Visible);
    t.b.picPaint_DblClick();
    QCOMPARE(t.s().Image(), before);
}

void TestDrawingBoard::sprayAndBrushPaintInTheCopyPen_data()
{
    QTest::addColumn<int>("tool");
    QTest::newRow("air brush") << int(DrawingBoard::AirBrush);
    QTest::newRow("brush") << int(DrawingBoard::BrushTool);
}

void TestDrawingBoard::sprayAndBrushPaintInTheCopyPen()
{
    QFETCH(int, tool);
    Board t;
    // The black ground exposes a wrong pen mode: inverting over black would leave Back ^ Red
    // there, a colour that none of the counts below accepts.
    t.s().BoxFilled(30, 30, 60, 60, Black);
    t.tool(tool);
    // A palette click leaves the board's pen in the XOR mode of the bands.
    t.b.lblColor_MouseDown(5, 1, 0, 0, 0);
    // Confirms the starting condition. Without the XOR mode left by the palette click the test
    // would pass even if the tools did not set their own pen mode.
    QCOMPARE(t.s().DrawMode, int(PaintSurface::XorPen));
    t.b.picPaint_MouseDown(1, 0, 45, 45);
    // The short move makes the tool paint on a drag as well as on the press, still far from the
    // edge of the black square.
    t.b.picPaint_MouseMove(1, 0, 47, 46);
    t.b.picPaint_MouseUp(1, 0, 47, 46);
    // Over black and over the background alike, what is painted is red.
    const int red = countColour(t.s(), Red, QRect(30, 30, 31, 31));
    QVERIFY(red > 0);
    // Inside the square each of the 31 * 31 = 961 pixels must be either painted red or still
    // black.
    QCOMPARE(red + countColour(t.s(), Black, QRect(30, 30, 31, 31)), 31 * 31);
    QCOMPARE(countColour(t.s(), Back) + countColour(t.s(), Black) + countColour(t.s(), Red), 98 * 78);
}

// Supplies main and runs the test slots. The test class is declared in a source file, so the code
// that moc generates for its Q_OBJECT has to be included at the end, after the class is known.
QTEST_MAIN(TestDrawingBoard)
#include "tst_drawing_board.moc"
