// The recording's state machine: the checks before it, the countdown, the
// capture start with the options, pause and resume with the clock, and Stop
// with the files it writes.
#include "FakeRecordingHost.h"
#include "core/ProgramState.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/capture/FakeScreenCapture.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/RecordingController.h"
#include "recording/RecordingHost.h"
#include "recording/RecordingSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// A recording with a fake engine and a clock the test moves.
struct Rig {
    // The order of the members matters: session takes fields and host, and controller takes host
    // and calls into session, so each is declared after what it uses. Destruction runs the other
    // way round, so the controller goes before the session, and the session before the fields.
    TestSupport::ScopedAppData appData;
    FakeRecordingHost host;
    // Not owned: it points at the fake that the factory below hands over to the fields. It stays
    // null until the factory has run, so a test must bring the countdown to its end, or ask the
    // fields for their engine, before it uses it.
    FakeScreenCapture *engine = nullptr;
    bool engineLoads = true; // false: the factory makes none, as when the capture module is missing
    CaptureOptionsFields fields{[this] {
        if (!engineLoads)
            return std::unique_ptr<ScreenCapture>();
        auto e = std::make_unique<FakeScreenCapture>();
        engine = e.get();
        return std::unique_ptr<ScreenCapture>(std::move(e));
    }};
    // Stands still unless a test moves it. The session reads it through the lambda each time, so
    // elapsed and paused times come out exact without any waiting.
    QDateTime clock = QDateTime(QDate(2026, 12, 18), QTime(10, 0, 0));
    RecordingSession session{fields, host, [this] { return clock; }};
    // The start callback reads this when it is called, so a test may still change the options
    // after building the Rig, up to the last tick of the countdown.
    CaptureOptionValues options;
    RecordingController controller{host, {[this] { return session.StartRec(options); }, [this] { session.StopRec(); }, [this] { session.stopClock(); }, {}}};

    // Sets up what a recording needs before it may start: an existing data folder, state "stop"
    // and slides loaded. The current slide is 2 of 3 so that a test can tell whether GoRecord went
    // back to slide 1 or left the slide alone.
    Rig()
    {
        QDir().mkpath(appData.dataFolder());
        host.state.DataFolder = appData.dataFolder();
        host.state.RecordState = "stop";
        host.state.SlideCount = "3";
        host.state.CurrentSlide = "2";
        host.fields.ppt_txt = "ppt";
    }

    // Calls the timer's slot by hand instead of waiting for it. The first four ticks show 4 to 1,
    // the fifth starts the capture.
    void countdownToCapture()
    {
        controller.GoRecord();
        for (int tick = 0; tick < 5; ++tick)
            controller.countDown_tmr2_Timer();
    }
    // Moves the clock by n seconds and then ticks once, not n times, since the elapsed time is
    // worked out from the clock and not from the number of ticks. With 0 it only brings the shown
    // time up to date.
    void seconds(int n)
    {
        clock = clock.addSecs(n);
        session.Timer2_Timer();
    }
    // The texts of the message boxes shown so far, in order. Comparing the whole list also proves
    // that no other box came up.
    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest &m : host.boxes.shown)
            t << m.text;
        return t;
    }
};

} // namespace

class TestRecordingController : public QObject {
    Q_OBJECT
private slots:
    void refusedWithoutSlides();
    void microphoneLevel_data();
    void microphoneLevel();
    void noMicrophone_data();
    void noMicrophone();
    void countdown();
    void recordDuringCountdownStartsOver();
    void captureStartUsesTheOptions();
    void pausedTimeIsLeftOut();
    void pausesOffTheSecondDoNotAddUp();
    void secondRecordingStartsAtZero();
    void clockText_data();
    void clockText();
    void stopWritesFilesAndPackages();
    void stopRunsOnce();
    void stopSurvivesUnwritableVersionFile();
    void stopOnlyWhileRecording();
    void captureThatDoesNotStartIsSaid();
    void engineThatCannotBeMadeIsSaid();
};

