// Sound devices that go away, and sound servers that hang or restart, met
// through the program's windows with the real sound connection and capture
// engine, each on a server of the test's own.
//
// A microphone unloaded after the microphone window was closed: Record asks
// the server afresh; with no input left it asks whether to record without
// sound, with another input left the level check and the recording take
// that one, without a word about the one that went.
//
// A microphone unloaded mid-take, under PulseAudio (which would move the
// recording to a monitor of the speakers) and under PipeWire's server
// (which would move it to another input): the presenter is told once, the
// picture goes on, and the video's sound stops there instead of going on
// from whatever the other source hears.
//
// A hung server (SIGSTOP) at the microphone window and at Record: told
// within a fraction of a second that the server does not answer.
//
// The sound server restarted before Record or during the countdown: four
// beeps at 1, 2, 3 and 4 s, read from the speakers' monitor.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "audio/PrivatePulseServer.h"
#include "audio/mic_frm.h"
#include "core/ProgramState.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/sound/Beep.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/x11/WindowSystem.h"
#include "recording/MediaProbe.h"
#include "recording/RecordingController.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <limits>

namespace {

// The program as main() wires it, on the server PULSE_SERVER names, with
// watched message boxes and scripted dialogs; shown with a talk of three
// slides open, as Record wants.
struct SoundProgram {
    TestSupport::ScopedAppData appData;
    X11WindowSystem windows;
    RealSound sound;
    EngineProgram engine{sound.parts(), appData, &windows};
    WatchedBoxes &messages = engine.messages;
    ScriptedDialogs &dialogs = engine.dialogs;
    PulseBeeper &beeper = sound.beeper;
    std::unique_ptr<RecorderApp> &app = engine.app;

    Quillmar_frm &w() { return engine.w(); }
    QString state() const { return app->state().RecordState; }
    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest &m : messages.shown)
            t << m.text;
        return t;
    }

    // The microphone picture clicked, as the presenter opens the window;
    // `look` runs while it shows, then "Close" hides it.
    void openMicWindow(const std::function<void(mic_frm &)> &look)
    {
        bool looked = false;
        QTimer::singleShot(0, &w(), [&] {
            mic_frm &mic = app->micWindow();
            const auto close = qScopeGuard([&] {
                if (mic.isVisible())
                    mic.Command1->click();
            });
            if (!QTest::qWaitForWindowExposed(&mic))
                return;
            look(mic);
            looked = true;
        });
        QTest::mouseClick(w().Image3, Qt::LeftButton);
        QVERIFY(looked);
        QVERIFY(!app->micWindow().isVisible());
    }
};

// A tone of `seconds` at `hz`, 16-bit mono at 48 kHz, as a WAV file.
QString writeTone(const QString &folder, const QString &name, double hz, double seconds)
{
    const int rate = 48000;
    const int frames = int(seconds * rate);
    QByteArray pcm(frames * 2, '\0');
    auto *s = reinterpret_cast<int16_t *>(pcm.data());
    for (int i = 0; i < frames; ++i)
        s[i] = int16_t(10000 * std::sin(2 * M_PI * hz * i / rate));
    auto le32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
    };
    auto le16 = [](QByteArray &b, quint16 v) { b.append(char(v)).append(char(v >> 8)); };
    QByteArray wav("RIFF");
    le32(wav, 36 + pcm.size());
    wav.append("WAVEfmt ");
    le32(wav, 16);
    le16(wav, 1);
    le16(wav, 1);
    le32(wav, rate);
    le32(wav, rate * 2);
    le16(wav, 2);
    le16(wav, 16);
    wav.append("data");
    le32(wav, pcm.size());
    wav.append(pcm);
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(wav);
    return path;
}

// Plays a file into a sink of the server for as long as the object lives.
class Playing {
public:
    Playing(const QByteArray &server, const QString &sink, const QString &file)
    {
        m_process.start(QStringLiteral("paplay"),
                        {QStringLiteral("--server=") + QString::fromUtf8(server), QStringLiteral("--device=") + sink,
                         file});
        m_process.waitForStarted();
    }
    ~Playing()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

bool sourceListed(const std::function<bool(const QStringList &, QString *)> &pactl, const QString &name)
{
    QString out;
    pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &out);
    for (const QString &line : out.split(u'\n'))
        if (line.section(u'\t', 1, 1) == name)
            return true;
    return false;
}

QString moduleOf(const std::function<bool(const QStringList &, QString *)> &pactl, const QString &argument)
{
    QString out;
    pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &out);
    for (const QString &line : out.split(u'\n'))
        if (line.contains(argument))
            return line.section(u'\t', 0, 0);
    return {};
}

