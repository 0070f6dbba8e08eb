// The recording road as the presenter meets it, through the real windows
// (main toolbar, options window, session, save dialog) with a fake capture
// engine: the clock and the times it gives the slide log, the countdown
// with the real sound server, a capture that fails or loses its sound
// mid-recording, and a data folder whose disk is full at packaging.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "audio/MixerTables.h"
#include "audio/PrivatePulseServer.h"
#include "core/ProgramState.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/sound/Beep.h"
#include "platform/sound/PulseConnection.h"
#include "platform/sound/PulseMixer.h"
#include "platform/sound/PulseWaveIn.h"
#include "platform/widgets/StatusBar.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/x11/FakeHotKey.h"
#include "platform/fakes/sound/FakeMixer.h"
#include "platform/fakes/capture/FakeScreenCapture.h"
#include "platform/fakes/sound/FakeWaveIn.h"
#include "platform/fakes/widgets/RecordingShell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/FullScreen_frm.h"
#include "recording/ScreenRecordingMode.h"
#include "recording/Packager.h"
#include "recording/RecordingController.h"
#include "recording/RecordingSession.h"
#include "recording/preview_frm.h"
#include "platform/widgets/CommonDialog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>

namespace {

using TestSupport::runFor;
using TestSupport::whenShown;

// A fake engine that writes a video of `videoBytes` at each new recording and
// notes when it started.
class VideoWritingCapture : public FakeScreenCapture {
public:
    qint64 videoBytes = 4096;
    QElapsedTimer sinceStart;
    bool writeFailed = false;

    bool recording = false;

    void StartCapture() override
    {
        FakeScreenCapture::StartCapture();
        sinceStart.start();
        if (recording || !error.isEmpty())
            return;
        recording = true;
        QFile f(OutputFile);
        QByteArray bytes(int(videoBytes), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) >> 3); // does not compress away
        writeFailed = !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size();
    }
    void StopCapture() override
    {
        FakeScreenCapture::StopCapture();
        recording = false;
    }
};

// Dialogs that let the test look at the window while one is up, as
// WatchedBoxes do for the message boxes.
class WatchedDialogs : public ScriptedDialogs {
public:
    std::function<void()> onAsk;
    FileDialogAnswer askFile(QWidget *parent, const FileDialogRequest &request) override
    {
        if (onAsk)
            onAsk();
        return ScriptedDialogs::askFile(parent, request);
    }
};

// The program with a fake engine; the microphone and beeper are fakes, or
// those of a sound server given.
struct Program {
    TestSupport::ScopedAppData appData;
    WatchedBoxes messages;
    WatchedDialogs dialogs;
    RecordingShell shell;
    NoWindowSystem windows;
    FakeMixer fakeMixer;
    FakeWaveIn fakeWaveIn;
    FakeHotKeySystem hotKeys;
    std::unique_ptr<PulseConnection> pulse;
    std::unique_ptr<PulseMixer> pulseMixer;
    std::unique_ptr<PulseWaveIn> pulseWaveIn;
    std::unique_ptr<PulseBeeper> beeper;
    VideoWritingCapture *engine = nullptr;
    std::unique_ptr<RecorderApp> app;

