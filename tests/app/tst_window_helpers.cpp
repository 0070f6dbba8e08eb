// The window helpers: the two-way choice, centring, and the always-on-top and
// minimise-box switches read back from the X server with xprop.
#include "MainWindowFixture.h"

#include "platform/x11/WindowHelpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

// Asks the X server for one property of the window, so the tests see what the server holds and not
// what the toolkit believes it has set.
QString xprop(QWidget *w, const char *property)
{
    return TestSupport::runCommand("xprop", {"-id", QString::number(w->winId()), QString::fromLatin1(property)});
}

// The functions and decorations words of _MOTIF_WM_HINTS.
QPair<unsigned, unsigned> motifHints(QWidget *w)
{
    // A set property prints in the form "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2c, 0x7e, 0x0,
    // 0x0". The word at index 0 holds the flags, so functions are read at index 1 and decorations
    // at index 2, here 0x2c and 0x7e.
    const QString out = xprop(w, "_MOTIF_WM_HINTS");
    const int eq = out.indexOf('=');
    // Without the property xprop prints no "=", and the result is a pair of zeros, the same as
    // hints with every bit clear.
    if (eq < 0)
        return {0, 0};
    const QStringList words = out.mid(eq + 1).split(',', Qt::SkipEmptyParts);
    if (words.size() < 3)
        return {0, 0};
    // Base 0 lets the 0x prefix choose hexadecimal.
    return {words.at(1).trimmed().toUInt(nullptr, 0), words.at(2).trimmed().toUInt(nullptr, 0)};
}

bool above(QWidget *w)
{
    return xprop(w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE");
}

} // namespace

// Qt Test runs centering once per row of centering_data, pairing them by name. The tests that need
// a window each build their own fixture, so no switch set in one carries over to the next.
class TestWindowHelpers : public QObject {
    Q_OBJECT
private slots:
    void pickValue();
    void centering_data();
    void centering();
    void centerFormMovesTheWindow();
    void topMost();
    void minimizeButton();
    void moveFunction();
};

void TestWindowHelpers::pickValue()
{
    QCOMPARE(PickValue(1, QString("a"), QString("b")), QString("a"));
    // Any non-zero choice takes the first value, negative ones included; only 0 takes the second.
    QCOMPARE(PickValue(-1, QString("a"), QString("b")), QString("a"));
    QCOMPARE(PickValue(0, QString("a"), QString("b")), QString("b"));
    QCOMPARE(PickValue(7, 2.5, 9.0), 2.5);
}

void TestWindowHelpers::centering_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("fits") << QRect(0, 0, 1920, 1080) << QSize(1021, 561) << QPoint(450, 260);
    // The exact position is (450.5, 261.5). Rounding halves to even gives 450 and 262, where
    // rounding them up would give 451.
    QTest::newRow("half pixel rounds to even") << QRect(0, 0, 1920, 1080) << QSize(1019, 557) << QPoint(450, 262);
    // The overhang is split between both sides: (800 - 1021) / 2 = -110.5, which becomes -110, so
    // the left edge lies off the screen instead of being held at 0.
    QTest::newRow("larger than the screen") << QRect(0, 0, 800, 600) << QSize(1021, 561) << QPoint(-110, 20);
    QTest::newRow("exactly the screen") << QRect(0, 0, 1015, 533) << QSize(1015, 533) << QPoint(0, 0);
    QTest::newRow("second monitor on the right") << QRect(1920, 0, 1920, 1080) << QSize(1021, 561)
                                                 << QPoint(2370, 260);
    // The screen's own origin is added: -1280 + 129.5 = -1150.5 becomes -1150, and 1080 + 231.5 =
    // 1311.5 becomes 1312.
    QTest::newRow("monitor left of and below the first") << QRect(-1280, 1080, 1280, 1024) << QSize(1021, 561)
                                                         << QPoint(-1150, 1312);
    QTest::newRow("larger than a second monitor") << QRect(1920, 0, 800, 600) << QSize(1021, 561)
                                                  << QPoint(1810, 20);
}

void TestWindowHelpers::centering()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(centeredPosition(screen, window), expected);
}