void TestRecordingController::refusedWithoutSlides()
{
    Rig r;
    // "no" stands for no slides loaded; the Rig's "ppt" passes this check.
    r.host.fields.ppt_txt = "no";
    r.host.fields.asf_name_lb = "/old/talk.asf";
    r.controller.GoRecord();
    QCOMPARE(r.texts(), QStringList{"Please click Open button to load your slides before recording!"});
    const MessageRequest &m = r.host.boxes.shown.first();
    QCOMPARE(m.icon, MsgIcon::Critical);
    QCOMPARE(m.title, QString("Vantorel"));
    QCOMPARE(m.buttons, MsgButtons::OK);
    QCOMPARE(r.host.events, QStringList{"center"});
    // The name of the earlier recording is cleared even though the new one is refused, while the
    // current slide below stays as it was.
    QCOMPARE(r.host.fields.asf_name_lb, QString("no_video"));
    QCOMPARE(r.host.state.CurrentSlide, QString("2"));
    QVERIFY(!r.controller.countDown_tmr2->isActive());
}

// The limit lies between 89 and 90: at 90% the countdown starts unasked, at 89% the question comes
// first. Yes means adjusting the level, so it opens the microphone window and does not count down;
// No records anyway.
void TestRecordingController::microphoneLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QList<MsgResult>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("counting");
    QTest::newRow("100%") << "100%" << QList<MsgResult>{} << false << true;
    QTest::newRow("90%") << "90%" << QList<MsgResult>{} << false << true;
    QTest::newRow("89%, Yes") << "89%" << QList<MsgResult>{MsgResult::Yes} << true << false;
    QTest::newRow("89%, No") << "89%" << QList<MsgResult>{MsgResult::No} << true << true;
    // No scripted answer: the box then gives its default button, here No, and the countdown goes
    // on.
    QTest::newRow("89%, default") << "89%" << QList<MsgResult>{} << true << true;
    // A level without digits is treated like a low one: the question is asked.
    QTest::newRow("no number") << "%" << QList<MsgResult>{MsgResult::Yes} << true << false;
}

void TestRecordingController::microphoneLevel()
{
    QFETCH(QString, level);
    QFETCH(QList<MsgResult>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, counting);
    Rig r;
    r.host.micLevel = level;
    r.host.boxes.answers = answers;
    r.controller.GoRecord();
    QCOMPARE(r.host.boxes.shown.size(), asked ? 1 : 0);
    if (asked) {
        const MessageRequest &m = r.host.boxes.shown.first();
        QCOMPARE(m.text, QString("Microphone level is low!\rWould you like to adjust the audio level before recording?"));
        QCOMPARE(m.buttons, MsgButtons::YesNo);
        QCOMPARE(m.defaultButton, MsgResult::No);
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.title, QString("Vantorel"));
    }
    QCOMPARE(r.controller.countDown_tmr2->isActive(), counting);
    // The microphone window opens only when the question was asked and answered with Yes.
    QCOMPARE(r.host.events.contains("mic window"), asked && !counting);
    if (counting) {
        // The Rig began on slide 2; a countdown that starts takes the slides back to the first
        // one.
        QCOMPARE(r.host.state.CurrentSlide, QString("1"));
        QCOMPARE(r.host.panels[2], QString("Slide 1/3"));
        QVERIFY(r.host.events.contains("LoadSlide 1"));
        QCOMPARE(r.host.picture, QString("5s.gif"));
        QVERIFY(r.host.pictureShown);
        QCOMPARE(r.host.windows.calls, QStringList{"minimize 0"});
    }
}

// Here Yes goes on and No gives up, the other way round from the question about a low level. The
// default is No in both, so a box dismissed without thought stops this recording but lets that one
// go on.
void TestRecordingController::noMicrophone_data()
{
    QTest::addColumn<QList<MsgResult>>("answers");
    QTest::addColumn<bool>("counting");
    QTest::newRow("Yes") << QList<MsgResult>{MsgResult::Yes} << true;
    QTest::newRow("No") << QList<MsgResult>{MsgResult::No} << false;
    QTest::newRow("default") << QList<MsgResult>{} << false;
}