    // `fileDialogs`: the file dialogs to show, the scripted ones when none.
    explicit Program(const QByteArray &soundServer = {}, const QString &appDataFolder = {},
                     DialogBackend *fileDialogs = nullptr)
    {
        if (!appDataFolder.isEmpty())
            qputenv("APPDATA", appDataFolder.toLocal8Bit());
        RecorderApp::Components c;
        c.platform = PlatformServices{&messages, fileDialogs ? fileDialogs : &dialogs, &shell, &windows};
        fakeMixer.devices << MixerTables::headset(); // its level is low: the question is asked
        c.mixer = &fakeMixer;
        c.waveIn = &fakeWaveIn;
        c.hotKeys = &hotKeys;
        if (!soundServer.isEmpty()) {
            pulse = std::make_unique<PulseConnection>(soundServer); // waits as long as main()'s
            pulseMixer = std::make_unique<PulseMixer>(*pulse);
            pulseWaveIn = std::make_unique<PulseWaveIn>(*pulse);
            beeper = std::make_unique<PulseBeeper>(*pulse);
            c.mixer = pulseMixer.get();
            c.waveIn = pulseWaveIn.get();
            c.beeper = beeper.get();
            c.sourceNameOfDevice = [this](int device) {
                return QString::fromUtf8(pulseMixer->countedSourceName(device));
            };
        }
        c.captureFactory = [this] {
            auto e = std::make_unique<VideoWritingCapture>();
            engine = e.get();
            return std::unique_ptr<ScreenCapture>(std::move(e));
        };
        app = std::make_unique<RecorderApp>(std::move(c));
        app->window().endProgram = [] {};
        QDir().mkpath(data());
        // A deck of five slides, as the import leaves it.
        app->window().ppt_txt = QStringLiteral("ppt");
        app->state().SlideCount = QStringLiteral("5");
    }
    Quillmar_frm &w() { return app->window(); }
    ProgramState &state() { return app->state(); }
    QString data() const { return QString::fromLocal8Bit(qgetenv("APPDATA")) + QStringLiteral("/Vantorel"); }
    QString panel4() { return w().StatusBar1->Panel(4); }
    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest &m : messages.shown)
            t << m.text;
        return t;
    }

    // Record through the toolbar and wait for the capture.
    void record()
    {
        w().main_TB_ButtonClick(QStringLiteral("record"));
        QTRY_COMPARE_WITH_TIMEOUT(state().RecordState, QString(RecordStates::Record), 8000);
        messages.shown.clear(); // the fake microphone's low level, answered No
    }
    void turnPage(const char *key = "next") { w().navigation_TB->click(QString::fromLatin1(key)); }
};

// The seconds of each page turn in the slide log.
QList<int> loggedSeconds(const QString &entries)
{
    QList<int> out;
    static const QRegularExpression re(QStringLiteral("<seconds>(\\d+)</seconds>"));
    for (auto it = re.globalMatch(entries); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

// A small disk mounted over a folder for the test's life (needs root, as CI runs).
class SmallDisk {
public:
    SmallDisk(const QString &where, const QString &size) : m_where(where)
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0,
                            ("size=" + size.toLatin1()).constData())
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_where).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_where;
    bool m_mounted = false;
};

} // namespace

class TestRecordingRoad : public QObject {
    Q_OBJECT
private slots:
    void clockStopsAtStopAndKeepsItsTime();
    void optionsCancelledDuringTheCountdown();
    void secondRecordingCountsFromZero();
    void countdownTakesFiveSeconds_data();
    void countdownTakesFiveSeconds();
    void resumeThatFailsIsTold();
    void failureMidRecordingIsToldAndSaved_data();
    void failureMidRecordingIsToldAndSaved();
    void soundLostIsToldOnce();
    void fullDataFolderSavesTheBareVideo();
    void shortNameAsksAgain();
    void unusableBitRateIsHeld();
    void hiddenCodecListTakesNoFocus();
    void overwriteQuestionNamesTheFileWritten_data();
    void overwriteQuestionNamesTheFileWritten();
    void frameRateOutsideTheWindowsRange_data();
    void frameRateOutsideTheWindowsRange();
};

// Panel 4 shows the recording's length at Stop and keeps it through the save
// dialog and "Congratulations!".
void TestRecordingRoad::clockStopsAtStopAndKeepsItsTime()
{
    Program p;
    p.w().Show();
    p.record();
    runFor(2200);
    const QString atStop = p.panel4();
    QVERIFY2(atStop >= QStringLiteral("00:00:02"), qPrintable(atStop));

    QString atDialog, atCongratulations;
    p.dialogs.onAsk = [&] {
        runFor(1500); // the presenter takes their time to name the file
        atDialog = p.panel4();
    };
    p.messages.onShow = [&](const MessageRequest &m) {
        if (m.text.startsWith(QStringLiteral("Congratulations!"))) {
            runFor(1500);
            atCongratulations = p.panel4();
        }
    };
    p.dialogs.answerFile(QDir(p.appData.path()).filePath(QStringLiteral("talk.asf")), 0);
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.state().RecordState, QString(RecordStates::Stop));
    QCOMPARE(atDialog, atStop);
    QCOMPARE(atCongratulations, atStop);
    runFor(1200);
    QCOMPARE(p.panel4(), atStop);
    QCOMPARE(p.state().ElapsedTime, atStop);
    QVERIFY(!p.app->optionsWindow().Timer2->isActive());
}

