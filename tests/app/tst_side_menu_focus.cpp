// The side menu's controls against the keyboard focus, clicked as the
// presenter clicks them: a real click through the X server, which is why the
// test runs alone on the shared screen.
#include "MainWindowFixture.h"
#include "media/CameraPanel.h"
#include "media/Whiteboard.h"
#include "platform/AsxToolbar.h"
#include "platform/ExplorerBar.h"

#include <QApplication>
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
};

// The presenter types on the whiteboard, clicks Bold and a colour in the side
// menu, and types on: every letter lands on the board, in the formats chosen.
void TestSideMenuFocus::typeClickBoldTypeAgain()
{
    MainWindowFixture f(false);
    Quillmar_frm &w = *f.window;
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.main_TB->click("more");
    w.main_TB->click("text");
    for (ExplorerBarGroup *group : w.ebDemo->Groups())
        group->setState(group->Key() == u"text" ? 1 : 0);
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
    const QPoint at = red->mapToGlobal(red->rect().center());
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()),
                                           "click", "1"}),
             0);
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

QTEST_MAIN(TestSideMenuFocus)
#include "tst_side_menu_focus.moc"