// Without a microphone the question is whether to record without sound; the
// low level is not asked about as well.
void TestRecordingController::noMicrophone()
{
    QFETCH(QList<MsgResult>, answers);
    QFETCH(bool, counting);
    Rig r;
    r.host.micFound = false;
    // A level that would bring up the low level question on its own, so the single text expected
    // below proves that this question is skipped.
    r.host.micLevel = "0%";
    r.host.boxes.answers = answers;
    r.controller.GoRecord();
    QCOMPARE(r.texts(), QStringList{RecordingController::noMicrophoneQuestion()});
    const MessageRequest &m = r.host.boxes.shown.first();
    QCOMPARE(m.buttons, MsgButtons::YesNo);
    QCOMPARE(m.defaultButton, MsgResult::No);
    QCOMPARE(m.icon, MsgIcon::Exclamation);
    QCOMPARE(m.title, QString("Vantorel"));
    QCOMPARE(r.controller.countDown_tmr2->isActive(), counting);
    QVERIFY(!r.host.events.contains("mic window"));
    QCOMPARE(r.host.events.contains("LoadSlide 1"), counting);
}

void TestRecordingController::countdown()
{
    Rig r;
    // Left over from an earlier recording, as are the zip file and the slide times below. All
    // three must be gone once GoRecord returns, before the first tick.
    QFile old(r.appData.dataFolder() + "/OLDVIDEO.wmv");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QFile zip(r.appData.dataFolder() + "/MyZip.zip");
    QVERIFY(zip.open(QIODevice::WriteOnly));
    zip.close();
    r.host.state.SlideTimeEntries = "stale";

    r.controller.GoRecord();
    QVERIFY(!QFile::exists(old.fileName()));
    QVERIFY(!QFile::exists(zip.fileName()));
    QVERIFY(r.host.state.SlideTimeEntries.isEmpty());
    QCOMPARE(r.controller.countDown_tmr2->interval(), 1000);
    // Counting down is not recording yet: the state changes only with the fifth tick, when the
    // capture has started.
    QCOMPARE(r.host.state.RecordState, QString("stop"));

    const QStringList pictures = {"4s.gif", "3s.gif", "2s.gif", "1s.gif", "records.gif"};
    for (int tick = 0; tick < 5; ++tick) {
        // Emptied before each tick, so that the comparison below sees the events of this tick
        // alone.
        r.host.events.clear();
        r.controller.countDown_tmr2_Timer();
        QCOMPARE(r.host.picture, pictures.at(tick));
        // The first four ticks beep; the last is silent, as the capture starts with it and a beep
        // could end up in the recording.
        QCOMPARE(r.host.events, tick < 4 ? QStringList{"beep 900 200"} : QStringList{});
        QCOMPARE(r.host.state.RecordState, QString(tick < 4 ? "stop" : "record"));
    }
    QVERIFY(!r.controller.countDown_tmr2->isActive());
    QVERIFY(!r.host.changeBackgroundShown);
    // The filter keeps the calls with "Capture" in their name, so other calls to the engine do not
    // matter here.
    QCOMPARE(r.engine->calls.filter("Capture"), QStringList{"StartCapture"});
}

void TestRecordingController::recordDuringCountdownStartsOver()
{
    Rig r;
    r.controller.GoRecord();
    r.controller.countDown_tmr2_Timer();
    r.controller.countDown_tmr2_Timer();
    QCOMPARE(r.host.picture, QString("3s.gif"));
    r.controller.GoRecord();
    // The count was at 3 when Record was pressed again. Had it gone on from there, the capture
    // would have started with the third of the ticks below.
    QCOMPARE(r.controller.CountdownValue, 5);
    QCOMPARE(r.host.picture, QString("5s.gif"));
    for (int tick = 0; tick < 4; ++tick)
        r.controller.countDown_tmr2_Timer();
    // After four ticks nothing has asked for an engine yet; the fifth makes it and starts it
    // exactly once.
    QVERIFY(!r.engine);
    r.controller.countDown_tmr2_Timer();
    QCOMPARE(r.engine->starts.size(), 1);
}