// Cancel unloads the options window; the clock is not the window's, so page
// turns after it are logged at their own times.
void TestRecordingRoad::optionsCancelledDuringTheCountdown()
{
    Program p;
    p.w().Show();
    p.w().main_TB_ButtonClick(QStringLiteral("record"));
    QCOMPARE(p.state().RecordState, QString(RecordStates::Stop)); // counting down
    bool cancelled = false;
    QTimer::singleShot(300, [&] {
        // Open until the capture has started, then Cancel.
        QTRY_COMPARE_WITH_TIMEOUT(p.state().RecordState, QString(RecordStates::Record), 8000);
        CaptureOptions_frm &options = p.app->optionsWindow();
        QVERIFY(options.isVisible());
        options.Command2->click();
        cancelled = true;
    });
    p.w().main_TB_ButtonClick(QStringLiteral("options"));
    QVERIFY(cancelled);
    QTest::qWait(50); // the unload runs
    runFor(1000);
    p.turnPage();
    runFor(3000);
    p.turnPage();
    const QList<int> seconds = loggedSeconds(p.state().SlideTimeEntries);
    QCOMPARE(seconds.size(), 2);
    // Whole seconds, read at the clock's last tick: 3, give or take the rounding.
    QVERIFY2(qAbs(seconds[1] - seconds[0] - 3) <= 1, qPrintable(p.state().SlideTimeEntries));
    QVERIFY(p.app->optionsWindow().Timer2->isActive()); // the next reference sees the same clock
}

// A page turn right at the start of a second recording is logged at its
// start, not at the last time of the first.
void TestRecordingRoad::secondRecordingCountsFromZero()
{
    Program p;
    p.w().Show();
    p.record();
    runFor(3200);
    p.dialogs.answerFile(QDir(p.appData.path()).filePath(QStringLiteral("first.asf")), 0);
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QVERIFY2(p.panel4() >= QStringLiteral("00:00:03"), qPrintable(p.panel4()));

    p.record();
    p.turnPage();
    const QStringList allowed{QStringLiteral("00:00:00"), QStringLiteral("00:00:01")};
    QVERIFY2(allowed.contains(p.state().ElapsedTime), qPrintable(p.state().ElapsedTime));
    QCOMPARE(loggedSeconds(p.state().SlideTimeEntries).value(0, -1) <= 1, true);
    QVERIFY2(allowed.contains(p.panel4()), qPrintable(p.panel4()));
}

void TestRecordingRoad::countdownTakesFiveSeconds_data()
{
    QTest::addColumn<bool>("serverStopped");
    QTest::addColumn<QString>("level"); // the microphone's, set with pactl: not asked about
    QTest::newRow("sound server answering, microphone at 90%") << false << "90%";
    QTest::newRow("sound server stopped (SIGSTOP)") << true << "100%";
}

