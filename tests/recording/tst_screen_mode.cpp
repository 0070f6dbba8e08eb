// Leaving the stage during a recording to record the screen, and coming back
// by Ctrl+R: the steps against a fake engine and clock, then one recording
// for real (FFmpeg on the X server, the test sound server, Ctrl+R pressed by
// xdotool) that goes on in the same file throughout.
#include "FakeRecordingHost.h"
#include "MediaProbe.h"
#include "app/RealProgramFixture.h"
#include "media/DeckFixtures.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "platform/fakes/sound/FakeMixer.h"
#include "platform/fakes/sound/FakeWaveIn.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "support/OwnScreen.h"
#include "support/TestSupport.h"
#include "core/ProgramState.h"
#include "platform/x11/HotKey.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/x11/FakeHotKey.h"
#include "platform/fakes/capture/FakeScreenCapture.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/FullScreen_frm.h"
#include "recording/RecordingHost.h"
#include "recording/ScreenRecordingMode.h"
#include "recording/cRegHotKey.h"
#include "recording/RecordingSession.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <numeric>
#include <string>

#include <xcb/xcb.h>

namespace {

// A recording on the stage with a fake engine, the chooser, the hot key on a
// fake system and a clock the test moves.
struct Rig {
    FakeRecordingHost host;
    QWidget mainWindow;
    FakeScreenCapture *engine = nullptr;
    CaptureOptionsFields fields{[this] {
        auto e = std::make_unique<FakeScreenCapture>();
        engine = e.get();
        return std::unique_ptr<ScreenCapture>(std::move(e));
    }};
    QDateTime clock = QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0));
    FakeHotKeySystem hotKeys;
    std::unique_ptr<cRegHotKey> hotKey;
    FullScreen_frm chooser;
    std::unique_ptr<ScreenRecordingMode> mode;

    Rig()
    {
        host.stage = &mainWindow;
        host.processEventsOnYield = true;
        mainWindow.setGeometry(200, 100, 750, 423);
        mainWindow.show();
        ScreenRecordingMode::Hooks hooks;
        hooks.chooser = &chooser;
        hooks.ActivateHotKey = [this] { return activate(); };
        mode = std::make_unique<ScreenRecordingMode>(fields, host, std::move(hooks), [this] { return clock; });
        chooser.setScreenMode(mode.get());
        activate();
        startOnStage();
    }

    bool activate()
    {
        hotKey.reset();
        hotKey = std::make_unique<cRegHotKey>(hotKeys);
        QObject::connect(hotKey.get(), &cRegHotKey::HotKeyPress, hotKey.get(), [this] { mode->hotKeyPressed(); });
        hotKey->Attach(&mainWindow);
        hotKey->RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
        return hotKey->isRegistered(QStringLiteral("Activate"));
    }

    // What capture start leaves behind: the stage's rectangle in the engine.
    void startOnStage()
    {
        ScreenCapture &e = fields.CaptureEngine();
        e.CaptureMode = 0;
        e.CaptureLeft = 200;
        e.CaptureTop = 100;
        e.CaptureWidth = 750;
        e.CaptureHeight = 423;
        e.StartCapture();
        engine->calls.clear();
        engine->starts.clear();
        fields.RecordStartTime = clock;
        fields.PausedTotal = 5000; // an earlier pause
        host.state.RecordState = RecordStates::Record;
        host.fields.Text2 = QStringLiteral("R");
        fields.Timer2.start();
    }

    bool clockRunning() const { return fields.Timer2.isActive(); }
    void seconds(int n) { clock = clock.addSecs(n); }
    void ctrlR() { QVERIFY(hotKeys.press(HotKeyCodes::ModControl, 'R')); }
};

using Start = FakeScreenCapture::Start;

QRect areaOf(const Start &s)
{
    return QRect(s.CaptureLeft, s.CaptureTop, s.CaptureWidth, s.CaptureHeight);
}

} // namespace

class TestScreenMode : public QObject {
    Q_OBJECT

private slots:
    void onlyARunningRecordingLeavesTheStage_data();
    void onlyARunningRecordingLeavesTheStage();
    void enteringPausesAndShowsTheChooser();
    void leavingTheChooser_data();
    void leavingTheChooser();
    void ctrlRReturnsToTheStageWhereItIsNow();
    void ctrlROutsideScreenRecording_data();
    void ctrlROutsideScreenRecording();
    void ctrlRWhileTheLoopRuns_data();
    void ctrlRWhileTheLoopRuns();
    void startWithoutTheHotKeyStaysInTheChooser_data();
    void startWithoutTheHotKeyStaysInTheChooser();
    void theChooserKeepsTheLastChoice();
    void restartThatFailsIsTold_data();
    void restartThatFailsIsTold();