// The speakers' monitor, read as it is recorded: the moments at which
// sounds begin, on the test's clock. The clock's time of a sample comes from
// the chunk that arrived soonest after its samples were recorded.
class MonitorListener {
public:
    MonitorListener(const QByteArray &server, const QElapsedTimer &clock) : m_clock(clock)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            const QByteArray got = m_process.readAllStandardOutput();
            const qint64 now = m_clock.nsecsElapsed();
            m_bytes.append(got);
            const qint64 samples = m_bytes.size() / 2;
            m_offsetNs = qMin(m_offsetNs, now - samples * 1000000000 / Rate);
        });
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("--server=") + QString::fromUtf8(server),
                         QStringLiteral("--device=test_speakers.monitor"), QStringLiteral("--raw"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        m_process.waitForStarted();
    }
    ~MonitorListener()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Seconds on the clock at which a sound begins after at least 0.3 s of
    // quiet, in 5 ms steps.
    QList<double> onsets() const
    {
        const auto *s = reinterpret_cast<const int16_t *>(m_bytes.constData());
        const qint64 n = m_bytes.size() / 2;
        const int step = Rate / 200;
        QList<double> out;
        qint64 lastLoud = -Rate;
        for (qint64 at = 0; at + step <= n; at += step) {
            double sum = 0;
            for (int i = 0; i < step; ++i)
                sum += double(s[at + i]) * s[at + i];
            if (std::sqrt(sum / step) < 1000)
                continue;
            if (at - lastLoud > Rate * 3 / 10)
                out << (m_offsetNs + at * 1000000000 / Rate) / 1e9;
            lastLoud = at;
        }
        return out;
    }

private:
    static constexpr int Rate = 48000;
    const QElapsedTimer &m_clock;
    QProcess m_process;
    QByteArray m_bytes;
    qint64 m_offsetNs = std::numeric_limits<qint64>::max();
};

} // namespace

class TestSoundDevices : public QObject {
    Q_OBJECT
private slots:
    void microphoneGoneBeforeRecord_data();
    void microphoneGoneBeforeRecord();
    void microphoneGoneMidTake_data();
    void microphoneGoneMidTake();
    void hungServerIsToldQuickly_data();
    void hungServerIsToldQuickly();
    void fourBeepsAfterARestart_data();
    void fourBeepsAfterARestart();
};

void TestSoundDevices::microphoneGoneBeforeRecord_data()
{
    QTest::addColumn<bool>("otherInput");
    QTest::newRow("only the speakers' monitors left") << false;
    QTest::newRow("another input left") << true;
}

void TestSoundDevices::microphoneGoneBeforeRecord()
{
    QFETCH(bool, otherInput);
    QTemporaryDir folder;
    QStringList modules{NullSink, QStringLiteral("module-null-sink sink_name=mic_feed"),
                        QStringLiteral("module-remap-source source_name=test_microphone master=mic_feed.monitor "
                                       "source_properties=device.description=Headset")};
    if (otherInput)
        modules << QStringLiteral("module-null-sink sink_name=other_feed")
                << QStringLiteral("module-remap-source source_name=other_input master=other_feed.monitor "
                                  "source_properties=device.description=Webcam");
    PrivatePulseServer server(modules);
    QVERIFY(server.ready());
    QVERIFY(server.pactl({QStringLiteral("set-source-volume"), QStringLiteral("test_microphone"), QStringLiteral("100%")}));
    if (otherInput)
        QVERIFY(server.pactl({QStringLiteral("set-source-volume"), QStringLiteral("other_input"), QStringLiteral("40%")}));
    std::unique_ptr<Playing> other;
    if (otherInput)
        other = std::make_unique<Playing>(server.address(), QStringLiteral("other_feed"),
                                          writeTone(folder.path(), QStringLiteral("other.wav"), 660, 60));
    const SoundServerChoice choice(server.address());
    SoundProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));

    p.openMicWindow([](mic_frm &mic) {
        QCOMPARE(mic.cboDev->currentText(), QStringLiteral("Headset"));
        QCOMPARE(mic.lblVolPer->text(), QStringLiteral("100%"));
    });
    QVERIFY(server.pactl({QStringLiteral("unload-module"),
                          moduleOf([&](const QStringList &a, QString *o) { return server.pactl(a, o); },
                                   QStringLiteral("source_name=test_microphone"))}));
    QVERIFY(!sourceListed([&](const QStringList &a, QString *o) { return server.pactl(a, o); },
                          QStringLiteral("test_microphone")));

    p.messages.answers << MsgResult::No;
    p.w().main_TB->click(QStringLiteral("record"));
    if (!otherInput) {
        QCOMPARE(p.texts(), QStringList{QStringLiteral("No microphone was found. Record without sound?")});
        QVERIFY(!p.app->controller().countDown_tmr2->isActive());
        QCOMPARE(p.state(), QString(RecordStates::Stop));
        return;
    }

    // The level of the input that is left, not the one last shown: asked
    // about, answered No, recorded from.
    QCOMPARE(p.texts(), QStringList{QStringLiteral(
                            "Microphone level is low!\rWould you like to adjust the audio level before recording?")});
    QCOMPARE(p.app->micLevelCaption(), QStringLiteral("40%"));
    QCOMPARE(p.app->micWindow().cboDev->currentText(), QStringLiteral("Webcam"));
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), QString(RecordStates::Record), 10000);
    QTest::qWait(2500);
    const QString bare = QDir(folder.path()).filePath(QStringLiteral("talk.wmv"));
    p.dialogs.answerFile(bare, 1);
    p.w().main_TB->click(QStringLiteral("stop"));
    QCOMPARE(p.state(), QString(RecordStates::Stop));
    QCOMPARE(p.texts().size(), 2);
    QCOMPARE(p.texts().last(), QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    // The tone at the input's 40 % (0.4 cubed of its 0.21), not at the full
    // level its feed's monitor has.
    const std::vector<double> levels = soundLevels(bare, 0.5);
    QVERIFY2(levels.size() >= 4, qPrintable(levelsText(levels)));
    for (size_t i = 1; i + 1 < levels.size(); ++i)
        QVERIFY2(levels[i] > 0.008 && levels[i] < 0.03, qPrintable(levelsText(levels)));
}

