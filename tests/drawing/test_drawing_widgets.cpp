// The board's widgets with real mouse and key events: the panel's buttons
// choose tools and load their cursors, the board draws, the text box prints.
#include "drawing/DrawingBoard.h"
#include "drawing/DrawingBoardWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

// The real widgets around one board. The top window is declared first because the stage and the
// picture box are created as its children, and it deletes them as their parent.
struct Window {
    QWidget top;
    QWidget *stage = new QWidget(&top);
    QWidget *picture2 = new QWidget(&top);
    DrawingBoard board;
    DrawingBoardUi *ui;
    Window()
    {
        top.resize(1000, 600);
        stage->setGeometry(0, 0, 747, 420);
        picture2->setObjectName(QStringLiteral("Picture2"));
        // The size matters: onlyTheTwoRowsCanBeReached measures which buttons lie inside these 169
        // x 105 pixels.
        picture2->setGeometry(760, 0, 169, 105);
        ui = new DrawingBoardUi(board, stage, picture2);
        board.DrawPrepare();
        top.show();
        // A widget has keyboard focus only in an active window, so the focus checks in the tests
        // depend on this wait.
        top.activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&top), "window active");
    }
    // The id is the tool number, which is also the button's index in the panel, and not its place
    // on the screen.
    QToolButton *button(int id) { return ui->panel->optTools[id]; }
};

} // namespace

// Each test builds its own Window, so drawing, undo count and chosen tool do not carry over from
// one to the next. The environment variable below does, because it belongs to the whole process.
class TestDrawingWidgets : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this slot once before the others. The folder is a constant given at build time,
    // and the board looks for its background pictures there.
    void initTestCase() { qputenv("VANTOREL_PROGRAM_FOLDER", VANTOREL_PROGRAM_FOLDER); }
    void toolButtonsSetToolAndCursor_data();
    void toolButtonsSetToolAndCursor();
    void onlyTheTwoRowsCanBeReached();
    void dragDrawsOnTheBoard();
    void textTypedAndEntered();
    void backgroundsLoad_data();
    void backgroundsLoad();
    void paletteCellsChooseColours();
};

// The eleven rows are the tools a user can reach; the other seven of the 18 ids are listed in
// onlyTheTwoRowsCanBeReached. The six shape tools share the cross cursor.
void TestDrawingWidgets::toolButtonsSetToolAndCursor_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("cursor");
    QTest::newRow("pencil") << 4 << "Pencil" << "draw.cur";
    QTest::newRow("brush") << 16 << "Brush" << "brush.cur";
    QTest::newRow("fill") << 3 << "Fill" << "fill.cur";
    QTest::newRow("text") << 8 << "Text" << "text.cur";
    QTest::newRow("eraser") << 2 << "Eraser" << "eraser.cur";
    QTest::newRow("arrow") << 9 << "Arrow" << "cross.cur";
    QTest::newRow("line") << 5 << "Line" << "cross.cur";
    QTest::newRow("ellipse") << 7 << "Ellipse" << "cross.cur";
    QTest::newRow("rounded") << 11 << "Rounded Rectangle" << "cross.cur";
    QTest::newRow("rectangle") << 6 << "Rectangle" << "cross.cur";
    QTest::newRow("polygon") << 12 << "Polygon" << "cross.cur";
}

void TestDrawingWidgets::toolButtonsSetToolAndCursor()
{
    QFETCH(int, tool);
    QFETCH(QString, tip);
    QFETCH(QString, cursor);
    Window w;
    QToolButton *b = w.button(tool);
    QCOMPARE(b->toolTip(), tip);
    QCOMPARE(b->accessibleName(), tip);
    // Without this step a row whose tool was already active would pass even if the click did
    // nothing.
    w.board.optTools_MouseDown(DrawingBoard::Zoom, 1, 0, 0, 0); // another tool first
    w.board.optTools_Click(DrawingBoard::Zoom);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(w.board.ActiveTool, tool);
    QCOMPARE(w.board.picPaint.MouseIconName, cursor);
    QVERIFY(w.ui->picPaint->isVisible());
    // Focus may arrive only after further events, so this check is repeated while the event loop
    // runs.
    QTRY_VERIFY(w.ui->picPaint->hasFocus());
    // Another media type hides the board; a colour choice leaves it hidden,
    // a tool button shows it again.
    w.ui->picPaint->hide();
    QTest::mouseClick(w.ui->panel->lblColor[5], Qt::LeftButton);
    QVERIFY(!w.ui->picPaint->isVisible());
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(w.ui->picPaint->isVisible());
    // A right press chooses nothing.
    QTest::mouseClick(w.button(DrawingBoard::Fill == tool ? 4 : 3), Qt::RightButton);
    // The right press went to button 3, or to 4 when Fill itself is tested. It is thus a different
    // tool from the active one, and a press wrongly accepted would show here.
    QCOMPARE(w.board.ActiveTool, tool);
}

// The panel holds more buttons than its picture box shows. A button counts as reachable if it is
// visible and its centre lies within the box; isVisible() alone is not enough, since it stays true
// for a widget clipped by its parent.
void TestDrawingWidgets::onlyTheTwoRowsCanBeReached()
{
    Window w;
    const QRect visible = w.picture2->rect();
    for (int id = 0; id < 18; ++id) {
        QToolButton *b = w.button(id);
        // The buttons sit deeper in the panel, so their position is mapped to the picture box
        // before the comparison.
        const QRect r(b->mapTo(w.picture2, QPoint(0, 0)), b->size());
        const bool reachable = b->isVisible() && visible.contains(r.center());
        const bool inRows = !QList<int>{0, 1, 10, 13, 14, 15, 17}.contains(id);
        QVERIFY2(reachable == inRows, qPrintable(w.button(id)->toolTip()));
    }
    // geometry() is relative to the frame around the button, so the frame's own position is added.
    QVERIFY(visible.contains(w.ui->panel->Command2->geometry().translated(w.ui->panel->fraTools->pos()).center()));
    QCOMPARE(w.ui->panel->Command2->accessibleName(), QStringLiteral("Erase All"));
    QCOMPARE(w.ui->panel->Option1->text(), QStringLiteral("Grid"));
}