void TestRecordingController::captureStartUsesTheOptions()
{
    Rig r;
    r.countdownToCapture();
    const FakeScreenCapture::Start &s = r.engine->starts.first();
    QCOMPARE(s.VideoBitRate, 700000);
    QCOMPARE(s.FrameRate, 24.0f);
    QVERIFY(s.CaptureCursor);
    QVERIFY(!s.HighlightCursor);
    QCOMPARE(s.HighlightSetting, 35);
    QCOMPARE(s.CaptureMode, 0);
    QCOMPARE(QRect(s.CaptureLeft, s.CaptureTop, s.CaptureWidth, s.CaptureHeight), QRect(200, 100, 750, 423));
    QCOMPARE(QSize(s.OutputWidth, s.OutputHeight), QSize(746, 420));
    // The folder is escaped because its path may hold characters that mean something in a pattern.
    // The file name itself is eight letters or digits.
    const QRegularExpression name("^" + QRegularExpression::escape(r.appData.dataFolder()) + "/[a-zA-Z0-9]{8}\\.wmv$");
    QVERIFY2(name.match(s.OutputFile).hasMatch(), qPrintable(s.OutputFile));
    // The path is also kept in this field. The tests of Stop read it to know where to put the
    // video file.
    QCOMPARE(r.host.fields.TempVidFile_txt, s.OutputFile);
    QCOMPARE(r.host.fields.Text2, QString("R"));
    QCOMPARE(r.host.panels[1], QString("Recording ..."));
    QCOMPARE(r.host.windows.calls, (QStringList{"minimize 0", "topmost 1", "move 0"}));
    QVERIFY(r.session.clockRunning());

    // Options of the window: "1500" and "50", highlighting on.
    Rig other;
    // In order: frame rate, bit rate in thousands, cursor, highlighting. "1500" thus becomes
    // 1500000 bits per second.
    other.options = {"50", "1500", false, true};
    other.countdownToCapture();
    QCOMPARE(other.engine->starts.first().VideoBitRate, 1500000);
    QCOMPARE(other.engine->starts.first().FrameRate, 50.0f);
    QVERIFY(!other.engine->starts.first().CaptureCursor);
    QVERIFY(other.engine->starts.first().HighlightCursor);
}

void TestRecordingController::pausedTimeIsLeftOut()
{
    Rig r;
    r.countdownToCapture();
    r.seconds(60);
    QCOMPARE(r.host.state.ElapsedTime, QString("00:01:00"));
    r.session.PauseRec();
    QCOMPARE(r.host.fields.Text2, QString("P"));
    QCOMPARE(r.host.panels[1], QString("Paused ..."));
    QVERIFY(!r.session.clockRunning());
    // The clock moves on without a tick while paused. These 30 s may count only as paused time:
    // 110 s pass in all, and 60 + 20 = 80 s are shown as 00:01:20.
    r.clock = r.clock.addSecs(30);
    QCOMPARE(r.host.state.ElapsedTime, QString("00:01:00"));
    r.session.ResumeRec();
    QCOMPARE(r.host.panels[1], QString("Recording ..."));
    // The engine has no resume of its own: going on is a second StartCapture, and the same output
    // file tells it to continue that recording.
    QCOMPARE(r.engine->calls.filter("Capture"), (QStringList{"StartCapture", "PauseCapture", "StartCapture"}));
    QCOMPARE(r.engine->starts.at(1).OutputFile, r.engine->starts.at(0).OutputFile);
    r.seconds(20);
    QCOMPARE(r.host.state.ElapsedTime, QString("00:01:20"));
    QCOMPARE(r.host.panels[4], QString("00:01:20"));
    // In milliseconds, not seconds.
    QCOMPARE(r.fields.PausedTotal, 30000);
    // Pause took always-on-top away; Resume does not give it back.
    QCOMPARE(r.host.windows.calls.filter("topmost"), (QStringList{"topmost 1", "topmost 0"}));
}

// Pauses that begin and end off the whole second: counted in whole seconds
// each would add its rounding, and the clock, and with it the slide times,
// would run ahead of the video.
void TestRecordingController::pausesOffTheSecondDoNotAddUp()
{
    Rig r;
    // Starts at 0.9 s past the second, so each pause runs from .0 to .9 of one second. Cut to
    // whole seconds each would count as 0, and after five rounds the clock would show 5 s where
    // 0.5 s were recorded.
    r.clock = r.clock.addMSecs(900);
    r.countdownToCapture();
    for (int i = 0; i < 5; ++i) {
        r.clock = r.clock.addMSecs(100); // recorded
        r.session.PauseRec();
        r.clock = r.clock.addMSecs(900);
        r.session.ResumeRec();
    }
    r.seconds(0);
    QCOMPARE(r.host.state.ElapsedTime, QString("00:00:00")); // half a second recorded
    // 0.5 s and 0.6 s make 1.1 s recorded, shown as one second.
    r.clock = r.clock.addMSecs(600);
    r.seconds(0);
    QCOMPARE(r.host.state.ElapsedTime, QString("00:00:01"));
}

