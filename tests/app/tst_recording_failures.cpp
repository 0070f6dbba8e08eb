// Recordings with the real capture engine that fail on their own, through the
// program's windows.
//
// A data folder on a small disk (a 1.5 MB tmpfs as APPDATA) that the video
// fills: the presenter is told within two seconds of the disk filling, the
// clock stops, and the save dialog's ".wmv" choice keeps the video up to the
// fill. Needs root (for the mount), the X display and the sound server the
// test script starts.
//
// A Resume that fails (the capture area outside the screen, as a stage moved
// off it leaves) keeps the recording paused; Stop then still saves the
// package, with the video up to the pause.
//
// A sound server of the test's own, playing a tone, killed mid-recording: the
// recording goes on, the presenter is told once, and the video has its
// picture to the Stop, the tone up to the kill and silence after it.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "audio/MixerTables.h"
#include "audio/PrivatePulseServer.h"
#include "core/ProgramState.h"
#include "platform/widgets/StatusBar.h"
#include "platform/fakes/sound/FakeMixer.h"
#include "platform/fakes/sound/FakeWaveIn.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/MediaProbe.h"
#include "recording/RecordingController.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

#include <sys/mount.h>

namespace {

// Fake sound parts, for the tests that look at the picture alone.
struct FakeSound {
    FakeMixer mixer;
    FakeWaveIn waveIn;

    RecorderApp::Components parts()
    {
        RecorderApp::Components c;
        c.mixer = &mixer;
        c.waveIn = &waveIn;
        return c;
    }
};

} // namespace

class TestRecordingFailures : public QObject {
    Q_OBJECT
private slots:
    void videoFillsTheDataFolder();
    void stopAfterAFailedResumeSaves();
    void soundServerKilledWhileRecording();
    void soundServerStoppedAtTheStart_data();
    void soundServerStoppedAtTheStart();
};

void TestRecordingFailures::videoFillsTheDataFolder()
{
    TestSupport::ScopedAppData appData;
    const QByteArray where = QFile::encodeName(appData.path());
    QVERIFY2(::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1500k") == 0, "mounting the small disk needs root");
    const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
    QTemporaryDir elsewhere;

    FakeSound sound;
    sound.mixer.devices << MixerTables::headset();
    EngineProgram p(sound.parts(), appData);
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));

    p.w().main_TB_ButtonClick(QStringLiteral("record")); // the fake microphone's low level: No
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QElapsedTimer recording;
    recording.start();

    // When the disk filled, as the recording's time.
    qint64 filledAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (filledAt < 0 && QStorageInfo(appData.path()).bytesAvailable() < 8 * 1024)
            filledAt = recording.elapsed();
    });
    watch.start(20);
    qint64 toldAt = -1;
    QString panelAtMessage;
    bool clockAtMessage = true;
    p.messages.onShow = [&](const MessageRequest &m) {
        if (toldAt < 0 && m.text.startsWith(QStringLiteral("The recording stopped: "))) {
            toldAt = recording.elapsed();
            panelAtMessage = p.w().StatusBar1->Panel(4);
            clockAtMessage = p.app->optionsWindow().Timer2->isActive();
        }
    };
    const QString bare = QDir(elsewhere.path()).filePath(QStringLiteral("kept.wmv"));
    p.dialogs.answerFile(bare, 1);
    QTRY_VERIFY_WITH_TIMEOUT(filledAt >= 0, 150000);
    QTRY_VERIFY2_WITH_TIMEOUT(toldAt >= 0, qPrintable(QStringLiteral("filled at %1 ms, nothing told").arg(filledAt)),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Stop), 10000);
    watch.stop();

    QVERIFY(filledAt >= 0);
    QVERIFY2(toldAt - filledAt <= 2000, qPrintable(QStringLiteral("filled at %1 ms, told at %2 ms").arg(filledAt).arg(toldAt)));
    QVERIFY(!clockAtMessage);
    QCOMPARE(p.w().StatusBar1->Panel(4), panelAtMessage);
    const MessageRequest *told = nullptr;
    for (const MessageRequest &m : p.messages.shown)
        if (m.text.startsWith(QStringLiteral("The recording stopped: ")))
            told = &m;
    QVERIFY(told);
    QCOMPARE(told->icon, MsgIcon::Exclamation);
    QCOMPARE(told->title, QStringLiteral("Vantorel"));

    // The package had no room; the bare video was saved elsewhere and plays
    // up to the fill.
    QVERIFY(QFile::exists(bare));
    const ProbedFile video = probeFile(bare);
    QVERIFY(video.opened);
    QVERIFY(video.video());
    QVERIFY2(qAbs(video.durationSeconds - filledAt / 1000.0) <= 1.0,
             qPrintable(QStringLiteral("%1 s of video, filled at %2 ms").arg(video.durationSeconds).arg(filledAt)));
}

