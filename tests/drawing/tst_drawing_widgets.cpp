// The board's widgets with real mouse and key events: the panel's buttons
// choose tools and load their cursors, the board draws, the text box prints.
#include "drawing/DrawingBoard.h"
#include "drawing/DrawingBoardWidgets.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

// Each test builds one Window of its own, so board, panel and undo count start afresh. top is
// declared first because stage and picture2 take it as parent in their initialisers; as its
// children they are deleted with it and need no delete here.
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
        picture2->setGeometry(760, 0, 169, 105);
        ui = new DrawingBoardUi(board, stage, picture2);
        board.DrawPrepare();
        top.show();
        top.activateWindow();
        // Keyboard focus can reach a child only while its window is active, and the focus checks
        // in the tests below depend on that.
        QVERIFY2(QTest::qWaitForWindowActive(&top), "window active");
    }
    QToolButton *button(int id) { return ui->panel->optTools[id]; }
    // The order matters: captionsAndPicturesShowWhole takes the first three of this list as the
    // options that must lie inside the panel, and Option2 comes last.
    QList<QRadioButton *> options() const
    {
        return {ui->panel->Option4, ui->panel->Option1, ui->panel->Option3, ui->panel->Option2};
    }
    // Collects the captions of all checked options instead of stopping at the first, so comparing
    // with a one-item list proves both that the right option is on and that no other is.
    QStringList checkedOptions() const
    {
        QStringList on;
        for (QRadioButton *o : options())
            if (o->isChecked())
                on << o->text();
        return on;
    }
    // Works like checkedOptions, but gives tool ids. A comparison with a single id fails as well
    // when a second button stays pressed.
    QList<int> checkedTools()
    {
        QList<int> on;
        for (int id = 0; id < 18; ++id)
            if (button(id)->isChecked())
                on << id;
        return on;
    }
    // Opens the text box at (x, y) of the board and types into it.
    QLineEdit *typeText(QPoint at, const QString &text)
    {
        QTest::mouseClick(button(DrawingBoard::TextTool), Qt::LeftButton);
        // Mouse positions count from the widget's corner, and the one-pixel border shifts the
        // drawing by (1, 1). Board point (30, 40) is therefore clicked at (31, 41).
        QTest::mouseClick(ui->picPaint, Qt::LeftButton, {}, at + QPoint(1, 1));
        QLineEdit *box = ui->picPaint->txtText;
        // Focus arrives through the event loop, so it is waited for before typing. On a timeout
        // the result is null, which callers must check before using the box. On success the box is
        // left open with its text not yet printed.
        if (!QTest::qWaitFor([box] { return box->hasFocus(); }))
            return nullptr;
        QTest::keyClicks(box, text);
        return box;
    }
    // Counts the pixels of exactly this colour; blended shades do not count. QRect's right() and
    // bottom() are the last pixels inside, hence the <=: QRect(30, 40, 120, 30) covers x 30 to 149
    // and y 40 to 69.
    int countInk(quint32 colour, QRect area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += board.surface().GetPixel(x, y) == qint64(colour);
        return n;
    }
};

// What the X server shows of a widget, not what the widget paints for a grab.
QImage screenGrab(QWidget *w)
{
    // Window 0 in grabWindow means the whole screen, so the widget's global position cuts its
    // rectangle out of it, along with whatever lies on top. The widget must already be painted
    // when this is called.
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

} // namespace

class TestDrawingWidgets : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test. The value stays for the whole process, which is why
    // backgroundsLoad has to put it back after changing it.
    void initTestCase() { qputenv("VANTOREL_PROGRAM_FOLDER", VANTOREL_PROGRAM_FOLDER); }
    void toolButtonsSetToolAndCursor_data();
    void toolButtonsSetToolAndCursor();
    void onlyTheTwoRowsCanBeReached();
    void dragDrawsOnTheBoard();
    void textTypedAndEntered();
    void backgroundsLoad_data();
    void backgroundsLoad();
    void paletteCellsChooseColours();
    void backgroundsExcludeEachOther();
    void textPrintsInTheColourChosenLast();
    void rightClickAndPasteKeepTheBox();
    void captionsAndPicturesShowWhole();
    void screenshotsOfPanelAndBoard();
};