void TestSoundDevices::microphoneGoneMidTake_data()
{
    QTest::addColumn<bool>("pipeWire");
    QTest::newRow("PulseAudio") << false;
    QTest::newRow("PipeWire") << true;
}

// Every other source hears a tone: the speakers' monitor (the speakers play
// one), the microphone feed's own monitor and, under PipeWire, another
// input. A recording moved to any of them would go on hearing it.
void TestSoundDevices::microphoneGoneMidTake()
{
    QFETCH(bool, pipeWire);
    QTemporaryDir folder;
    const QStringList modules{NullSink, QStringLiteral("module-null-sink sink_name=mic_feed"),
                              QStringLiteral("module-remap-source source_name=test_microphone master=mic_feed.monitor "
                                             "source_properties=device.description=Headset")};
    std::unique_ptr<PrivatePulseServer> pulse;
    std::unique_ptr<PrivatePipeWireServer> pipe;
    std::function<bool(const QStringList &, QString *)> pactl;
    QByteArray address;
    if (pipeWire) {
        pipe = std::make_unique<PrivatePipeWireServer>();
        QVERIFY2(pipe->ready(), "PipeWire's PulseAudio server did not start");
        pactl = [&](const QStringList &a, QString *o) { return pipe->pactl(a, o); };
        address = pipe->address();
        for (const QString &m : modules)
            QVERIFY(pactl(QStringList{QStringLiteral("load-module")} + m.split(u' '), nullptr));
        QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                       QStringLiteral("source_name=other_input"), QStringLiteral("master=test_speakers.monitor")},
                      nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(sourceListed(pactl, QStringLiteral("other_input")), 3000);
        // The session manager links the sources and names the default one.
        QString info;
        QTRY_VERIFY2_WITH_TIMEOUT(pactl({QStringLiteral("info")}, &info)
                                      && info.contains(QStringLiteral("Default Source: test_microphone")),
                                  qPrintable(QStringLiteral("WirePlumber does not run: ") + info), 3000);
    } else {
        pulse = std::make_unique<PrivatePulseServer>(modules);
        QVERIFY(pulse->ready());
        pactl = [&](const QStringList &a, QString *o) { return pulse->pactl(a, o); };
        address = pulse->address();
    }
    QVERIFY(pactl({QStringLiteral("set-source-volume"), QStringLiteral("test_microphone"), QStringLiteral("100%")},
                  nullptr));
    const Playing voice(address, QStringLiteral("mic_feed"), writeTone(folder.path(), QStringLiteral("voice.wav"), 440, 60));
    const Playing speakers(address, QStringLiteral("test_speakers"),
                           writeTone(folder.path(), QStringLiteral("speakers.wav"), 880, 60));
    const SoundServerChoice choice(address);
    SoundProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    p.openMicWindow([](mic_frm &mic) { QCOMPARE(mic.cboDev->currentText(), QStringLiteral("Headset")); });

    p.messages.answers << MsgResult::No;
    p.w().main_TB->click(QStringLiteral("record"));
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), QString(RecordStates::Record), 10000);
    QElapsedTimer recording;
    recording.start();
    p.messages.answers.clear();
    const qsizetype before = p.messages.shown.size();
    qint64 toldAt = -1;
    p.messages.onShow = [&](const MessageRequest &m) {
        if (toldAt < 0 && m.text.startsWith(RecordingController::soundMissing({})))
            toldAt = recording.elapsed();
    };
    const QString bare = QDir(folder.path()).filePath(QStringLiteral("talk.wmv"));
    p.dialogs.answerFile(bare, 1);

    QTest::qWait(3000);
    QVERIFY(pactl({QStringLiteral("unload-module"), moduleOf(pactl, QStringLiteral("source_name=test_microphone"))},
                  nullptr));
    const qint64 unpluggedAt = recording.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(toldAt >= 0, 3000);
    QTest::qWait(int(7000 - recording.elapsed()));
    QCOMPARE(p.state(), QString(RecordStates::Record));
    QCOMPARE(p.w().StatusBar1->Panel(1), QStringLiteral("Recording ..."));
    const qint64 stoppedAt = recording.elapsed();
    p.w().main_TB->click(QStringLiteral("stop"));
    QCOMPARE(p.state(), QString(RecordStates::Stop));

    const QStringList told = p.texts().mid(before);
    QStringList lost;
    for (const QString &t : told)
        if (t.startsWith(RecordingController::soundMissing({})))
            lost << t;
    QVERIFY2(lost.size() == 1, qPrintable(told.join(QStringLiteral(" | "))));
    QCOMPARE(lost[0], RecordingController::soundMissing(QStringLiteral(
                          "The microphone \"Headset\" was disconnected: the rest of the recording has no sound.")));
    QCOMPARE(told.last(), QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));
    QVERIFY2(toldAt - unpluggedAt <= 1500,
             qPrintable(QStringLiteral("unplugged at %1 ms, told at %2 ms").arg(unpluggedAt).arg(toldAt)));

    // Picture to the Stop; the voice up to the unplugging, silence after it.
    const ProbedFile video = probeFile(bare);
    QVERIFY(video.opened && video.video() && video.audio());
    QVERIFY2(qAbs(video.video()->lastSeconds - stoppedAt / 1000.0) <= 1.0,
             qPrintable(QStringLiteral("picture to %1 s, stopped at %2 ms").arg(video.video()->lastSeconds).arg(stoppedAt)));
    const std::vector<double> levels = soundLevels(bare, 0.5);
    const QString heard = QStringLiteral("unplugged at %1 ms, half seconds: %2").arg(unpluggedAt).arg(levelsText(levels));
    QVERIFY2(levels.size() >= size_t(stoppedAt / 500) - 2, qPrintable(heard));
    for (size_t i = 1; (i + 1) * 500 + 300 <= size_t(unpluggedAt); ++i)
        QVERIFY2(levels[i] > 0.05, qPrintable(heard));
    for (size_t i = size_t(unpluggedAt) / 500 + 2; i < levels.size(); ++i)
        QVERIFY2(levels[i] < 0.001, qPrintable(heard));
}