void TestRecordingFailures::stopAfterAFailedResumeSaves()
{
    TestSupport::ScopedAppData appData;
    QTemporaryDir elsewhere;
    FakeSound sound;
    sound.mixer.devices << MixerTables::headset();
    EngineProgram p(sound.parts(), appData);
    Quillmar_frm &w = p.w();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    p.messages.answers << MsgResult::No; // the fake microphone's low level: record anyway
    w.main_TB_ButtonClick(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QElapsedTimer recording;
    recording.start();
    QTest::qWait(2500);
    w.main_TB_ButtonClick(QStringLiteral("pause"));
    const qint64 pausedAt = recording.elapsed();
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Pause));

    ScreenCapture &engine = p.app->optionsWindow().CaptureEngine();
    engine.CaptureLeft = 100000;
    p.messages.shown.clear();
    w.main_TB_ButtonClick(QStringLiteral("resume"));
    QCOMPARE(p.messages.shown.size(), 1);
    QVERIFY2(p.messages.shown[0].text.contains(QStringLiteral("outside the screen")),
             qPrintable(p.messages.shown[0].text));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Pause));
    QCOMPARE(w.StatusBar1->Panel(1), QStringLiteral("Paused ..."));
    QTest::qWait(1500); // paused: not in the video

    const QString package = QDir(elsewhere.path()).filePath(QStringLiteral("talk.asf"));
    p.dialogs.answerFile(package, 0);
    w.main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));
    QCOMPARE(w.StatusBar1->Panel(1), QStringLiteral("Ready..."));
    QCOMPARE(p.messages.shown.last().text,
             QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    QVERIFY(QFile::exists(appData.dataFolder() + QStringLiteral("/version.txt")));
    QVERIFY(QFile::exists(appData.dataFolder() + QStringLiteral("/slidetime.xml")));

    // The package's video lasts up to the pause.
    const QString video = QFileInfo(w.TempVidFile_txt).fileName();
    const QStringList entries =
        TestSupport::runCommand(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package}).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(entries.contains(video), qPrintable(entries.join(u' ')));
    QCOMPARE(QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), package, video,
                                                          QStringLiteral("-d"), elsewhere.path()}),
             0);
    const ProbedFile f = probeFile(QDir(elsewhere.path()).filePath(video));
    QVERIFY(f.opened && f.video());
    QVERIFY2(qAbs(f.durationSeconds - pausedAt / 1000.0) <= 0.5,
             qPrintable(QStringLiteral("%1 s of video, paused at %2 ms").arg(f.durationSeconds).arg(pausedAt)));
}