// The id serves both as the button's index and as the expected ActiveTool, so the "line" row
// presses button 5 and wants tool 5. The eleven rows are the ids that onlyTheTwoRowsCanBeReached
// expects to be reachable.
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
    // Without this, a row whose tool was already active at the start would pass even if its click
    // did nothing.
    w.board.optTools_MouseDown(DrawingBoard::Zoom, 1, 0, 0, 0); // another tool first
    w.board.optTools_Click(DrawingBoard::Zoom);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(w.board.ActiveTool, tool);
    QCOMPARE(w.board.picPaint.MouseIconName, cursor);
    QVERIFY(w.ui->picPaint->isVisible());
    // The click's focus change may need the event loop to run, so this polls instead of checking
    // once.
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
    // The right click went to a button other than the row's own: button 4 in the fill row, button
    // 3 in the others. Had it counted, ActiveTool would now differ from tool.
    QCOMPARE(w.board.ActiveTool, tool);
}

void TestDrawingWidgets::onlyTheTwoRowsCanBeReached()
{
    Window w;
    const QRect visible = w.picture2->rect();
    for (int id = 0; id < 18; ++id) {
        QToolButton *b = w.button(id);
        // mapTo gives the button's place in picture2's coordinates however many parents lie
        // between, so it can be compared with picture2's rect.
        const QRect r(b->mapTo(w.picture2, QPoint(0, 0)), b->size());
        // isVisible() stays true for a button that its parent clips away, so the centre must also
        // fall within the 169 by 105 pixels of picture2.
        const bool reachable = b->isVisible() && visible.contains(r.center());
        // The seven listed ids must be out of reach and the other eleven within it. The comparison
        // below works both ways, so a hidden tool that turns up in the panel fails too.
        const bool inRows = !QList<int>{0, 1, 10, 13, 14, 15, 17}.contains(id);
        QVERIFY2(reachable == inRows, qPrintable(w.button(id)->toolTip()));
    }
    // geometry() counts from the widget's parent, so the position of fraTools is added before the
    // comparison. This takes the panel's origin and that of picture2 to be the same point.
    QVERIFY(visible.contains(w.ui->panel->Command2->geometry().translated(w.ui->panel->fraTools->pos()).center()));
    QCOMPARE(w.ui->panel->Command2->accessibleName(), QStringLiteral("Erase All"));
    QCOMPARE(w.ui->panel->Option1->text(), QStringLiteral("Grid"));
}

void TestDrawingWidgets::dragDrawsOnTheBoard()
{
    Window w;
    QTest::mouseClick(w.button(DrawingBoard::LineTool), Qt::LeftButton);
    QWidget *board = w.ui->picPaint;
    // With the border taken off, the drag from (101, 51) to (201, 51) is a line from (100, 50) to
    // (200, 50) on the surface. The loop below samples eleven points of it, both ends included.
    QTest::mousePress(board, Qt::LeftButton, {}, QPoint(101, 51));
    QTest::mouseMove(board, QPoint(151, 51));
    QTest::mouseMove(board, QPoint(201, 51));
    QTest::mouseRelease(board, Qt::LeftButton, {}, QPoint(201, 51));
    for (int x = 100; x <= 200; x += 10)
        QCOMPARE(w.board.surface().GetPixel(x, 50), qint64(0));
    // The whole drag, with its moves in between, makes a single undo step.
    QCOMPARE(w.board.UndoIndex, qint16(1));
    // The screen shows it too, inside the single-line border.
    const QImage shown = board->grab().toImage();
    QCOMPARE(QColor(shown.pixel(151, 51)), QColor(Qt::black));
}

void TestDrawingWidgets::textTypedAndEntered()
{
    Window w;
    QTest::mouseClick(w.button(DrawingBoard::TextTool), Qt::LeftButton);
    QTest::mouseClick(w.ui->picPaint, Qt::LeftButton, {}, QPoint(31, 41));
    QLineEdit *box = w.ui->picPaint->txtText;
    QVERIFY(box->isVisible());
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("Hello"));
    QCOMPARE(box->height(), 16);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    QCOMPARE(w.board.UndoIndex, qint16(1));
    int ink = 0;
    // Scans 100 by 30 pixels from the clicked point (30, 40) for black. The low threshold below
    // leaves room for fonts of different shapes.
    for (int y = 40; y < 70; ++y)
        for (int x = 30; x < 130; ++x)
            ink += w.board.surface().GetPixel(x, y) == 0;
    QVERIFY(ink > 20);
    QTRY_VERIFY(w.ui->picPaint->hasFocus());
    // Checked again once focus has moved back to the board: the box losing the keyboard must not
    // print the text a second time.
    QCOMPARE(w.board.UndoIndex, qint16(1));
}