    void theProgramTakesCtrlRAndComesBack();
    void failureShowsThePause_data();
    void failureShowsThePause();
    void keptAboveAfterTheReturn();
    void recordsTheScreenAndComesBackInOneFile();
    void tenTripsComeBackToTheStage();
    void everyWayOutOfTheChooserRecordsTheStage_data();
    void everyWayOutOfTheChooserRecordsTheStage();

private:
    QTemporaryDir m_decks;
    QString m_deck;
};

void TestScreenMode::onlyARunningRecordingLeavesTheStage_data()
{
    // The countdown runs in "stop".
    QTest::addColumn<QString>("state");
    QTest::newRow("stop, or the countdown") << QString(RecordStates::Stop);
    QTest::newRow("pause") << QString(RecordStates::Pause);
}

void TestScreenMode::onlyARunningRecordingLeavesTheStage()
{
    QFETCH(QString, state);
    Rig rig;
    rig.host.state.RecordState = state;
    rig.host.fields.Text2 = QStringLiteral("R");

    rig.mode->Start_full();
    QCOMPARE(rig.host.boxes.shown.size(), 1);
    const MessageRequest &m = rig.host.boxes.shown[0];
    QCOMPARE(m.text, QStringLiteral("Please start recording first, before using Screen Recording Mode"));
    QCOMPARE(m.icon, MsgIcon::Information);
    QCOMPARE(m.buttons, MsgButtons::OK);
    QCOMPARE(m.title, applicationTitle());
    // Nothing else.
    QVERIFY(rig.engine->calls.isEmpty());
    QVERIFY(rig.mainWindow.isVisible());
    QVERIFY(!rig.chooser.isVisible());
    QCOMPARE(rig.host.fields.Text2, QStringLiteral("R"));
    QVERIFY(rig.clockRunning());
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage);
}

void TestScreenMode::enteringPausesAndShowsTheChooser()
{
    Rig rig;
    rig.seconds(30);
    rig.mode->Start_full();
    QCOMPARE(rig.engine->calls, QStringList{"PauseCapture"});
    QCOMPARE(rig.host.fields.Text2, QStringLiteral("P"));
    QCOMPARE(rig.fields.PauseStartTime, rig.clock);
    QVERIFY(!rig.clockRunning());
    QVERIFY(rig.host.yields >= 1);
    QVERIFY(!rig.mainWindow.isVisible());
    QVERIFY(rig.chooser.isVisible());
    QVERIFY(!rig.chooser.isModal());
    QCOMPARE(rig.host.state.RecordState, QString(RecordStates::Record));
}

void TestScreenMode::leavingTheChooser_data()
{
    QTest::addColumn<bool>("aroundTheMouse");
    QTest::addColumn<bool>("start"); // else Cancel
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("mainShown");

    QTest::newRow("Start, Fullscreen") << false << true << 3 << false;
    QTest::newRow("Start, Around the mouse") << true << true << 2 << false;
    QTest::newRow("Cancel") << false << false << 0 << true;
}

void TestScreenMode::leavingTheChooser()
{
    QFETCH(bool, aroundTheMouse);
    QFETCH(bool, start);
    QFETCH(int, kind);
    QFETCH(bool, mainShown);
    Rig rig;
    rig.mode->Start_full();
    (aroundTheMouse ? rig.chooser.mouse_opt : rig.chooser.full_opt)->setChecked(true);
    rig.seconds(10); // in the chooser
    auto registrations = [&] {
        return std::count_if(rig.hotKeys.calls.begin(), rig.hotKeys.calls.end(),
                             [](const QString &c) { return c.startsWith(QStringLiteral("register ")); });
    };
    const auto registrationsBefore = registrations();

    QTest::mouseClick(start ? rig.chooser.Command1 : rig.chooser.Command2, Qt::LeftButton);

    QVERIFY(!rig.chooser.isVisible());
    QCOMPARE(rig.mainWindow.isVisible(), mainShown);
    QCOMPARE(rig.engine->calls, (QStringList{"PauseCapture", "StartCapture"}));
    const Start &s = rig.engine->starts.at(0);
    QCOMPARE(s.CaptureMode, kind);
    // No rectangle is set: the engine keeps the stage's (for Cancel, that is
    // the area it records).
    QCOMPARE(areaOf(s), QRect(200, 100, 750, 423));
    QCOMPARE(rig.fields.PausedTotal, qint64(15000)); // the chooser's time is paused time
    QCOMPARE(rig.fields.ResumeTime, rig.clock);
    QVERIFY(rig.clockRunning());
    QCOMPARE(rig.host.fields.Text2, QStringLiteral("P")); // the clock shows the net time from now on
    // Start takes Ctrl+R anew; Cancel leaves it as it is.
    QCOMPARE(registrations() - registrationsBefore, start ? 1 : 0);
    QCOMPARE(rig.hotKeys.registered.size(), 1);
}