void TestRecordingFailures::soundServerKilledWhileRecording()
{
    TestSupport::ScopedAppData appData;
    QTemporaryDir elsewhere;
    // The program's own connection and the engine's both find the server as
    // the program does, through PULSE_SERVER; the shared server is untouched.
    PrivatePulseServer server({QStringLiteral("module-sine-source source_name=tone frequency=440"), NullSink});
    QVERIFY(server.ready());
    QVERIFY(server.pactl({QStringLiteral("set-default-source"), QStringLiteral("tone")}));
    const SoundServerChoice choice(server.address());

    RealSound sound;
    EngineProgram p(sound.parts(), appData);
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));

    p.messages.answers << MsgResult::No; // should the level check ask, record anyway
    p.w().main_TB_ButtonClick(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QElapsedTimer recording;
    recording.start();
    p.messages.answers.clear();
    const qsizetype before = p.messages.shown.size();

    // The window's event loop is watched for stalls from the kill on.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    qint64 toldAt = -1;
    bool clockAtMessage = false;
    QString panelAtMessage;
    p.messages.onShow = [&](const MessageRequest &m) {
        if (toldAt < 0 && m.text.startsWith(RecordingController::soundMissing({}))) {
            toldAt = recording.elapsed();
            clockAtMessage = p.app->optionsWindow().Timer2->isActive();
            panelAtMessage = p.w().StatusBar1->Panel(4);
        }
    };

    // Answered already, so that a recording that wrongly stops is saved and
    // shows here, not in a save dialog asked again and again.
    const QString bare = QDir(elsewhere.path()).filePath(QStringLiteral("talk.wmv"));
    p.dialogs.answerFile(bare, 1);
    QTest::qWait(3000);
    QVERIFY(server.pid() > 0);
    QVERIFY(::kill(pid_t(server.pid()), SIGKILL) == 0);
    const qint64 killedAt = recording.elapsed();
    sinceTick.start();
    watch.start(5);
    const auto texts = [&] {
        QStringList t;
        for (qsizetype i = before; i < p.messages.shown.size(); ++i)
            t << p.messages.shown[i].text;
        return t;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(toldAt >= 0, qPrintable(texts().join(QStringLiteral(" | "))), 3000);
    QTest::qWait(int(6000 - recording.elapsed()));
    watch.stop();
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Record));
    QCOMPARE(p.w().StatusBar1->Panel(1), QStringLiteral("Recording ..."));
    const QString clockBeforeStop = p.w().StatusBar1->Panel(4);

    const qint64 stoppedAt = recording.elapsed();
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));

    // One message while recording, of the missing sound, and nothing of the
    // recording stopping at any time.
    const QStringList told = texts();
    QList<MessageRequest> lost;
    QStringList stopped;
    for (qsizetype i = before; i < p.messages.shown.size(); ++i) {
        if (p.messages.shown[i].text.startsWith(RecordingController::soundMissing({})))
            lost << p.messages.shown[i];
        if (p.messages.shown[i].text.startsWith(RecordingController::recordingStopped({})))
            stopped << p.messages.shown[i].text;
    }
    QVERIFY2(lost.size() == 1, qPrintable(told.join(QStringLiteral(" | "))));
    QCOMPARE(lost[0].icon, MsgIcon::Exclamation);
    QCOMPARE(lost[0].title, QStringLiteral("Vantorel"));
    QVERIFY2(stopped.isEmpty(), qPrintable(told.join(QStringLiteral(" | "))));
    QCOMPARE(told.last(), QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    QVERIFY2(toldAt - killedAt <= 2000, qPrintable(QStringLiteral("killed at %1 ms, told at %2 ms").arg(killedAt).arg(toldAt)));
    // The clock runs on past the message.
    QVERIFY(clockAtMessage);
    QVERIFY2(clockBeforeStop > panelAtMessage, qPrintable(panelAtMessage + QStringLiteral(" -> ") + clockBeforeStop));
    QVERIFY2(longestStall < 500, qPrintable(QStringLiteral("the window stood still %1 ms").arg(longestStall)));

    // Picture to the Stop; the tone up to the kill, silence after it.
    QVERIFY(QFile::exists(bare));
    const ProbedFile video = probeFile(bare);
    QVERIFY(video.opened);
    QVERIFY(video.video() && video.audio());
    QVERIFY2(qAbs(video.video()->lastSeconds - stoppedAt / 1000.0) <= 1.0,
             qPrintable(QStringLiteral("picture to %1 s, stopped at %2 ms").arg(video.video()->lastSeconds).arg(stoppedAt)));
    const std::vector<double> levels = soundLevels(bare, 0.5);
    const QString heard = QStringLiteral("killed at %1 ms, half seconds: %2").arg(killedAt).arg(levelsText(levels));
    QVERIFY2(levels.size() >= size_t(stoppedAt / 500) - 2, qPrintable(heard));
    for (size_t i = 0; (i + 1) * 500 + 500 <= size_t(killedAt); ++i)
        QVERIFY2(levels[i] > 0.05, qPrintable(heard));
    for (size_t i = size_t(killedAt) / 500 + 2; i < levels.size(); ++i)
        QVERIFY2(levels[i] < 0.001, qPrintable(heard));
}