void TestRecordingController::secondRecordingStartsAtZero()
{
    Rig r;
    r.countdownToCapture();
    r.seconds(10);
    r.session.PauseRec();
    r.clock = r.clock.addSecs(5);
    r.session.ResumeRec();
    // The answer must be there before Stop, which asks for the file to save to.
    r.host.dialogs.answerFile(r.appData.path() + "/one.asf");
    QFile video(r.host.fields.TempVidFile_txt);
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write("video");
    video.close();
    r.controller.toolbar_stop();
    QCOMPARE(r.host.state.RecordState, QString("stop"));

    r.host.state.RecordState = "stop";
    r.countdownToCapture();
    // The first recording left 5000 here; carried over, it would be taken off the second one's
    // time.
    QCOMPARE(r.fields.PausedTotal, 0);
    r.seconds(0);
    QCOMPARE(r.host.state.ElapsedTime, QString("00:00:00"));
    QCOMPARE(r.host.fields.Text2, QString("R"));
    // The first start, its resume and the second recording, all on one engine. Index 2 is
    // therefore the second recording, which must not write over the first one's file.
    QCOMPARE(r.engine->starts.size(), 3);
    QVERIFY(r.engine->starts.at(2).OutputFile != r.engine->starts.at(0).OutputFile);
    // Each recording takes the Move item away at its start and gives it back at its end.
    QCOMPARE(r.host.windows.calls.filter("move"), (QStringList{"move 0", "move 1", "move 0"}));
}

void TestRecordingController::clockText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("1:02:03") << qint64(3723) << "01:02:03";
    // 86461 s less a day of 86400 s leaves 61 s, so the hours start again at 00 and no days are
    // shown.
    QTest::newRow("a day wraps") << qint64(24 * 3600 + 61) << "00:01:01";
    QTest::newRow("23:59:59") << qint64(86399) << "23:59:59";
}

void TestRecordingController::clockText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(RecordingSession::clockText(seconds), text);
}

void TestRecordingController::stopWritesFilesAndPackages()
{
    Rig r;
    r.countdownToCapture();
    // Drops the events of the countdown, so that only what Stop causes is compared below.
    r.host.events.clear();
    QFile video(r.host.fields.TempVidFile_txt);
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write("video");
    video.close();
    r.host.dialogs.answerFile(r.appData.path() + "/talk.asf");
    r.controller.toolbar_stop();

    QFile version(r.appData.dataFolder() + "/version.txt");
    QVERIFY(version.open(QIODevice::ReadOnly));
    QCOMPARE(version.readAll(), QByteArray("Version 3.13.0\r\n"));
    QCOMPARE(r.host.events, QStringList{"XMLSlideFinish"});
    QCOMPARE(r.engine->calls.filter("Capture").last(), QString("StopCapture"));
    QCOMPARE(r.host.state.RecordState, QString("stop"));
    QCOMPARE(r.host.panels[1], QString("Ready..."));
    QVERIFY(!r.host.pictureShown);
    QVERIFY(r.host.changeBackgroundShown);
    QCOMPARE(r.host.fields.asf_name_lb, r.appData.path() + "/talk.asf");
    QVERIFY(QFile::exists(r.appData.path() + "/talk.asf"));
    // Only the last three calls belong to Stop; those before them came from the start. They undo
    // it: no longer on top, Move given back, window restored.
    QCOMPARE(r.host.windows.calls.mid(r.host.windows.calls.size() - 3),
             (QStringList{"topmost 0", "move 1", "minimize 1"}));
}

void TestRecordingController::stopRunsOnce()
{
    Rig r;
    r.countdownToCapture();
    QFile video(r.host.fields.TempVidFile_txt);
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write("video");
    video.close();
    r.host.dialogs.answerFile(r.appData.path() + "/talk.asf");
    int nested = 0;
    // Runs whenever the host lets pending events through. The counter lets only the first such
    // moment click Stop again; otherwise the nested Stop could call itself without end.
    r.host.onYield = [&] {
        if (nested++ == 0)
            r.controller.toolbar_stop(); // a second click while the first Stop paints
    };
    r.controller.toolbar_stop();
    QCOMPARE(r.engine->calls.filter("StopCapture").size(), 1);
    // The second click must not ask for a file name either: one answer was scripted, for one
    // dialog.
    QCOMPARE(r.host.dialogs.fileRequests.size(), 1);
}