void TestScreenMode::ctrlRReturnsToTheStageWhereItIsNow()
{
    Rig rig;
    rig.mode->Start_full();
    rig.seconds(4);
    rig.mode->Command1_Click();
    rig.seconds(60);
    rig.host.stageRect = QRect(40, 30, 752, 425); // the window came back elsewhere
    rig.engine->calls.clear();
    rig.engine->starts.clear();

    rig.ctrlR();
    QVERIFY(rig.mainWindow.isVisible());
    QCOMPARE(rig.engine->calls, (QStringList{"PauseCapture", "StartCapture"}));
    QCOMPARE(rig.engine->starts[0].CaptureMode, 0);
    QCOMPARE(areaOf(rig.engine->starts[0]), QRect(40, 30, 752, 425));
    // The momentary pause is no paused time; the clock runs on; "P" stays.
    QCOMPARE(rig.fields.PausedTotal, qint64(9000));
    QVERIFY(rig.clockRunning());
    QCOMPARE(rig.host.fields.Text2, QStringLiteral("P"));
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage);

    // A second press, back on the stage, does nothing.
    rig.ctrlR();
    QCOMPARE(rig.engine->calls.size(), 2);
}

void TestScreenMode::ctrlROutsideScreenRecording_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("chooserOpen");
    QTest::addColumn<QStringList>("calls");

    // On the stage the key would restart a paused capture, or one with no
    // recording at all: it does nothing there.
    QTest::newRow("record, on the stage") << QString(RecordStates::Record) << false << QStringList();
    QTest::newRow("pause") << QString(RecordStates::Pause) << false << QStringList();
    QTest::newRow("stop") << QString(RecordStates::Stop) << false << QStringList();
    // With the chooser open it leaves it as Cancel does.
    QTest::newRow("chooser open") << QString(RecordStates::Record) << true
                                  << QStringList{"PauseCapture", "StartCapture"};
}

void TestScreenMode::ctrlROutsideScreenRecording()
{
    QFETCH(QString, state);
    QFETCH(bool, chooserOpen);
    QFETCH(QStringList, calls);
    Rig rig;
    if (chooserOpen) {
        rig.mode->Start_full();
        rig.seconds(7);
    }
    rig.host.state.RecordState = state;

    rig.ctrlR();
    QCOMPARE(rig.engine->calls, calls);
    QVERIFY(rig.mainWindow.isVisible());
    QVERIFY(!rig.chooser.isVisible());
    QCOMPARE(rig.fields.PausedTotal, qint64(chooserOpen ? 12000 : 5000));
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage);
}

void TestScreenMode::ctrlRWhileTheLoopRuns_data()
{
    // Both steps let the loop run once; a press that arrives then must not
    // run a second return, nor leave the chooser open with the capture on.
    QTest::addColumn<bool>("entering"); // else returning
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<bool>("clockRunning");
    QTest::newRow("entering") << true << QStringList{"PauseCapture"} << false << false;
    QTest::newRow("returning") << false << QStringList{"PauseCapture", "StartCapture"} << true << true;
}

void TestScreenMode::ctrlRWhileTheLoopRuns()
{
    QFETCH(bool, entering);
    QFETCH(QStringList, calls);
    QFETCH(bool, mainShown);
    QFETCH(bool, clockRunning);
    Rig rig;
    if (!entering) {
        rig.mode->Start_full();
        rig.mode->Command1_Click();
        rig.engine->calls.clear();
    }
    rig.host.onNextYield = [&] { rig.ctrlR(); };

    if (entering)
        rig.mode->Start_full();
    else
        rig.ctrlR();
    QCOMPARE(rig.engine->calls, calls);
    QCOMPARE(rig.mainWindow.isVisible(), mainShown);
    QCOMPARE(rig.chooser.isVisible(), entering);
    QCOMPARE(rig.clockRunning(), clockRunning);
}

void TestScreenMode::startWithoutTheHotKeyStaysInTheChooser_data()
{
    QTest::addColumn<bool>("heldElsewhere"); // else the system refuses the name
    QTest::newRow("another program holds Ctrl+R") << true;
    QTest::newRow("registration raises") << false;
}

void TestScreenMode::startWithoutTheHotKeyStaysInTheChooser()
{
    QFETCH(bool, heldElsewhere);
    Rig rig;
    rig.mode->Start_full();
    rig.hotKey.reset(); // the program's own registration is gone
    if (heldElsewhere)
        rig.hotKeys.heldElsewhere.insert({HotKeyCodes::ModControl, 'R'});
    else
        rig.hotKeys.atomsRefused = true;

    QTest::mouseClick(rig.chooser.Command1, Qt::LeftButton);
    // Screen recording would leave the presenter no way back to Stop.
    QCOMPARE(rig.host.boxes.shown.size(), 1);
    QVERIFY(rig.host.boxes.shown[0].text.startsWith(ScreenRecordingMode::NoHotKeyMessage));
    QCOMPARE(rig.host.boxes.shown[0].text.contains(QStringLiteral("Failed to add GlobalAtom")), !heldElsewhere);
    QVERIFY(rig.chooser.isVisible());
    QCOMPARE(rig.engine->calls, QStringList{"PauseCapture"});
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::ChooserOpen);

    // Cancel still brings the stage back.
    QTest::mouseClick(rig.chooser.Command2, Qt::LeftButton);
    QVERIFY(rig.mainWindow.isVisible());
    QCOMPARE(rig.engine->calls, (QStringList{"PauseCapture", "StartCapture"}));
}

