// A recording with the real capture engine whose data folder is a small disk
// (a 1.5 MB tmpfs as APPDATA) that the video fills: the presenter is told
// within two seconds of the disk filling, the clock stops, and the save
// dialog's ".wmv" choice keeps the video up to the fill. Needs root (for the
// mount), the X display and the sound server the test script starts.
#include "Quillmar_frm.h"
#include "RecorderApp.h"
#include "core/ProgramState.h"
#include "platform/StatusBar.h"
#include "platform/WindowSystem.h"
#include "platform/fakes/FakeMixer.h"
#include "platform/fakes/FakeWaveIn.h"
#include "platform/fakes/RecordingShell.h"
#include "platform/fakes/ScriptedDialogs.h"
#include "platform/fakes/ScriptedMessageBoxes.h"
#include "recording/MediaProbe.h"
#include "recording/RecordingController.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/mount.h>

namespace {

class NoWindowSystem : public WindowSystem {
public:
    void setTopMost(QWidget *, bool) override {}
    void setMinimizeButton(QWidget *, bool) override {}
    void setMoveAllowed(QWidget *, bool) override {}
};

class WatchedBoxes : public ScriptedMessageBoxes {
public:
    std::function<void(const MessageRequest &)> onShow;
    MsgResult show(QWidget *parent, const MessageRequest &request) override
    {
        if (onShow)
            onShow(request);
        return ScriptedMessageBoxes::show(parent, request);
    }
};

} // namespace

class TestRecordingFullDisk : public QObject {
    Q_OBJECT
private slots:
    void videoFillsTheDataFolder();
};

void TestRecordingFullDisk::videoFillsTheDataFolder()
{
    TestSupport::ScopedAppData appData;
    const QByteArray where = QFile::encodeName(appData.path());
    QVERIFY2(::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1500k") == 0, "mounting the small disk needs root");
    const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
    QTemporaryDir elsewhere;

    WatchedBoxes messages;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    NoWindowSystem windows;
    FakeMixer mixer;
    FakeWaveIn waveIn;
    RecorderApp::Components c;
    c.platform = PlatformServices{&messages, &dialogs, &shell, &windows};
    c.mixer = &mixer;
    c.waveIn = &waveIn;
    c.captureFactory = [] { return createFfmpegScreenCapture(); };
    RecorderApp app(std::move(c));
    app.window().endProgram = [] {};
    app.window().ppt_txt = QStringLiteral("ppt");
    app.state().SlideCount = QStringLiteral("3");
    QDir().mkpath(appData.dataFolder());
    app.window().Show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.window()));

    app.window().main_TB_ButtonClick(QStringLiteral("record")); // the fake microphone's low level: No
    QTRY_COMPARE_WITH_TIMEOUT(app.state().RecordState, QString(RecordStates::Record), 10000);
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
    messages.onShow = [&](const MessageRequest &m) {
        if (toldAt < 0 && m.text.startsWith(QStringLiteral("The recording stopped: "))) {
            toldAt = recording.elapsed();
            panelAtMessage = app.window().StatusBar1->Panel(4);
            clockAtMessage = app.optionsWindow().Timer2->isActive();
        }
    };
    const QString bare = QDir(elsewhere.path()).filePath(QStringLiteral("kept.wmv"));
    dialogs.answerFile(bare, 1);
    QTRY_VERIFY_WITH_TIMEOUT(filledAt >= 0, 150000);
    QTRY_VERIFY2_WITH_TIMEOUT(toldAt >= 0, qPrintable(QStringLiteral("filled at %1 ms, nothing told").arg(filledAt)),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(app.state().RecordState, QString(RecordStates::Stop), 10000);
    watch.stop();

    QVERIFY(filledAt >= 0);
    QVERIFY2(toldAt - filledAt <= 2000, qPrintable(QStringLiteral("filled at %1 ms, told at %2 ms").arg(filledAt).arg(toldAt)));
    QVERIFY(!clockAtMessage);
    QCOMPARE(app.window().StatusBar1->Panel(4), panelAtMessage);
    const MessageRequest *told = nullptr;
    for (const MessageRequest &m : messages.shown)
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

QTEST_MAIN(TestRecordingFullDisk)
#include "tst_recording_full_disk.moc"
