// While it records, the main window stays on the screen under the window
// manager: a minimise or a shade that openbox grants in spite of the hints is
// undone at once, and the video shows the slide again within 0.2 s. After
// Stop both work again.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "core/ProgramState.h"
#include "media/DeckFixtures.h"
#include "recording/MediaProbe.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <QAbstractNativeEventFilter>

#include <numeric>

#include <xcb/xcb.h>

namespace {

using TestSupport::runFor;

QString xprop(QWidget *w, const char *property)
{
    return TestSupport::runCommand("xprop", {"-id", QString::number(w->winId()), QString::fromLatin1(property)});
}

bool hidden(QWidget *w)
{
    return xprop(w, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN");
}

bool shaded(QWidget *w)
{
    return xprop(w, "_NET_WM_STATE").contains("_NET_WM_STATE_SHADED");
}

// As the window manager and the X server show the window: managed in the
// normal state, neither hidden nor rolled up, and viewable.
bool normal(QWidget *w)
{
    const QString states = xprop(w, "_NET_WM_STATE");
    return xprop(w, "WM_STATE").contains("Normal") && !states.contains("_NET_WM_STATE_HIDDEN")
           && !states.contains("_NET_WM_STATE_SHADED")
           && TestSupport::runCommand("xwininfo", {"-id", QString::number(w->winId())}).contains("IsViewable");
}

// Runs xdotool while the program's loop runs on, as it does when another
// program asks the window manager.
void xdotool(const QStringList &args)
{
    QProcess p;
    p.start("xdotool", args);
    QVERIFY(p.waitForStarted());
    QTRY_COMPARE(p.state(), QProcess::NotRunning);
    QCOMPARE(p.exitCode(), 0);
}

void minimise(QWidget *w)
{
    xdotool({"windowminimize", QString::number(w->winId())});
}

// The mouse wheel turned over the title bar: up shades in openbox, down
// unshades.
void turnWheelOnTitleBar(QWidget *w, const char *button)
{
    const QStringList extents = xprop(w, "_NET_FRAME_EXTENTS").section('=', 1).split(',');
    QCOMPARE(extents.size(), 4);
    const int titleBar = extents[2].trimmed().toInt();
    QVERIFY(titleBar > 4);
    const QPoint at = w->mapToGlobal(QPoint(w->width() / 2, -titleBar / 2));
    // Then off the window again, as the presenter's hand goes.
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", button, "mousemove", "5", "5"});
}

void shade(QWidget *w)
{
    turnWheelOnTitleBar(w, "4");
}

// Counts the window manager's writes of a window's WM_STATE, whatever they
// say: a minimise or a shade granted and undone writes it twice at least, a
// request the window manager ignored not at all.
class StateWrites : public QAbstractNativeEventFilter {
public:
    explicit StateWrites(QWidget *w) : m_window(xcb_window_t(w->winId()))
    {
        xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_intern_atom_reply_t *a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr);
        m_atom = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(a);
        qApp->installNativeEventFilter(this);
    }
    int count = 0;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if (type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *n = reinterpret_cast<const xcb_property_notify_event_t *>(e);
            count += n->window == m_window && n->atom == m_atom;
        }
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom;
};

} // namespace

class TestKeptOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noMinimiseNorShadeWhileRecording();

private:
    QTemporaryDir m_tmp;
    QString m_deck;
};

void TestKeptOnScreen::initTestCase()
{
    QString log;
    m_deck = DeckFixtures::pptxDeck(m_tmp.path(), QStringLiteral("talk"), 1, &log);
    QVERIFY2(!m_deck.isEmpty(), qPrintable(log));
}

void TestKeptOnScreen::noMinimiseNorShadeWhileRecording()
{
    RealProgram p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    p.dialogs.answerFile(m_deck);
    w.main_TB_ButtonClick("open");
    QCOMPARE(p.app->state().SlideCount, QString("1"));
    p.messages.answers << MsgResult::No; // should the level ask, record anyway
    w.main_TB_ButtonClick("record");
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    TestSupport::runCommand("xdotool", {"mousemove", "5", "5"});
    QVERIFY(!w.frameGeometry().contains(5, 5));
    runFor(1000);

    // Each asked of the window manager, which grants it; a moment later the
    // window is back and stays so.
    StateWrites writes(&w);
    for (auto request : {&minimise, &shade}) {
        const int before = writes.count;
        request(&w);
        if (QTest::currentTestFailed())
            return;
        runFor(300);
        QVERIFY2(normal(&w), qPrintable(xprop(&w, "WM_STATE") + xprop(&w, "_NET_WM_STATE")));
        QVERIFY2(writes.count - before >= 2, qPrintable(QString::number(writes.count - before)));
        runFor(1200);
        QVERIFY(normal(&w));
    }
    p.dialogs.answerFile(m_tmp.filePath("talk.asf"), 0);
    w.main_TB_ButtonClick("stop");
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));

    // Frame by frame: the slide, but for a run of at most four frames after
    // each request (from its first frame without the slide, 0.2 s less the
    // frame that may already have passed since the request).
    int total = 0;
    std::vector<int> all(24 * 30);
    std::iota(all.begin(), all.end(), 0);
    const std::vector<QImage> frames = decodeFrames(w.TempVidFile_txt, all, &total);
    QVERIFY2(total >= 72, qPrintable(QString::number(total)));
    QList<QList<int>> runs;
    for (int i = 0; i < total && i < int(frames.size()); ++i) {
        const QImage &f = frames[size_t(i)];
        const QRect middle(f.width() * 3 / 10, f.height() * 3 / 10, f.width() * 2 / 5, f.height() * 2 / 5);
        if (shareNear(f, middle, DeckFixtures::slideColor(1), 24) >= 0.95)
            continue;
        if (runs.isEmpty() || runs.last().last() != i - 1)
            runs.append(QList<int>());
        runs.last().append(i);
    }
    QStringList seen;
    bool short_ = runs.size() <= 2;
    for (const QList<int> &run : runs) {
        seen << QStringLiteral("%1..%2").arg(run.first()).arg(run.last());
        short_ = short_ && run.size() <= 4;
    }
    QVERIFY2(short_, qPrintable(QStringLiteral("of %1 frames, these don't show the slide: %2")
                                    .arg(total)
                                    .arg(seen.join(u' '))));

    // After Stop the window manager's shade and minimise work as before.
    shade(&w);
    QTRY_VERIFY(shaded(&w));
    runFor(500);
    QVERIFY(shaded(&w));
    turnWheelOnTitleBar(&w, "5");
    QTRY_VERIFY(normal(&w));
    minimise(&w);
    QTRY_VERIFY(hidden(&w));
    runFor(500);
    QVERIFY(hidden(&w));
}

QTEST_MAIN(TestKeptOnScreen)
#include "tst_kept_on_screen.moc"