void TestScreenMode::theChooserKeepsTheLastChoice()
{
    Rig rig;
    QCOMPARE(rig.chooser.windowTitle(), QStringLiteral("Record Screen"));
    QVERIFY(rig.chooser.full_opt->isChecked()); // the design's choice
    rig.mode->Start_full();
    // Clicked once it shows, as the presenter does: the window manager is
    // not yet done with a window hidden before it has mapped it.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.chooser));
    QTest::mouseClick(rig.chooser.mouse_opt, Qt::LeftButton);
    rig.mode->Command1_Click();
    rig.ctrlR();

    rig.mode->Start_full();
    QVERIFY(rig.chooser.mouse_opt->isChecked());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.chooser));
    // The choice shown checked is the one kept, and every button stands where it is seen.
    QStringList notShown;
    QTest::qWaitFor([&] { return (notShown = TestSupport::controlsNotShown(&rig.chooser)).isEmpty(); }, 3000);
    TestSupport::saveScreenGrab(&rig.chooser, QStringLiteral("FullScreen_frm.png"));
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown.join(u'\n')));
    // Its close box is Cancel: the stage comes back.
    rig.chooser.close();
    QVERIFY(!rig.chooser.isVisible());
    QVERIFY(rig.mainWindow.isVisible());
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage);
    QCOMPARE(rig.engine->starts.last().CaptureMode, 0);
}

void TestScreenMode::restartThatFailsIsTold_data()
{
    QTest::addColumn<QString>("way"); // how the capture is started again
    // Where the paused time begins: entering screen mode, or the failure.
    QTest::addColumn<bool>("pausedSinceEntering");
    QTest::newRow("Start in the chooser") << "start" << true;
    QTest::newRow("Cancel in the chooser") << "cancel" << true;
    QTest::newRow("Ctrl+R back to the stage") << "ctrl+r" << false;
}

// A capture that does not start again tells the presenter the engine's
// reason and pauses the recording as Pause does, the clock stopped where the
// picture did, on the stage, where Stop saves what was recorded. Resume then
// records the stage where it stands, and the clock counts only what was
// recorded.
void TestScreenMode::restartThatFailsIsTold()
{
    QFETCH(QString, way);
    QFETCH(bool, pausedSinceEntering);
    Rig rig;
    rig.mode->Start_full();
    const QDateTime entered = rig.clock;
    if (way == u"ctrl+r") {
        rig.mode->Command1_Click();
        QVERIFY(rig.clockRunning());
    }
    rig.seconds(30); // in the chooser, or recording the screen
    rig.engine->error = QStringLiteral("The display went away.");
    rig.host.windows.calls.clear();
    if (way == u"start")
        rig.mode->Command1_Click();
    else if (way == u"cancel")
        rig.mode->Command2_Click();
    else
        rig.ctrlR();
    QCOMPARE(rig.host.boxes.shown.size(), 1);
    QCOMPARE(rig.host.boxes.shown[0].text, QStringLiteral("The recording could not go on: The display went away."));
    QCOMPARE(rig.host.boxes.shown[0].icon, MsgIcon::Exclamation);
    QVERIFY(!rig.clockRunning());
    QVERIFY(rig.mainWindow.isVisible());
    QVERIFY(!rig.chooser.isVisible());
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage);
    QCOMPARE(rig.host.state.RecordState, QString(RecordStates::Pause));
    QCOMPARE(rig.host.panels[1], QStringLiteral("Paused ..."));
    QCOMPARE(rig.host.fields.Text2, QStringLiteral("P"));
    QVERIFY(rig.fields.resumeFailed); // Stop saves while paused
    QCOMPARE(rig.host.windows.calls, QStringList{"topmost 0"});
    QCOMPARE(rig.fields.PausedTotal, qint64(5000));
    QCOMPARE(rig.fields.PauseStartTime, pausedSinceEntering ? entered : rig.clock);

    // Ctrl+R on the stage does nothing; Resume goes on with the stage where it is now.
    rig.ctrlR();
    QCOMPARE(rig.host.boxes.shown.size(), 1);
    rig.seconds(10);
    rig.engine->error.clear();
    rig.host.stageRect = QRect(40, 30, 752, 425);
    RecordingSession session(rig.fields, rig.host, [&] { return rig.clock; });
    QVERIFY(session.ResumeRec().isEmpty());
    QCOMPARE(rig.engine->starts.last().CaptureMode, 0);
    QCOMPARE(areaOf(rig.engine->starts.last()), QRect(40, 30, 752, 425));
    QCOMPARE(rig.host.state.RecordState, QString(RecordStates::Record));
    QCOMPARE(rig.host.panels[1], QStringLiteral("Recording ..."));
    QVERIFY(rig.clockRunning());
    QCOMPARE(rig.fields.PausedTotal, qint64((5 + (pausedSinceEntering ? 40 : 10)) * 1000));
}