void TestRecordingController::stopSurvivesUnwritableVersionFile()
{
    Rig r;
    r.countdownToCapture();
    QDir().mkpath(r.appData.dataFolder() + "/version.txt"); // a folder where the file goes
    QFile video(r.host.fields.TempVidFile_txt);
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write("video");
    video.close();
    r.host.dialogs.answerFile(r.appData.path() + "/talk.asf");
    r.controller.toolbar_stop();
    QCOMPARE(r.engine->calls.filter("StopCapture").size(), 1);
    QCOMPARE(r.host.state.RecordState, QString("stop"));
    // The saved .asf is a zip archive, and -Z1 lists the names in it, one to a line. The package
    // holds the slide times and the video, and merely lacks the version file.
    const QString listing = TestSupport::runCommand("unzip", {"-Z1", r.appData.path() + "/talk.asf"});
    QVERIFY(listing.contains("slidetime.xml"));
    QVERIFY(listing.contains(".wmv"));
    QVERIFY(!listing.contains("version.txt"));
}

void TestRecordingController::stopOnlyWhileRecording()
{
    Rig r;
    r.countdownToCapture();
    // Set by hand, without pausing the session. Stop looks at this state, and for anything but a
    // running recording it neither ends the capture nor asks for a file.
    r.host.state.RecordState = "pause";
    r.controller.toolbar_stop();
    QCOMPARE(r.engine->calls.filter("StopCapture").size(), 0);
    QVERIFY(r.host.dialogs.fileRequests.isEmpty());
}

// No engine at all (its module could not be loaded): the options window and
// the countdown go as usual, and the start tells why instead of failing.
void TestRecordingController::engineThatCannotBeMadeIsSaid()
{
    Rig r;
    r.engineLoads = false;
    // The fields still return an engine that can be called when the factory gives none: it knows
    // no codecs, and callers need no null check.
    QCOMPARE(r.fields.CaptureEngine().VideoCodecCount(), 0);
    r.countdownToCapture();
    QCOMPARE(r.host.state.RecordState, QString("stop"));
    QCOMPARE(r.texts(), QStringList{"The recording could not start.\r\rThe screen capture component could not be loaded."});
    QVERIFY(!r.session.clockRunning());
    QCOMPARE(r.host.panels[1], QString("Ready..."));
    // Stopping what never started must do no harm and leave no error behind.
    r.fields.CaptureEngine().StopCapture();
    QCOMPARE(r.fields.CaptureEngine().lastError(), QString());
}

void TestRecordingController::captureThatDoesNotStartIsSaid()
{
    Rig r;
    r.controller.GoRecord();
    for (int tick = 0; tick < 4; ++tick)
        r.controller.countDown_tmr2_Timer();
    // Asking for it runs the factory, which sets r.engine; without this the next line would go
    // through a null pointer.
    r.fields.CaptureEngine(); // the engine exists before the last tick
    r.engine->error = "The X display stopped answering.";
    r.controller.countDown_tmr2_Timer();
    QCOMPARE(r.host.state.RecordState, QString("stop"));
    QCOMPARE(r.texts(), QStringList{"The recording could not start.\r\rThe X display stopped answering."});
    QCOMPARE(r.host.boxes.shown.first().title, QString("Vantorel"));
    QVERIFY(!r.host.pictureShown);
    QVERIFY(r.host.changeBackgroundShown);
    QVERIFY(!r.session.clockRunning());
    QCOMPARE(r.host.panels[1], QString("Ready..."));
    // The start has already changed the window when the engine fails, so the last three calls take
    // back the first three.
    QCOMPARE(r.host.windows.calls, (QStringList{"minimize 0", "topmost 1", "move 0", "topmost 0", "move 1", "minimize 1"}));

    // The next Record starts a recording as usual.
    r.engine->error.clear();
    // Uses the same engine, now without its error, and counts down from the beginning again.
    r.countdownToCapture();
    QCOMPARE(r.host.state.RecordState, QString("record"));
}

// The include below is needed because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_MAIN(TestRecordingController)
#include "tst_recording_controller.moc"