// With the real sound server: the four beeps never hold the window, so the
// countdown takes its five seconds, each digit its own second. A stopped
// server is asked about once, at Record, and the presenter records without
// sound.
void TestRecordingRoad::countdownTakesFiveSeconds()
{
    QFETCH(bool, serverStopped);
    QFETCH(QString, level);
    PrivatePulseServer server({NullSource, NullSink});
    QVERIFY(server.ready());
    QVERIFY(server.pactl({"set-source-volume", "test_microphone", level}));
    Program p(server.address());
    p.w().Show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    // The level check loads the microphone window.
    QCOMPARE(p.app->micLevelCaption(), level);
    if (serverStopped)
        QVERIFY(::kill(pid_t(server.pid()), SIGSTOP) == 0);

    // The window's event loop is watched for stalls while it counts down.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestStall = qMax(longestStall, sinceTick.restart());
    });
    QList<QPair<qint64, int>> digits;
    QElapsedTimer fromRecord;
    fromRecord.start();
    QTimer sampler;
    const auto sample = [&] {
        const int value = p.app->controller().CountdownValue;
        if (digits.isEmpty() || digits.last().second != value)
            digits.append({fromRecord.elapsed(), value});
    };
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start(5);
    const QString question = QStringLiteral("The sound server does not answer. Record without sound?");
    if (serverStopped)
        p.messages.answers << MsgResult::Yes;
    p.w().main_TB_ButtonClick(QStringLiteral("record"));
    // Watched from the countdown's first picture on: Record itself asks the
    // server, which a stopped one lets wait its 100 ms.
    sinceTick.start();
    watch.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(p.state().RecordState, QString(RecordStates::Record), 10000);
    const qint64 length = fromRecord.elapsed() - p.engine->sinceStart.elapsed();
    // The last digit and the capture start come in one tick, which may end
    // the wait before the sampler has seen it.
    if (digits.isEmpty() || digits.last().second != 0)
        digits.append({fromRecord.elapsed() - p.engine->sinceStart.elapsed(), p.app->controller().CountdownValue});
    watch.stop();
    sampler.stop();
    if (serverStopped)
        ::kill(pid_t(server.pid()), SIGCONT);

    QVERIFY2(qAbs(length - 5000) <= 300, qPrintable(QStringLiteral("the countdown took %1 ms").arg(length)));
    QVERIFY2(longestStall < 100, qPrintable(QStringLiteral("the window stood still %1 ms").arg(longestStall)));
    // 5 at once, then 4, 3, 2, 1 a second apart, and the capture at 5 s.
    QList<int> values;
    for (const auto &[at, value] : digits)
        values << value;
    QCOMPARE(values, (QList<int>{5, 4, 3, 2, 1, 0}));
    for (int i = 1; i < digits.size(); ++i)
        QVERIFY2(qAbs(digits[i].first - 1000 * i) <= 300,
                 qPrintable(QStringLiteral("digit %1 at %2 ms").arg(digits[i].second).arg(digits[i].first)));
    QCOMPARE(p.texts(), serverStopped ? QStringList{question} : QStringList{});
}

// A Resume the engine refuses tells the presenter why; the recording stays
// paused with its clock stopped.
void TestRecordingRoad::resumeThatFailsIsTold()
{
    Program p;
    p.w().Show();
    p.record();
    runFor(1100);
    p.w().main_TB_ButtonClick(QStringLiteral("pause"));
    const QString atPause = p.panel4();
    p.engine->error = QStringLiteral("The display went away.");
    p.w().main_TB_ButtonClick(QStringLiteral("resume"));
    QCOMPARE(p.texts(), QStringList{RecordingSession::couldNotGoOn(QStringLiteral("The display went away."))});
    QCOMPARE(p.messages.shown[0].icon, MsgIcon::Exclamation);
    QCOMPARE(p.state().RecordState, QString(RecordStates::Pause));
    QVERIFY(!p.app->optionsWindow().Timer2->isActive());
    runFor(1200);
    QCOMPARE(p.panel4(), atPause);

    // Once the engine can go on, Resume works and the clock runs again.
    p.engine->error.clear();
    p.w().main_TB_ButtonClick(QStringLiteral("resume"));
    QCOMPARE(p.state().RecordState, QString(RecordStates::Record));
    QVERIFY(p.app->optionsWindow().Timer2->isActive());
}

void TestRecordingRoad::failureMidRecordingIsToldAndSaved_data()
{
    QTest::addColumn<bool>("inScreenMode");
    QTest::newRow("on the stage") << false;
    QTest::newRow("recording the screen") << true;
}