void TestScreenMode::theProgramTakesCtrlRAndComesBack()
{
    TestSupport::ScopedAppData appData;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    NotedWindows windows;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    FakeHotKeySystem hotKeys;
    FakeScreenCapture *engine = nullptr;
    RecorderApp::Components c;
    c.platform = PlatformServices{&boxes, &dialogs, &shell, &windows};
    c.mixer = &mixer;
    c.waveIn = &waveIn;
    c.hotKeys = &hotKeys;
    c.captureFactory = [&] {
        auto e = std::make_unique<FakeScreenCapture>();
        engine = e.get();
        return std::unique_ptr<ScreenCapture>(std::move(e));
    };
    RecorderApp app(std::move(c));
    app.window().endProgram = [] {};
    app.window().Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));

    // Taken at load, for the main window.
    QCOMPARE(hotKeys.registered.size(), 1);
    QCOMPARE(hotKeys.registered[0].window, &app.window());
    QCOMPARE(hotKeys.registered[0].modifiers, 2u);
    QCOMPARE(hotKeys.registered[0].key, 82u);

    QDir().mkpath(appData.dataFolder());
    QVERIFY(app.optionsWindow().StartRec().isEmpty());
    QCOMPARE(app.state().RecordState, QString(RecordStates::Record));
    QVERIFY(app.optionsWindow().Timer2->isActive());

    app.window().main_TB_ButtonClick(QStringLiteral("desktop"));
    FullScreen_frm &chooser = app.fullScreenWindow();
    QVERIFY(chooser.isVisible());
    QVERIFY(!app.window().isVisible());
    QVERIFY(!app.optionsWindow().Timer2->isActive());
    QTest::mouseClick(chooser.Command1, Qt::LeftButton);
    QVERIFY(!chooser.isVisible() && !app.window().isVisible());
    QVERIFY(app.optionsWindow().Timer2->isActive());
    QCOMPARE(engine->starts.last().CaptureMode, 3);
    QCOMPARE(hotKeys.registered.size(), 1); // given back and taken anew

    QVERIFY(hotKeys.press(HotKeyCodes::ModControl, 'R'));
    QVERIFY(app.window().isVisible());
    QCOMPARE(engine->starts.last().CaptureMode, 0);
    const QRect stage = app.window().stageScreenRect();
    QCOMPARE(QRect(engine->starts.last().CaptureLeft, engine->starts.last().CaptureTop,
                   engine->starts.last().CaptureWidth, engine->starts.last().CaptureHeight),
             stage);
    QCOMPARE(app.state().RecordState, QString(RecordStates::Record));
}

namespace {

// The program's windows with a fake engine and hot key, and the window
// system given.
struct FakeEngineProgram {
    TestSupport::ScopedAppData appData;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    FakeHotKeySystem hotKeys;
    FakeScreenCapture *engine = nullptr;
    std::unique_ptr<RecorderApp> app;

    explicit FakeEngineProgram(WindowSystem &windows)
    {
        RecorderApp::Components c;
        c.platform = PlatformServices{&boxes, &dialogs, &shell, &windows};
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        c.hotKeys = &hotKeys;
        c.captureFactory = [this] {
            auto e = std::make_unique<FakeScreenCapture>();
            engine = e.get();
            return std::unique_ptr<ScreenCapture>(std::move(e));
        };
        app = std::make_unique<RecorderApp>(std::move(c));
        app->window().endProgram = [] {};
        QDir().mkpath(appData.dataFolder());
    }
    Quillmar_frm &w() { return app->window(); }