// The first column is the radio button's object name, by which findChild looks it up; the second
// is the PictureName expected after the click.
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
    // copy() makes a deep copy, so later drawing on the surface cannot change what is compared
    // against.
    const QImage blank = w.board.surface().Image().copy();
    w.board.surface().ForeColor = 0x0000FF;
    // A red dot drawn before the background changes; finding it afterwards shows that loading a
    // picture keeps the drawing.
    w.board.surface().PSet(5, 5);
    auto *o = w.picture2->findChild<QRadioButton *>(option);
    QVERIFY(o);
    o->click();
    QCOMPARE(w.board.picPaint.PictureName, file);
    QVERIFY(w.board.surface().Image() != blank);
    QCOMPARE(w.board.surface().GetPixel(5, 5), qint64(0x0000FF));
    w.ui->panel->Option4->click();
    QVERIFY(w.board.picPaint.PictureName.isEmpty());
    QCOMPARE(w.board.surface().GetPixel(300, 300), qint64(DrawingBoard::DesignBackColor));
    // A background chosen by the board itself shows in the options too.
    w.board.Option1_Click();
    QVERIFY(w.ui->panel->Option1->isChecked());
    // A picture that does not load changes nothing.
    qputenv("VANTOREL_PROGRAM_FOLDER", "/nonexistent");
    w.board.Option3_Click();
    // Put back before the checks, because a failing QCOMPARE returns at once and would leave the
    // wrong folder for the tests that follow.
    qputenv("VANTOREL_PROGRAM_FOLDER", VANTOREL_PROGRAM_FOLDER);
    // Option3 could not load its file, so both the picture name and the checked option must still
    // be those of the grid.
    QCOMPARE(w.board.picPaint.PictureName, QStringLiteral("grid.gif"));
    QVERIFY(w.ui->panel->Option1->isChecked());
}

void TestDrawingWidgets::paletteCellsChooseColours()
{
    Window w;
    QTest::mouseClick(w.ui->panel->lblColor[5], Qt::LeftButton);
    QCOMPARE(w.board.lblForeColor, 0x0000FFu);
    // The left button sets the line colour and the right one the fill colour. Colours keep red in
    // the low byte: 0x0000FF is red and 0x00C000 a green of 192.
    QTest::mouseClick(w.ui->panel->lblColor[9], Qt::RightButton);
    QCOMPARE(w.board.lblFillColor, 0x00C000u);
}

void TestDrawingWidgets::backgroundsExcludeEachOther()
{
    Window w;
    QCOMPARE(w.checkedOptions(), QStringList{QStringLiteral("Blank")});
    QTest::mouseClick(w.button(DrawingBoard::Pencil), Qt::LeftButton);
    // Tools and backgrounds are two separate groups. Choosing in one must leave the other's
    // checked button alone, which the steps below try in both directions.
    QCOMPARE(w.checkedTools(), QList<int>{DrawingBoard::Pencil});
    QTest::mouseClick(w.ui->panel->Option1, Qt::LeftButton);
    QCOMPARE(w.checkedOptions(), QStringList{QStringLiteral("Grid")});
    QCOMPARE(w.board.Background, QStringLiteral("Grid"));
    QTest::mouseClick(w.ui->panel->Option3, Qt::LeftButton);
    QCOMPARE(w.checkedOptions(), QStringList{QStringLiteral("XY Axis")});
    // A tool chosen after a background leaves the background checked, alone.
    QTest::mouseClick(w.button(DrawingBoard::LineTool), Qt::LeftButton);
    QCOMPARE(w.checkedTools(), QList<int>{DrawingBoard::LineTool});
    QCOMPARE(w.checkedOptions(), QStringList{QStringLiteral("XY Axis")});
    QTest::mouseClick(w.ui->panel->Option4, Qt::LeftButton);
    QCOMPARE(w.checkedOptions(), QStringList{QStringLiteral("Blank")});
    QVERIFY(w.board.picPaint.PictureName.isEmpty());
}