// The engine fails on its own: the message comes at once, the clock stops,
// and the Stop road runs so that the presenter can save what was recorded.
void TestRecordingRoad::failureMidRecordingIsToldAndSaved()
{
    QFETCH(bool, inScreenMode);
    Program p;
    p.w().Show();
    p.record();
    runFor(1100);
    p.turnPage();
    if (inScreenMode) {
        p.w().main_TB_ButtonClick(QStringLiteral("desktop"));
        QVERIFY(p.app->fullScreenWindow().isVisible());
        p.app->fullScreenWindow().Command1->click(); // Start
        QVERIFY(!p.w().isVisible());
        QVERIFY(!p.app->fullScreenWindow().isVisible());
    }
    const QString reason = QStringLiteral("Could not write the video: No space left on device");
    QString panelAtMessage;
    bool clockAtMessage = true;
    qint64 messageAfter = -1;
    QElapsedTimer sinceFailure;
    p.messages.onShow = [&](const MessageRequest &m) {
        if (m.text == RecordingController::recordingStopped(reason)) {
            messageAfter = sinceFailure.elapsed();
            panelAtMessage = p.panel4();
            clockAtMessage = p.app->optionsWindow().Timer2->isActive();
            runFor(1200); // the presenter reads it
        }
    };
    const QString saved = QDir(p.appData.path()).filePath(QStringLiteral("kept.asf"));
    p.dialogs.answerFile(saved, 0);
    sinceFailure.start();
    p.engine->failWhileRecording(reason);
    QTRY_COMPARE_WITH_TIMEOUT(p.state().RecordState, QString(RecordStates::Stop), 5000);

    QVERIFY2(messageAfter >= 0 && messageAfter < 500, qPrintable(QString::number(messageAfter)));
    const MessageRequest &first = p.messages.shown.first();
    QCOMPARE(first.text, QStringLiteral("The recording stopped: ") + reason);
    QCOMPARE(first.icon, MsgIcon::Exclamation);
    QCOMPARE(first.title, QStringLiteral("Vantorel"));
    QVERIFY(!clockAtMessage);
    QCOMPARE(p.panel4(), panelAtMessage);
    QVERIFY(p.w().isVisible());
    // The Stop road: the timing log, version.txt, the package and the dialog.
    QVERIFY(QFile::exists(p.data() + QStringLiteral("/slidetime.xml")));
    QVERIFY(QFile::exists(p.data() + QStringLiteral("/version.txt")));
    QCOMPARE(p.dialogs.fileRequests.size(), 1);
    QVERIFY2(QFile::exists(saved), qPrintable(p.texts().join(u'|')));
    QCOMPARE(p.w().asf_name_lb, saved);
    QCOMPARE(p.w().StatusBar1->Panel(1), QStringLiteral("Ready..."));
    QVERIFY(p.engine->calls.endsWith(QStringLiteral("StopCapture")));
}

void TestRecordingRoad::soundLostIsToldOnce()
{
    Program p;
    p.w().Show();
    p.record();
    const QString reason = QStringLiteral("The sound server went away.");
    p.engine->loseSound(reason);
    QTRY_COMPARE_WITH_TIMEOUT(p.messages.shown.size(), 1, 2000);
    QCOMPARE(p.messages.shown[0].text, RecordingController::soundMissing(reason));
    QCOMPARE(p.messages.shown[0].icon, MsgIcon::Exclamation);
    // The recording goes on.
    QCOMPARE(p.state().RecordState, QString(RecordStates::Record));
    QVERIFY(p.app->optionsWindow().Timer2->isActive());
    runFor(300);
    QCOMPARE(p.messages.shown.size(), 1);
}

// The package can't be built in a data folder whose disk is full: that is
// said once, in words that say what to do, and ".wmv" still saves.
void TestRecordingRoad::fullDataFolderSavesTheBareVideo()
{
    TestSupport::ScopedAppData appData;
    SmallDisk disk(appData.path(), QStringLiteral("1500k"));
    if (!disk.mounted())
        QSKIP("mounting a small disk needs root (CI runs as root)");
    QTemporaryDir elsewhere;
    Program p({}, appData.path());
    p.w().Show();
    p.record();
    // Most of the disk is the video: there is no room for the package beside it.
    QFile video(p.w().TempVidFile_txt);
    QVERIFY(video.open(QIODevice::WriteOnly));
    QByteArray chunk(1000 * 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 7919) >> 3);
    QCOMPARE(video.write(chunk), chunk.size());
    video.close();

    const QString bare = QDir(elsewhere.path()).filePath(QStringLiteral("talk.wmv"));
    p.dialogs.answerFile(bare, 1);
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.state().RecordState, QString(RecordStates::Stop));

    const QString full = Packager::notPacked(p.data(), QString());
    QVERIFY2(full.contains(QStringLiteral("not enough space in the data folder")), qPrintable(full));
    QCOMPARE(p.texts().count(full), 1);
    QCOMPARE(p.texts().last(), QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    QCOMPARE(QFileInfo(bare).size(), chunk.size());
    QCOMPARE(p.w().CommonDialog1.FileName, bare);
    QCOMPARE(QDir(p.data()).entryList({QStringLiteral("MyZip*")}), QStringList());
}