    void recordOnTheStage()
    {
        w().Show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QVERIFY(app->optionsWindow().StartRec().isEmpty());
        QCOMPARE(w().StatusBar1->Panel(1), QStringLiteral("Recording ..."));
    }
    // Recording on the stage, then screen recording by the toolbar and the
    // chooser's Start.
    void toTheScreen()
    {
        recordOnTheStage();
        w().main_TB_ButtonClick(QStringLiteral("desktop"));
        QVERIFY(QTest::qWaitForWindowExposed(&app->fullScreenWindow())); // clicked once it shows
        QTest::mouseClick(app->fullScreenWindow().Command1, Qt::LeftButton);
        QVERIFY(!w().isVisible());
    }
};

bool above(QWidget *w)
{
    return TestSupport::runCommand(QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_WM_STATE")})
        .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

} // namespace

void TestScreenMode::failureShowsThePause_data()
{
    QTest::addColumn<bool>("onTheScreen"); // else on the stage
    QTest::addColumn<bool>("returnRefused"); // else the engine pauses itself
    QTest::newRow("the return refused") << true << true;
    QTest::newRow("the picture lost on the stage") << false << false;
    QTest::newRow("the picture lost recording the screen") << true << false;
}

// The capture can't go on: the return refused (the stage's area no longer on
// the screen), or the picture lost while recording. The presenter is back on
// the stage and told; the recording is paused as Pause leaves it, in the
// status bar and the toolbar; Stop saves what was recorded.
void TestScreenMode::failureShowsThePause()
{
    QFETCH(bool, onTheScreen);
    QFETCH(bool, returnRefused);
    NotedWindows windows;
    FakeEngineProgram p(windows);
    if (onTheScreen)
        p.toTheScreen();
    else
        p.recordOnTheStage();
    const QString reason = QStringLiteral("The capture area lies outside the screen.");
    if (returnRefused) {
        p.engine->error = reason;
        QVERIFY(p.hotKeys.press(HotKeyCodes::ModControl, 'R'));
    } else {
        p.engine->pauseOnItsOwn(reason);
    }
    QTRY_COMPARE(p.app->state().RecordState, QString(RecordStates::Pause));
    QVERIFY(p.w().isVisible());
    QVERIFY(!p.app->fullScreenWindow().isVisible());
    QCOMPARE(p.boxes.shown.size(), 1);
    QCOMPARE(p.boxes.shown[0].text, RecordingSession::couldNotGoOn(reason));
    QCOMPARE(p.w().StatusBar1->Panel(1), QStringLiteral("Paused ..."));
    QVERIFY(!p.app->optionsWindow().Timer2->isActive());
    QVERIFY(p.w().main_TB->ButtonVisible(QStringLiteral("resume")));
    QVERIFY(!p.w().main_TB->ButtonVisible(QStringLiteral("pause")));
    QVERIFY(!p.w().countDown_trans->isVisible());
    // Screen mode is for a running recording only.
    p.w().main_TB_ButtonClick(QStringLiteral("desktop"));
    QCOMPARE(p.boxes.shown.last().text, ScreenRecordingMode::NotRecordingMessage);

    p.engine->error.clear();
    p.dialogs.answerFile(QDir(p.appData.path()).filePath(QStringLiteral("talk.asf")), 0);
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));
    QCOMPARE(p.w().StatusBar1->Panel(1), QStringLiteral("Ready..."));
    QVERIFY(p.engine->calls.contains(QStringLiteral("StopCapture")));
}

// Under the window manager the main window stays above the others while
// recording, also once it is back from screen recording.
void TestScreenMode::keptAboveAfterTheReturn()
{
    X11WindowSystem windows;
    FakeEngineProgram p(windows);
    p.toTheScreen();
    QVERIFY(p.hotKeys.press(HotKeyCodes::ModControl, 'R'));
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    QTRY_VERIFY(above(&p.w()));
}

namespace {

class Colour : public QWidget {
public:
    Colour(const QRect &where, QColor colour, bool changing = true) : m_colour(colour)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(where);
        connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        if (changing)
            m_timer.start(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A changing corner keeps every frame different.
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        p.fillRect(QRect(0, 0, 8, 8), QColor::fromHsv(int(++m_n % 360), 255, 255));
    }

private:
    QColor m_colour;
    QTimer m_timer;
    quint64 m_n = 0;
};

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(10);
}

// A recording on a red stage, with the real engine, the chooser and Ctrl+R
// on the X server.
struct RealEngineRig {
    Colour stage{QRect(300, 200, 746, 420), QColor(220, 30, 30)};
    FakeRecordingHost host;
    CaptureOptionsFields fields{[] { return createFfmpegScreenCapture(); }};
    const std::unique_ptr<HotKeySystem> hotKeys = createX11HotKeySystem();
    std::unique_ptr<cRegHotKey> hotKey;
    FullScreen_frm chooser;
    std::unique_ptr<ScreenRecordingMode> mode;

    RealEngineRig()
    {
        stage.show();
        host.stage = &stage;
        host.processEventsOnYield = true;
        host.stageRect = QRect(); // read the real window
        host.state.RecordState = RecordStates::Record;
        ScreenRecordingMode::Hooks hooks{&chooser, [this] { return activate(); }};
        mode = std::make_unique<ScreenRecordingMode>(fields, host, hooks);
        chooser.setScreenMode(mode.get());
    }

    bool activate()
    {
        hotKey.reset();
        hotKey = std::make_unique<cRegHotKey>(*hotKeys);
        QObject::connect(hotKey.get(), &cRegHotKey::HotKeyPress, hotKey.get(), [this] { mode->hotKeyPressed(); });
        hotKey->Attach(&stage);
        hotKey->RegisterKey(QStringLiteral("Activate"), 'R', HotKeyCodes::ModControl);
        return hotKey->isRegistered(QStringLiteral("Activate"));
    }
};

} // namespace