void TestDrawingWidgets::textPrintsInTheColourChosenLast()
{
    Window w;
    QLineEdit *box = w.typeText(QPoint(30, 40), QStringLiteral("Hello"));
    QVERIFY(box);
    // A real click on the red cell of the palette: the box stays open.
    QTest::mouseClick(w.ui->panel->lblColor[5], Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(w.board.lblForeColor, 0x0000FFu);
    QVERIFY(box->isVisible());
    QVERIFY(box->hasFocus());
    // Nor do a background option or another window taking the keyboard for a while.
    QTest::mouseClick(w.ui->panel->Option1, Qt::LeftButton);
    QVERIFY(box->hasFocus());
    QWidget other;
    // Placed 20 pixels to the right of the main window so that it takes the keyboard without
    // covering the box.
    other.setGeometry(w.top.geometry().right() + 20, 0, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(box->isVisible());
    w.top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    QTRY_VERIFY(box->hasFocus());
    // Still no undo step after the palette, the option and the other window: none of these focus
    // changes has printed the text.
    QCOMPARE(w.board.UndoIndex, qint16(0));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    QCOMPARE(w.board.UndoIndex, qint16(1));
    const QRect area(30, 40, 120, 30);
    QVERIFY(w.countInk(0x0000FF, area) > 20);
    // No black pixel may remain, so the whole text takes the colour chosen last, not the one in
    // force when it was typed.
    QCOMPARE(w.countInk(0x000000, area), 0);
}

void TestDrawingWidgets::rightClickAndPasteKeepTheBox()
{
    Window w;
    QLineEdit *box = w.typeText(QPoint(30, 40), QStringLiteral("Hi"));
    QVERIFY(box);
    // The leading space belongs to the test: pasted behind "Hi" it must give "Hi there".
    QGuiApplication::clipboard()->setText(QStringLiteral(" there"));
    // A right click, and the box's context menu that the window system asks
    // for with it, which takes the keyboard while it is open.
    const QPoint at(box->width() - 4, 5);
    QTest::mouseClick(box, Qt::RightButton, {}, at);
    // The simulated right click brings no context menu request with it, so the event is built and
    // sent by hand.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &request);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(box->isVisible());
    QAction *paste = nullptr;
    // Menu texts carry an & for the mnemonic and may end with the shortcut, so the & is removed
    // and only the beginning compared.
    for (QAction *a : menu->actions())
        if (a->text().remove(u'&').startsWith(QStringLiteral("Paste")))
            paste = a;
    QVERIFY(paste);
    // The menu goes away before the action fires, as when a user picks an entry, so the box has to
    // cope with getting the keyboard back and then the text.
    menu->hide();
    paste->trigger();
    QVERIFY(box->isVisible());
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("Hi there"));
    // The board's next update keeps the pasted text, and Enter prints it once.
    QTest::mouseClick(w.ui->panel->lblColor[0], Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(box->text(), QStringLiteral("Hi there"));
    QCOMPARE(w.board.UndoIndex, qint16(0));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.board.UndoIndex, qint16(1));
    // "there" reaches well right of where "Hi" alone ends.
    QVERIFY(w.countInk(0x000000, QRect(70, 40, 60, 30)) > 10);
}

void TestDrawingWidgets::captionsAndPicturesShowWhole()
{
    Window w;
    const QRect panel = w.picture2->rect();
    const QList<QRadioButton *> options = w.options();
    for (QRadioButton *o : options) {
        // A button narrower than its size hint would cut off its caption.
        QVERIFY2(o->sizeHint().width() <= o->width(), qPrintable(o->text()));
        for (QRadioButton *other : options)
            QVERIFY2(other == o || !other->geometry().intersects(o->geometry()), qPrintable(o->text()));
    }
    // Option4, Option1 and Option3 must lie wholly inside the panel; Option2, the last in the
    // list, is not held to this.
    for (QRadioButton *o : options.mid(0, 3))
        QVERIFY2(panel.contains(o->geometry()), qPrintable(o->text()));
    // Every tool has a picture of its own, and none is the same as another's.
    QList<QImage> pictures;
    for (int id = 0; id < 18; ++id) {
        const QImage picture = w.button(id)->icon().pixmap(20, 20).toImage();
        QVERIFY(!picture.isNull());
        // contains() compares pixels. The list holds the pictures of all lower ids, so every pair
        // is compared once by the end of the loop.
        QVERIFY2(!pictures.contains(picture), qPrintable(w.button(id)->toolTip()));
        pictures << picture;
    }
}

void TestDrawingWidgets::screenshotsOfPanelAndBoard()
{
    Window w;
    QWidget *board = w.ui->picPaint;
    // Positions are in widget pixels here, without the border offset that typeText adds. The move
    // through the midpoint, (140, 100) for the rectangle, gives the board a step between press and
    // release as in a real drag.
    auto drag = [&](int tool, QPoint from, QPoint to) {
        QTest::mouseClick(w.button(tool), Qt::LeftButton);
        QTest::mousePress(board, Qt::LeftButton, {}, from);
        QTest::mouseMove(board, (from + to) / 2);
        QTest::mouseMove(board, to);
        QTest::mouseRelease(board, Qt::LeftButton, {}, to);
    };
    QTest::mouseClick(w.ui->panel->Option1, Qt::LeftButton);
    QTest::mouseClick(w.ui->panel->lblColor[5], Qt::LeftButton, {}, QPoint(4, 4));
    drag(DrawingBoard::RectangleTool, QPoint(40, 40), QPoint(240, 160));
    QTest::mouseClick(w.ui->panel->lblColor[13], Qt::LeftButton, {}, QPoint(4, 4));
    drag(DrawingBoard::EllipseTool, QPoint(300, 60), QPoint(480, 200));
    QTest::mouseClick(w.ui->panel->lblColor[9], Qt::LeftButton, {}, QPoint(4, 4));
    drag(DrawingBoard::ArrowTool, QPoint(520, 300), QPoint(700, 220));
    QTest::mouseClick(w.ui->panel->lblColor[0], Qt::LeftButton, {}, QPoint(4, 4));
    // The box is deliberately left open, so that the grabs below show it; Enter closes it at the
    // end of the test.
    QLineEdit *box = w.typeText(QPoint(60, 260), QStringLiteral("Vantorel Recorder"));
    QVERIFY(box);
    // Lets pending repaints reach the screen, since screenGrab reads what is displayed there.
    QTest::qWait(50);
    const QImage shownBoard = screenGrab(board);
    const QImage shownPanel = screenGrab(w.picture2);
    QVERIFY(shownBoard.save(TestSupport::artifactsFolder() + QStringLiteral("/drawing-board.png")));
    QVERIFY(shownPanel.scaled(shownPanel.size() * 3).save(TestSupport::artifactsFolder() + QStringLiteral("/drawing-panel.png")));
    // The pictures of all eighteen tools, the hidden ones too, side by side.
    QImage strip(18 * 44, 44, QImage::Format_RGB32);
    strip.fill(QColor(224, 224, 224));
    {
        // The block ends the painter before the strip is saved and copied.
        QPainter p(&strip);
        for (int id = 0; id < 18; ++id)
            p.drawPixmap(id * 44 + 2, 2, w.button(id)->icon().pixmap(QSize(40, 40)));
    }
    QVERIFY(strip.save(TestSupport::artifactsFolder() + QStringLiteral("/drawing-tool-pictures.png")));
    // Each tool has a picture of its own, not a blank or a neighbour's.
    QList<QImage> pictures;
    for (int id = 0; id < 18; ++id) {
        const QImage picture = strip.copy(id * 44 + 2, 2, 40, 40);
        // Counts the pixels that differ from the strip's grey. More than 40 of the 1600 must do
        // so, or the picture passes for blank.
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                drawn += picture.pixel(x, y) != QColor(224, 224, 224).rgb();
        QVERIFY2(drawn > 40, qPrintable(QStringLiteral("tool %1 has no picture").arg(id)));
        for (int other = 0; other < id; ++other)
            QVERIFY2(picture != pictures.at(other), qPrintable(QStringLiteral("tools %1 and %2 look alike").arg(other).arg(id)));
        pictures << picture;
    }
    // The panel's tool buttons, palette and options stand where the screen shows them.
    QStringList notShown;
    // Each poll stores its list in notShown and the wait ends as soon as it is empty. The result
    // of the wait can be dropped, because after 3 seconds the last list names what is still
    // missing.
    QTest::qWaitFor([&] { return (notShown = TestSupport::controlsNotShown(w.picture2)).isEmpty(); }, 3000);
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown.join(u'\n')));
    // The screen shows the red rectangle's edge and the open box.
    QCOMPARE(QColor(shownBoard.pixel(141, 41)), QColor(Qt::red));
    QTest::keyClick(box, Qt::Key_Return);
}

QTEST_MAIN(TestDrawingWidgets)
#include "tst_drawing_widgets.moc"