// "a.b" leaves no base name: the presenter hears why and is asked again.
void TestRecordingRoad::shortNameAsksAgain()
{
    Program p;
    p.w().Show();
    p.record();
    const QString folder = p.appData.path();
    p.dialogs.answerFile(folder + QStringLiteral("/a.b"), 0);
    p.dialogs.answerFile(folder + QStringLiteral("/talk"), 0);
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.dialogs.fileRequests.size(), 2);
    QCOMPARE(p.texts().first(), Packager::nameTooShort(QStringLiteral("a.b")));
    // "talk" saves talk.asf, and the dialog names what was written.
    QCOMPARE(p.w().asf_name_lb, folder + QStringLiteral("/talk.asf"));
    QCOMPARE(p.w().CommonDialog1.FileName, folder + QStringLiteral("/talk.asf"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/talk.asf")));
}

void TestRecordingRoad::unusableBitRateIsHeld()
{
    Program p;
    p.w().Show();
    QTimer::singleShot(0, [&] {
        CaptureOptions_frm &options = p.app->optionsWindow();
        options.bitrate_txt->setText(QStringLiteral("2147484"));
        options.Command1->click();
    });
    p.w().main_TB_ButtonClick(QStringLiteral("options"));
    p.record();
    QCOMPARE(p.engine->starts.last().VideoBitRate, std::numeric_limits<int32_t>::max());
}

void TestRecordingRoad::hiddenCodecListTakesNoFocus()
{
    Program p;
    p.w().Show();
    bool tabbed = false;
    QTimer::singleShot(0, [&] {
        CaptureOptions_frm &options = p.app->optionsWindow();
        QVERIFY(QTest::qWaitForWindowActive(&options));
        options.txtfps->setFocus();
        for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != options.VideoCodecs_cmb);
        }
        tabbed = true;
        options.Command1->click();
    });
    p.w().main_TB_ButtonClick(QStringLiteral("options"));
    QVERIFY(tabbed);
}

void TestRecordingRoad::overwriteQuestionNamesTheFileWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter"); // 0 ".asf", 1 ".wmv"
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("asked"); // the file the question names; empty: no question
    QTest::addColumn<QString>("written");
    QTest::newRow("talk as .wmv, only talk.asf there") << "talk" << 1 << QStringList{"talk.asf"} << "" << "talk.wmv";
    QTest::newRow("talk as .wmv, talk.wmv there") << "talk" << 1 << QStringList{"talk.asf", "talk.wmv"} << "talk.wmv"
                                                  << "talk.wmv";
    QTest::newRow("talk.asf typed as .wmv") << "talk.asf" << 1 << QStringList{"talk.asf"} << "" << "talk.wmv";
    QTest::newRow("talk as .asf, talk.asf there") << "talk" << 0 << QStringList{"talk.asf"} << "talk.asf"
                                                  << "talk.asf";
}