void TestScreenMode::recordsTheScreenAndComesBackInOneFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The desktop behind, blue; the main window on top of it, red.
    Colour desktop(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()), QColor(30, 30, 220));
    desktop.show();
    RealEngineRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.stage));
    QVERIFY(rig.activate());

    ScreenCapture &engine = rig.fields.CaptureEngine();
    const QRect r = rig.stage.frameGeometry();
    engine.CaptureMode = 0;
    engine.CaptureLeft = r.left();
    engine.CaptureTop = r.top();
    engine.CaptureWidth = r.width();
    engine.CaptureHeight = r.height();
    engine.OutputFile = dir.filePath(QStringLiteral("recording.wmv"));
    engine.StartCapture();
    QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));
    runFor(2000);

    rig.mode->Start_full();
    QVERIFY(rig.chooser.isVisible() && !rig.stage.isVisible());
    runFor(1500); // in the chooser: not in the file
    QTest::mouseClick(rig.chooser.Command1, Qt::LeftButton);
    QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::ScreenRecording);
    QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));
    runFor(2000);

    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+r")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage, 5000);
    QVERIFY(rig.stage.isVisible());
    QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));
    runFor(2000);
    engine.StopCapture();
    QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"recording.wmv"});
    const ProbedFile f = probeFile(engine.OutputFile);
    QVERIFY(f.video() && f.audio());
    QVERIFY2(qAbs(f.durationSeconds - 6.0) <= 0.5, qPrintable(QString::number(f.durationSeconds)));
    QVERIFY2(qAbs(f.audio()->lastSeconds - f.video()->lastSeconds) < 0.3,
             qPrintable(QStringLiteral("%1 / %2").arg(f.audio()->lastSeconds).arg(f.video()->lastSeconds)));

    // Stage, screen, stage again.
    int total = 0;
    const std::vector<QImage> frames = decodeFrames(engine.OutputFile, {24, 72, -24}, &total);
    QCOMPARE(frames.size(), size_t(3));
    const QRect middle(200, 120, 300, 150);
    const QColor first = meanColor(frames[0], middle), screen = meanColor(frames[1], middle),
                 last = meanColor(frames[2], middle);
    QVERIFY2(first.red() > 180 && first.blue() < 80, qPrintable(first.name()));
    QVERIFY2(screen.blue() > 180 && screen.red() < 80, qPrintable(screen.name()));
    QVERIFY2(last.red() > 180 && last.blue() < 80, qPrintable(last.name()));
}

// Ten times to full-screen recording and back by Ctrl+R on a 3840 x 2160
// screen, where a frame of the whole screen keeps the grabber busy for long:
// after every return the video shows the stage again, not the screen.
void TestScreenMode::tenTripsComeBackToTheStage()
{
    const QSize screenSize = QGuiApplication::primaryScreen()->size();
    if (screenSize != QSize(3840, 2160))
        QSKIP("needs the 3840 x 2160 screen of the test's own");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Still, as another program's window mostly is: its painting would keep
    // this thread, and so the return, slower than a presenter's desktop does.
    Colour desktop(QRect(QPoint(0, 0), screenSize), QColor(30, 30, 220), false);
    desktop.show();
    RealEngineRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.stage));
    QVERIFY(rig.activate());

    ScreenCapture &engine = rig.fields.CaptureEngine();
    RecordingSession::aimAtStage(engine, rig.stage.frameGeometry());
    engine.OutputFile = dir.filePath(QStringLiteral("trips.wmv"));
    engine.StartCapture();
    QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));
    QElapsedTimer segment;
    segment.start();
    runFor(1000);

    // The file's time at the middle of each stage segment after a return.
    double fileTime = segment.elapsed() / 1000.0;
    std::vector<double> backOnStage;
    for (int trip = 0; trip < 10; ++trip) {
        rig.mode->Start_full();
        QVERIFY(rig.chooser.isVisible());
        QTest::mouseClick(rig.chooser.Command1, Qt::LeftButton);
        QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::ScreenRecording);
        segment.restart();
        runFor(700);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+r")}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage, 5000);
        fileTime += segment.elapsed() / 1000.0;
        QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));
        segment.restart();
        runFor(1200);
        backOnStage.push_back(fileTime + 0.6);
        fileTime += segment.elapsed() / 1000.0;
        rig.mode->Start_full(); // the next trip's pause ends this segment
        QTest::mouseClick(rig.chooser.Command2, Qt::LeftButton);
        QCOMPARE(rig.mode->stage(), ScreenRecordingMode::Stage::OnStage);
        if (trip < 9) {
            // Cancel went back to the stage; the next trip leaves it again.
            segment.restart();
            runFor(200);
            fileTime += segment.elapsed() / 1000.0;
        }
    }
    engine.StopCapture();
    QVERIFY2(engine.lastError().isEmpty(), qPrintable(engine.lastError()));

    std::vector<int> wanted;
    for (double t : backOnStage)
        wanted.push_back(int(std::lround(t * 24)));
    int total = 0;
    const std::vector<QImage> frames = decodeFrames(engine.OutputFile, wanted, &total);
    QCOMPARE(frames.size(), wanted.size());
    QStringList seen;
    bool allStage = true;
    for (const QImage &f : frames) {
        const QColor c = f.isNull() ? QColor() : meanColor(f, QRect(200, 120, 300, 150));
        seen << c.name();
        allStage = allStage && c.red() > 180 && c.blue() < 80;
    }
    QVERIFY2(allStage, qPrintable(QStringLiteral("%1 frames; after each return: %2").arg(total).arg(seen.join(u' '))));
}