void TestSoundDevices::hungServerIsToldQuickly_data()
{
    QTest::addColumn<bool>("windowFirst");
    QTest::newRow("at the microphone window") << true;
    QTest::newRow("at Record") << false;
}

// The window, or Record with the window loaded before the hang: the first
// question to the stopped server waits its 100 ms, and the presenter reads
// why there is no microphone.
void TestSoundDevices::hungServerIsToldQuickly()
{
    QFETCH(bool, windowFirst);
    PrivatePulseServer server({NullSource, NullSink});
    QVERIFY(server.ready());
    const SoundServerChoice choice(server.address());
    SoundProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    if (!windowFirst)
        p.openMicWindow([](mic_frm &mic) { QCOMPARE(mic.cboDev->count(), 1); });

    QVERIFY(::kill(pid_t(server.pid()), SIGSTOP) == 0);
    const auto resume = qScopeGuard([&] { ::kill(pid_t(server.pid()), SIGCONT); });
    QElapsedTimer clock;
    if (windowFirst) {
        qint64 shownAfter = -1;
        clock.start();
        p.openMicWindow([&](mic_frm &mic) {
            shownAfter = clock.elapsed();
            QCOMPARE(mic.cboDev->count(), 0);
            QCOMPARE(mic.cboDev->placeholderText(), QStringLiteral("The sound server does not answer."));
            QCOMPARE(mic.lblVolPer->text(), QStringLiteral("0%"));
        });
        QVERIFY2(shownAfter >= 0 && shownAfter < 600, qPrintable(QStringLiteral("shown after %1 ms").arg(shownAfter)));
    }
    qint64 askedAfter = -1;
    p.messages.onShow = [&](const MessageRequest &) {
        if (askedAfter < 0)
            askedAfter = clock.elapsed();
    };
    p.messages.answers << MsgResult::No;
    clock.start();
    p.w().main_TB->click(QStringLiteral("record"));
    QCOMPARE(p.texts(), QStringList{QStringLiteral("The sound server does not answer. Record without sound?")});
    QVERIFY2(askedAfter < 400, qPrintable(QStringLiteral("asked after %1 ms").arg(askedAfter)));
    QCOMPARE(p.state(), QString(RecordStates::Stop));
    QVERIFY(!p.app->controller().countDown_tmr2->isActive());
}