void TestWindowHelpers::centerFormMovesTheWindow()
{
    MainWindowFixture f;
    f.window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Starts away from the centre, so that the comparison below can't pass on the window's first
    // position.
    f.window->move(3, 5);
    f.window->center_form();
    const QRect screen = f.window->screen()->geometry();
    // Compares the frame, title bar and borders included, with the whole screen's geometry. It
    // retries because the server reports a move some time after it was asked for.
    QTRY_COMPARE(f.window->frameGeometry().topLeft(), centeredPosition(screen, f.window->frameGeometry().size()));
}

void TestWindowHelpers::topMost()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect where = w.frameGeometry();

    SetTopMost(f.windows, &w, false); // not on top: nothing changes
    QTRY_VERIFY(!above(&w));
    SetTopMost(f.windows, &w, true);
    QTRY_VERIFY(above(&w));
    // Setting the same state twice must keep it, which a switch that merely toggled would fail.
    SetTopMost(f.windows, &w, true);
    QTRY_VERIFY(above(&w));
    // Changing a shown widget's window flags in Qt hides it, so the switch must do its work with
    // the window still mapped and in place.
    QVERIFY(w.isVisible());
    QCOMPARE(w.frameGeometry(), where);

    // Mapped again, the window keeps being on top.
    w.hide();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(above(&w));

    SetTopMost(f.windows, &w, false);
    QTRY_VERIFY(!above(&w));
}

void TestWindowHelpers::minimizeButton()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect where = w.frameGeometry();
    constexpr unsigned FuncMinimize = 8, FuncMove = 4, DecorMinimize = 32;

    SetMinimizeButton(f.windows, &w, false);
    QTRY_COMPARE(motifHints(&w).first & FuncMinimize, 0u);
    QCOMPARE(motifHints(&w).second & DecorMinimize, 0u);
    SetMinimizeButton(f.windows, &w, false);
    QTRY_COMPARE(motifHints(&w).first & FuncMinimize, 0u);
    // Move still being set shows that real hints were read: the zeros for a missing property would
    // pass the minimise checks above.
    QVERIFY(motifHints(&w).first & FuncMove);
    QVERIFY(w.isVisible());
    QCOMPARE(w.frameGeometry(), where);

    // The toolkit writes its own hints when the window is mapped again.
    w.hide();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(motifHints(&w).first & FuncMinimize, 0u);

    SetMinimizeButton(f.windows, &w, true);
    QTRY_VERIFY(motifHints(&w).first & FuncMinimize);
    QVERIFY(motifHints(&w).second & DecorMinimize);
    SetMinimizeButton(f.windows, &w, true);
    QTRY_VERIFY(motifHints(&w).first & FuncMinimize);
}

void TestWindowHelpers::moveFunction()
{
    // A recording withdraws Move and the minimise box together, and after it
    // gives both back; neither switch undoes the other, nor does always-on-top.
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    constexpr unsigned FuncMinimize = 8, FuncMove = 4;

    SetMinimizeButton(f.windows, &w, false);
    SetTopMost(f.windows, &w, true);
    f.windows.setMoveAllowed(&w, false);
    // Both bits must be clear at once, so the later withdrawal of Move may not restore the
    // minimise function, nor may the always-on-top call in between.
    QTRY_COMPARE(motifHints(&w).first & (FuncMove | FuncMinimize), 0u);
    QTRY_VERIFY(above(&w));

    w.hide();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Both withdrawals must outlast a new mapping, just as a single one does.
    QTRY_COMPARE(motifHints(&w).first & (FuncMove | FuncMinimize), 0u);

    SetTopMost(f.windows, &w, false);
    f.windows.setMoveAllowed(&w, true);
    QTRY_VERIFY(motifHints(&w).first & FuncMove);
    // Giving Move back must leave the minimise box withdrawn until its own switch returns it.
    QCOMPARE(motifHints(&w).first & FuncMinimize, 0u);
    SetMinimizeButton(f.windows, &w, true);
    QTRY_COMPARE(motifHints(&w).first & (FuncMove | FuncMinimize), FuncMove | FuncMinimize);
}

QTEST_MAIN(TestWindowHelpers)
#include "tst_window_helpers.moc"
