// The side menu's controls against the keyboard focus, clicked as the
// presenter clicks them: a real click through the X server, which is why the
// test runs alone on the shared screen.
#include "MainWindowFixture.h"
#include "drawing/DrawingBoard.h"
#include "drawing/DrawingBoardWidgets.h"
#include "media/CameraPanel.h"
#include "media/Whiteboard.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ExplorerBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

class TestSideMenuFocus : public QObject {
    Q_OBJECT
private slots:
    void typeClickBoldTypeAgain();
    void textBoxStaysOpenOverAColourCell();
};

namespace {

bool clickThroughTheServer(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"})
           == 0;
}

// The window shown and active, with that media chosen on the toolbar and only
// its group of the side menu open.
bool showWithMedia(Quillmar_frm &w, const char *key)
{
    w.Show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    w.main_TB->click("more");
    w.main_TB->click(key);
    for (ExplorerBarGroup *group : w.ebDemo->Groups())
        group->setState(group->Key() == QLatin1String(key) ? 1 : 0);
    return true;
}

} // namespace

// The presenter types on the whiteboard, clicks Bold and a colour in the side
// menu, and types on: every letter lands on the board, in the formats chosen.
void TestSideMenuFocus::typeClickBoldTypeAgain()
{
    MainWindowFixture f(false);
    Quillmar_frm &w = *f.window;
    QVERIFY(showWithMedia(w, "text"));
    QTRY_VERIFY(w.textBoard_pic->isVisible() && w.textBoard_txt->isVisible());
    w.ebDemo->findChild<QScrollArea *>()->ensureWidgetVisible(w.textBoard_pic);
    QTest::qWait(50);

    auto typeWhereTheFocusIs = [](const QString &text) {
        QWidget *focus = QApplication::focusWidget();
        if (focus)
            QTest::keyClicks(focus, text);
        return focus;
    };
    QTest::mouseClick(w.textBoard_txt->viewport(), Qt::LeftButton);
    QTRY_VERIFY(w.textBoard_txt->hasFocus());
    QVERIFY(typeWhereTheFocusIs("Hello "));

    QTest::mouseClick(w.whiteboard().text1_TB->buttonWidget("bold"), Qt::LeftButton);
    QVERIFY2(w.textBoard_txt->hasFocus(), qPrintable(QApplication::focusWidget()
                                                         ? QApplication::focusWidget()->objectName()
                                                         : QStringLiteral("no focus")));
    QVERIFY(typeWhereTheFocusIs("bold"));

    // A real click on the red swatch, through the X server.
    QWidget *red = w.whiteboard().Picture8;
    QVERIFY(clickThroughTheServer(red));
    QTRY_VERIFY(w.textBoard_txt->textCursor().charFormat().foreground().color() == QColor(255, 0, 0));
    QVERIFY(w.textBoard_txt->hasFocus());
    QVERIFY(typeWhereTheFocusIs("red"));

    QCOMPARE(w.textBoard_txt->toPlainText(), QString("Hello boldred"));
    const QTextBlock block = w.textBoard_txt->document()->firstBlock();
    auto formatAt = [&](int pos) {
        QTextCursor c(block);
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    QCOMPARE(formatAt(0).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(6).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(10).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatAt(10).fontWeight(), int(QFont::Bold));

    // The menu's controls are still reached with the keyboard.
    for (QWidget *control : {w.whiteboard().text1_TB->buttonWidget("bold"), static_cast<QWidget *>(red),
                             static_cast<QWidget *>(w.cameraPanel().Option6)})
        QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
}

// On the drawing board the open text box survives a click on a colour cell of
// the side menu, and prints in the colour chosen last.
void TestSideMenuFocus::textBoxStaysOpenOverAColourCell()
{
    MainWindowFixture f(false);
    Quillmar_frm &w = *f.window;
    QVERIFY(showWithMedia(w, "draw"));
    auto *textTool = w.Picture2->findChild<QToolButton *>(QStringLiteral("optTools%1").arg(DrawingBoard::TextTool));
    auto *redCell = w.Picture2->findChild<QWidget *>("lblColor5");
    QVERIFY(textTool && redCell);
    w.ebDemo->findChild<QScrollArea *>()->ensureWidgetVisible(redCell);
    QTRY_VERIFY(redCell->isVisible() && w.picPaint->isVisible());
    QTest::qWait(50);

    QTest::mouseClick(textTool, Qt::LeftButton);
    QTest::mouseClick(w.picPaint, Qt::LeftButton, {}, QPoint(41, 51));
    QLineEdit *box = w.picPaint->findChild<QLineEdit *>("txtText");
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible() && box->hasFocus());
    QTest::keyClicks(box, "Ink");

    QVERIFY(clickThroughTheServer(redCell));
    QTRY_COMPARE(w.board().drawingColor(), quint32(0x0000FF));
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QString("Ink"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!box->isVisible());

    // Printed in red; nothing in the black it was typed in.
    int red = 0, black = 0;
    for (int y = 50; y < 80; ++y)
        for (int x = 40; x < 100; ++x) {
            const qint64 c = w.board().surface().GetPixel(x, y);
            red += c == 0x0000FF;
            black += c == 0;
        }
    QVERIFY2(red > 10 && black == 0, qPrintable(QString("red %1, black %2").arg(red).arg(black)));
}

QTEST_MAIN(TestSideMenuFocus)
#include "tst_side_menu_focus.moc"