void TestSoundDevices::fourBeepsAfterARestart_data()
{
    QTest::addColumn<bool>("duringCountdown");
    QTest::newRow("restarted before Record") << false;
    QTest::newRow("restarted during the countdown") << true;
}

void TestSoundDevices::fourBeepsAfterARestart()
{
    QFETCH(bool, duringCountdown);
    PrivatePulseServer server({NullSource, NullSink});
    QVERIFY(server.ready());
    QVERIFY(server.pactl({QStringLiteral("set-source-volume"), QStringLiteral("test_microphone"), QStringLiteral("100%")}));
    const SoundServerChoice choice(server.address());
    SoundProgram p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    // The program's connection is up and has played a countdown before.
    p.openMicWindow([](mic_frm &mic) { QCOMPARE(mic.cboDev->count(), 1); });
    p.beeper.Beep(900, 50);
    QTest::qWait(300);

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<MonitorListener> monitor;
    QString outputs;
    auto restart = [&] {
        server.restart();
        QVERIFY(server.ready());
        QVERIFY(server.pactl({QStringLiteral("set-source-volume"), QStringLiteral("test_microphone"),
                              QStringLiteral("100%")}));
        monitor = std::make_unique<MonitorListener>(server.address(), clock);
        // Recording once its stream is there; the first sound comes later.
        QTRY_VERIFY_WITH_TIMEOUT(server.pactl({QStringLiteral("list"), QStringLiteral("short"),
                                               QStringLiteral("source-outputs")},
                                              &outputs)
                                     && !outputs.trimmed().isEmpty(),
                                 2000);
        // A fresh null sink renders its first two seconds ahead, at once, so
        // that a sound played within them shows at their end; suspended and
        // woken, it renders in the listener's small blocks from now on.
        QVERIFY(server.pactl({QStringLiteral("suspend-sink"), QStringLiteral("test_speakers"), QStringLiteral("1")}));
        QVERIFY(server.pactl({QStringLiteral("suspend-sink"), QStringLiteral("test_speakers"), QStringLiteral("0")}));
    };
    if (!duringCountdown) {
        restart();
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(500); // the program has seen its connection go
    }
    const double recordAt = clock.nsecsElapsed() / 1e9;
    p.w().main_TB->click(QStringLiteral("record"));
    QVERIFY2(p.texts().isEmpty(), qPrintable(p.texts().join(u'|')));
    QVERIFY(p.app->controller().countDown_tmr2->isActive());
    if (duringCountdown) {
        restart();
        if (QTest::currentTestFailed())
            return;
        const double heardFrom = clock.nsecsElapsed() / 1e9 - recordAt;
        QVERIFY2(heardFrom < 0.9, qPrintable(QStringLiteral("the monitor was recorded from %1 s on").arg(heardFrom)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), QString(RecordStates::Record), 10000);
    QTest::qWait(300);
    QList<double> onsets = monitor->onsets();
    QStringList shown;
    for (double &t : onsets) {
        t -= recordAt;
        shown << QString::number(t, 'f', 3);
    }
    QVERIFY2(onsets.size() == 4, qPrintable(shown.join(u' ')));
    for (int i = 0; i < 4; ++i)
        QVERIFY2(onsets[i] > i + 1 - 0.05 && onsets[i] < i + 1 + 0.3, qPrintable(shown.join(u' ')));

    p.dialogs.answerFile(QDir(p.appData.path()).filePath(QStringLiteral("talk.wmv")), 1);
    p.w().main_TB->click(QStringLiteral("stop"));
    QCOMPARE(p.state(), QString(RecordStates::Stop));
}

QTEST_MAIN(TestSoundDevices)
#include "tst_sound_devices.moc"