// The real save dialog, after a Review -> Browse has left "asf" as the shared
// dialog's default extension: the question whether to replace a file is about
// the file that is written, and a file that is not written is left alone.
void TestRecordingRoad::overwriteQuestionNamesTheFileWritten()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QStringList, existing);
    QFETCH(QString, asked);
    QFETCH(QString, written);
    QtDialogBackend fileDialogs;
    Program p({}, {}, &fileDialogs);
    p.w().Show();
    QTemporaryDir folder;
    for (const QString &name : existing) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier " + name.toUtf8());
    }

    // Review -> Browse, cancelled.
    bool browsed = false;
    whenShown<QFileDialog>(&p.w(), [&](QFileDialog *d) {
        browsed = true;
        d->reject();
    });
    QTimer::singleShot(0, &p.w(), [&] {
        preview_frm *review = p.app->reviewWindow();
        QVERIFY(review);
        review->Command3->click();
        review->Command1->click();
    });
    p.w().main_TB_ButtonClick(QStringLiteral("preview"));
    QVERIFY(browsed);
    QCOMPARE(p.w().CommonDialog1.DefaultExt, QStringLiteral("asf"));

    p.record();
    // Each question is noted and answered: the expected ones as scripted,
    // any other with Yes, so that the dialog goes on either way.
    QStringList questions;
    QList<QMessageBox::StandardButton> answers;
    if (!asked.isEmpty())
        answers = {QMessageBox::No, QMessageBox::Yes};
    QTimer boxes;
    connect(&boxes, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        questions << box->text();
        box->button(answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst())->click();
    });
    boxes.start(20);
    bool saved = false;
    whenShown<QFileDialog>(&p.w(), [&](QFileDialog *d) {
        d->setDirectory(folder.path());
        d->selectNameFilter(d->nameFilters().value(filter));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(name && buttons && buttons->button(QDialogButtonBox::Save));
        name->clear();
        QTest::keyClicks(name, typed);
        if (!asked.isEmpty()) {
            // No keeps the dialog open and the file as it was.
            buttons->button(QDialogButtonBox::Save)->click();
            QCOMPARE(questions.size(), 1);
            QVERIFY(d->isVisible());
            QCOMPARE(QFile(folder.filePath(asked)).size(), qint64(("earlier " + asked).size()));
        }
        buttons->button(QDialogButtonBox::Save)->click();
        saved = !d->isVisible();
    });
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QVERIFY(saved);
    QCOMPARE(p.state().RecordState, QString(RecordStates::Stop));
    QCOMPARE(p.texts().last(), QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));

    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?");
    const QStringList expected = asked.isEmpty() ? QStringList() : QStringList{question.arg(asked), question.arg(asked)};
    QCOMPARE(questions, expected);
    QCOMPARE(p.w().CommonDialog1.FileName, folder.filePath(written));
    const qint64 size = QFileInfo(folder.filePath(written)).size();
    QCOMPARE(size, written.endsWith(QStringLiteral(".wmv")) ? p.engine->videoBytes
                                                             : QFileInfo(p.data() + QStringLiteral("/MyZip.zip")).size());
    for (const QString &name : existing)
        if (name != written) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), "earlier " + name.toUtf8());
        }
}

void TestRecordingRoad::frameRateOutsideTheWindowsRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("records");
    QTest::newRow("11") << "11" << false;
    QTest::newRow("12") << "12" << true;
    QTest::newRow("50") << "50" << true;
    QTest::newRow("51") << "51" << false;
}

// A frame rate typed into the options window outside the range its help and
// up-down give is refused at Record in that same range.
void TestRecordingRoad::frameRateOutsideTheWindowsRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, records);
    Program p;
    p.w().Show();
    QString help;
    QTimer::singleShot(0, &p.w(), [&] {
        CaptureOptions_frm &options = p.app->optionsWindow();
        QVERIFY(QTest::qWaitForWindowActive(&options));
        QTest::mouseClick(options.Picture6, Qt::LeftButton);
        help = p.texts().value(0);
        options.txtfps->selectAll();
        QTest::keyClicks(options.txtfps, typed);
        options.Command1->click();
    });
    p.w().main_TB_ButtonClick(QStringLiteral("options"));
    QVERIFY2(help.endsWith(QStringLiteral("Range 12 - 50.")), qPrintable(help));
    p.messages.shown.clear();

    p.w().main_TB_ButtonClick(QStringLiteral("record"));
    if (records) {
        QTRY_COMPARE_WITH_TIMEOUT(p.state().RecordState, QString(RecordStates::Record), 8000);
        QCOMPARE(p.engine->starts.last().FrameRate, typed.toFloat());
        return;
    }
    const QString refused = QStringLiteral("The recording could not start.\r\rThe frame rate of %1 fps cannot be "
                                           "recorded; 12 to 50 fps can.")
                                .arg(typed);
    QTRY_VERIFY_WITH_TIMEOUT(p.texts().contains(refused), 8000);
    QCOMPARE(p.state().RecordState, QString(RecordStates::Stop));
    QVERIFY(!p.engine || p.engine->starts.isEmpty());
}

QTEST_MAIN(TestRecordingRoad)
#include "tst_recording_road.moc"