namespace {

// Asks the window manager to close `window`, as its close box does.
void closeByTheWindowManager(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window->winId());
    ev.type = atom->atom;
    ev.data.data32[1] = 2; // a pager or a task bar, which the window manager obeys
    free(atom);
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

} // namespace

void TestScreenMode::everyWayOutOfTheChooserRecordsTheStage_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("its close box") << "close";
    QTest::newRow("Ctrl+R") << "ctrl+r";
}

// The program records a deck, the presenter opens "Record Screen" from the
// toolbar and leaves it again without recording the screen: the video shows
// the slide in every frame, the first one after the chooser included, not
// the desktop that was behind the chooser for a moment.
void TestScreenMode::everyWayOutOfTheChooserRecordsTheStage()
{
    QFETCH(QString, way);
    if (m_deck.isEmpty()) {
        QString log;
        m_deck = DeckFixtures::pptxDeck(m_decks.path(), QStringLiteral("talk"), 1, &log);
        QVERIFY2(!m_deck.isEmpty(), qPrintable(log));
    }
    RealProgram p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    p.dialogs.answerFile(m_deck);
    w.main_TB_ButtonClick(QStringLiteral("open"));
    QCOMPARE(p.app->state().SlideCount, QStringLiteral("1"));
    p.messages.answers << MsgResult::No; // should the level ask, record anyway
    w.main_TB_ButtonClick(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    runFor(1000);

    w.main_TB_ButtonClick(QStringLiteral("desktop"));
    FullScreen_frm &chooser = p.app->fullScreenWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QVERIFY(!w.isVisible());
    runFor(500);
    if (way == u"cancel") {
        // Clicked where the presenter clicks: the pointer stays over the stage.
        const QPoint at = chooser.Command2->mapToGlobal(chooser.Command2->rect().center());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                              QString::number(at.y()), QStringLiteral("click"),
                                                              QStringLiteral("1")}),
                 0);
    } else if (way == u"close") {
        closeByTheWindowManager(&chooser);
    } else {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+r")}), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.isVisible() && !chooser.isVisible(), 5000);
    QCOMPARE(p.app->screenMode().stage(), ScreenRecordingMode::Stage::OnStage);
    runFor(1000);
    p.dialogs.answerFile(m_decks.filePath(way + QStringLiteral(".asf")), 0);
    w.main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));

    int total = 0;
    std::vector<int> all(24 * 30);
    std::iota(all.begin(), all.end(), 0);
    const std::vector<QImage> frames = decodeFrames(w.TempVidFile_txt, all, &total);
    QVERIFY2(total >= 40, qPrintable(QString::number(total)));
    QStringList notTheSlide;
    for (int i = 0; i < total && i < int(frames.size()); ++i) {
        const QImage &f = frames[size_t(i)];
        // The middle of the stage, where the chooser stood.
        const QRect middle(f.width() * 3 / 10, f.height() * 3 / 10, f.width() * 2 / 5, f.height() * 2 / 5);
        const double share = shareNear(f, middle, DeckFixtures::slideColor(1), 24);
        if (share < 0.95)
            notTheSlide << QStringLiteral("%1 (%2 %)").arg(i).arg(int(share * 100));
    }
    QVERIFY2(notTheSlide.isEmpty(),
             qPrintable(QStringLiteral("of %1 frames, these don't show the slide: %2").arg(total).arg(notTheSlide.join(u' '))));
}

// The whole test runs on a screen of its own, as large as a presenter's
// 4K monitor, with a window manager on it as on a desktop; keys pressed
// there reach no other test.
// "-screen 1920x1080x24" before the test's own arguments picks another size.
int main(int argc, char **argv)
{
    QSize size(3840, 2160);
    if (argc > 2 && std::string(argv[1]) == "-screen") {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(u'x');
        if (parts.size() >= 2)
            size = QSize(parts.at(0).toInt(), parts.at(1).toInt());
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    TestSupport::OwnScreen screen(size);
    QApplication app(argc, argv);
    TestScreenMode test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_mode.moc"