void TestDrawingWidgets::dragDrawsOnTheBoard()
{
    Window w;
    QTest::mouseClick(w.button(DrawingBoard::LineTool), Qt::LeftButton);
    QWidget *board = w.ui->picPaint;
    // Widget points are one pixel further right and down than board points because of the border:
    // (101, 51) here is (100, 50) on the surface.
    QTest::mousePress(board, Qt::LeftButton, {}, QPoint(101, 51));
    QTest::mouseMove(board, QPoint(151, 51));
    QTest::mouseMove(board, QPoint(201, 51));
    QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(201, 51));
    // Every tenth pixel from 100 to 200 is checked, both ends included, and must be black, which
    // is 0.
    for (int x = 100; x <= 200; x += 10)
        QCOMPARE(w.board.surface().GetPixel(x, 50), qint64(0));
    // Press, moves and release together make one undo step, not one for each move.
    QCOMPARE(w.board.UndoIndex, qint16(1));
    // The screen shows it too, inside the single-line border.
    const QImage shown = board->grab().toImage();
    QCOMPARE(QColor(shown.pixel(151, 51)), QColor(Qt::black));
}

void TestDrawingWidgets::textTypedAndEntered()
{
    Window w;
    QTest::mouseClick(w.button(DrawingBoard::TextTool), Qt::LeftButton);
    // Less the border this is (30, 40) on the board, the corner from which the ink is counted
    // below.
    QTest::mouseClick(w.ui->picPaint, Qt::LeftButton, {}, QPoint(31, 41));
    QLineEdit *box = w.ui->picPaint->txtText;
    QVERIFY(box->isVisible());
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("Hello"));
    QCOMPARE(box->height(), 16);
    // Return prints the text on the surface and hides the box, and this counts as one undo step.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    QCOMPARE(w.board.UndoIndex, qint16(1));
    int ink = 0;
    for (int y = 40; y < 70; ++y)
        for (int x = 30; x < 130; ++x)
            ink += w.board.surface().GetPixel(x, y) == 0;
    // The exact number of black pixels depends on the font and its smoothing, so a low limit is
    // used that an empty area cannot reach.
    QVERIFY(ink > 20);
    QTRY_VERIFY(w.ui->picPaint->hasFocus());
    // The count is checked again after the focus has moved back to the board: the box losing focus
    // must not print the text a second time.
    QCOMPARE(w.board.UndoIndex, qint16(1));
}

void TestDrawingWidgets::backgroundsLoad_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("file");
    QTest::newRow("grid") << "Option1" << "grid.gif";
    QTest::newRow("squares") << "Option2" << "squares.jpg";
    QTest::newRow("axes") << "Option3" << "xy.gif";
}

void TestDrawingWidgets::backgroundsLoad()
{
    QFETCH(QString, option);
    QFETCH(QString, file);
    Window w;
    // A deep copy, so that later drawing on the surface cannot change the picture it is compared
    // with.
    const QImage blank = w.board.surface().Image().copy();
    w.board.surface().ForeColor = 0x0000FF;
    // This dot stands for the user's drawing. It must survive the change of background, which is
    // checked at the same point.
    w.board.surface().PSet(5, 5);
    auto *o = w.picture2->findChild<QRadioButton *>(option);
    QVERIFY(o);
    o->click();
    QCOMPARE(w.board.picPaint.PictureName, file);
    QVERIFY(w.board.surface().Image() != blank);
    QCOMPARE(w.board.surface().GetPixel(5, 5), qint64(0x0000FF));
    // The fourth option takes the background away: the picture name is empty, and a point far from
    // the dot has the plain board colour again.
    w.ui->panel->Option4->click();
    QVERIFY(w.board.picPaint.PictureName.isEmpty());
    QCOMPARE(w.board.surface().GetPixel(300, 300), qint64(DrawingBoard::DesignBackColor));
    // A background chosen by the board itself shows in the options too.
    w.board.Option1_Click();
    QVERIFY(w.ui->panel->Option1->isChecked());
    // A picture that does not load changes nothing.
    qputenv("VANTOREL_PROGRAM_FOLDER", "/nonexistent");
    w.board.Option3_Click();
    // The folder is restored before the checks, because a failed check leaves the function at once
    // and the rows after it would run with the wrong folder.
    qputenv("VANTOREL_PROGRAM_FOLDER", VANTOREL_PROGRAM_FOLDER);
    // The failed load must leave both sides as they were: the board keeps the grid, and the panel
    // still marks its option.
    QCOMPARE(w.board.picPaint.PictureName, QStringLiteral("grid.gif"));
    QVERIFY(w.ui->panel->Option1->isChecked());
}

// The mouse button decides the target: a left click on a cell sets the drawing colour, a right
// click the fill colour. Two different cells are used, so a mix-up of the two would show.
void TestDrawingWidgets::paletteCellsChooseColours()
{
    Window w;
    QTest::mouseClick(w.ui->panel->lblColor[5], Qt::LeftButton);
    QCOMPARE(w.board.lblForeColor, 0x0000FFu);
    QTest::mouseClick(w.ui->panel->lblColor[9], Qt::RightButton);
    QCOMPARE(w.board.lblFillColor, 0x00C000u);
}

QTEST_MAIN(TestDrawingWidgets)
#include "test_drawing_widgets.moc"