void TestRecordingFailures::soundServerStoppedAtTheStart_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("server answering") << false;
    QTest::newRow("server stopped (SIGSTOP)") << true;
}

// A sound server that takes connections and never answers (SIGSTOP) before
// Record: Record asks whether to record without sound, the countdown keeps
// its five seconds, the capture starts at its end without the window
// standing still, and the presenter is told once that the recording has no
// sound. With the server answering, the same start has its sound and says
// nothing.
void TestRecordingFailures::soundServerStoppedAtTheStart()
{
    QFETCH(bool, stopped);
    TestSupport::ScopedAppData appData;
    QTemporaryDir elsewhere;
    PrivatePulseServer server({NullSource, NullSink});
    QVERIFY(server.ready());
    const SoundServerChoice choice(server.address());

    RealSound sound;
    EngineProgram p(sound.parts(), appData);
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    QTest::qWait(1500); // the stage's panels start up
    QVERIFY(server.pactl({QStringLiteral("set-source-volume"), QStringLiteral("test_microphone"), QStringLiteral("100%")}));
    // The level check reads the microphone window, which asks the server now.
    QCOMPARE(p.app->micLevelCaption(), QStringLiteral("100%"));
    if (stopped)
        QVERIFY(::kill(pid_t(server.pid()), SIGSTOP) == 0);
    const auto resume = qScopeGuard([&] { ::kill(pid_t(server.pid()), SIGCONT); });

    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QElapsedTimer fromRecord;
    QObject::connect(&watch, &QTimer::timeout, [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    p.messages.answers << (stopped ? MsgResult::Yes : MsgResult::No); // record, without sound if need be
    fromRecord.start();
    p.w().main_TB_ButtonClick(QStringLiteral("record"));
    // Watched from the countdown's first picture on.
    sinceTick.start();
    watch.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 12000);
    const qint64 startedAt = fromRecord.elapsed();
    p.messages.answers.clear();
    const QString bare = QDir(elsewhere.path()).filePath(QStringLiteral("talk.wmv"));
    p.dialogs.answerFile(bare, 1);
    QTest::qWait(1500);
    watch.stop();
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));

    QStringList told, missing;
    for (const MessageRequest &m : p.messages.shown) {
        told << m.text;
        if (m.text.startsWith(RecordingController::soundMissing({})))
            missing << m.text;
    }
    QVERIFY2(qAbs(startedAt - 5000) <= 300, qPrintable(QStringLiteral("the capture started at %1 ms").arg(startedAt)));
    QVERIFY2(longestStall < 200, qPrintable(QStringLiteral("the window stood still %1 ms").arg(longestStall)));
    if (stopped) {
        QCOMPARE(told.first(), QStringLiteral("The sound server does not answer. Record without sound?"));
        QVERIFY2(missing.size() == 1, qPrintable(told.join(QStringLiteral(" | "))));
        QCOMPARE(missing[0], RecordingController::soundMissing(
                                 QStringLiteral("The sound server does not answer: the recording has no sound.")));
    } else {
        QVERIFY2(missing.isEmpty(), qPrintable(told.join(QStringLiteral(" | "))));
    }
    QCOMPARE(told.last(), QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    const ProbedFile video = probeFile(bare);
    QVERIFY(video.opened);
    QVERIFY(video.video());
    QCOMPARE(video.audio() != nullptr, !stopped);
    QVERIFY2(video.video()->lastSeconds >= 1.0, qPrintable(QString::number(video.video()->lastSeconds)));
}

QTEST_MAIN(TestRecordingFailures)
#include "tst_recording_failures.moc"
