// The microphone window and the recorder against real PulseAudio servers.
// Each case starts its own server on a private socket, so that it can
// change volumes and remove sources without touching anyone else's; pactl
// checks what the program wrote.
#include "audio/mic_frm.h"
#include "platform/sound/Beep.h"
#include "platform/sound/PulseConnection.h"
#include "platform/sound/PulseMixer.h"
#include "platform/sound/PulseWaveIn.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "audio/PrivatePulseServer.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {

struct Program {
    PulseConnection connection;
    PulseMixer mixer{connection};
    PulseWaveIn waveIn{connection};
    ScriptedMessageBoxes messages;

    explicit Program(const QByteArray &server, int timeoutMs = 2000) : connection(server, timeoutMs) {}
};

} // namespace

class TestPulseServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowSetsTheSourceVolume();
    void loadShowsTheServersLevel_data();
    void loadShowsTheServersLevel();
    void nothingToRecordFrom_data();
    void nothingToRecordFrom();
    void hungServerDoesNotHang();
    void beepsWithoutWaiting();
    void captureDeliversOnTheUiThread();
    void startOnAMissingDeviceFails();
};

void TestPulseServer::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        QFAIL("pulseaudio is not installed (scripts/install-deps installs it)");
}

void TestPulseServer::windowSetsTheSourceVolume()
{
    PrivatePulseServer server({NullSource, NullSink});
    QVERIFY(server.ready());
    QVERIFY(server.pactl({"set-source-volume", "test_microphone", "45%"}));
    {
        Program program(server.address());
        mic_frm w(program.mixer, program.waveIn, program.messages);
        QCOMPARE(w.cboDev->count(), 1); // the sink's monitor is no microphone
        QCOMPARE(w.cboDev->itemText(0), QStringLiteral("Null Input"));
        QCOMPARE(w.cboRecLine->count(), 1);
        QCOMPARE(w.lblVolPer->text(), QStringLiteral("45%"));
        QVERIFY(program.messages.shown.isEmpty());
        QCOMPARE(server.sourceVolume("test_microphone"), (QList<QPair<int, int>>{{29491, 45}, {29491, 45}}));

        w.sldVol->setValue(32768);
        QCOMPARE(w.lblVolPer->text(), QStringLiteral("50%"));
        QCOMPARE(server.sourceVolume("test_microphone"), (QList<QPair<int, int>>{{32768, 50}, {32768, 50}}));

        w.sldVol->setValue(58982);
        QCOMPARE(w.lblVolPer->text(), QStringLiteral("90%"));
        w.sldVol->setValue(58981);
        QCOMPARE(w.lblVolPer->text(), QStringLiteral("89%"));

        w.sldVol->setValue(65535);
        QCOMPARE(w.lblVolPer->text(), QStringLiteral("100%"));
    }
    // The window and its connection are gone; the server keeps the volume.
    QCOMPARE(server.sourceVolume("test_microphone"), (QList<QPair<int, int>>{{65536, 100}, {65536, 100}}));
}

void TestPulseServer::loadShowsTheServersLevel_data()
{
    QTest::addColumn<QString>("level"); // as pactl sets it
    QTest::addColumn<int>("raw");        // what the server holds then
    QTest::addColumn<int>("slider");
    QTest::newRow("1%") << "1%" << 655 << 656;
    QTest::newRow("7%") << "7%" << 4587 << 4588;
    QTest::newRow("89%") << "89%" << 58327 << 58327;
    QTest::newRow("90%") << "90%" << 58982 << 58982;
    QTest::newRow("99%") << "99%" << 64880 << 64880;
    QTest::newRow("100%") << "100%" << 65536 << 65535;
    // Boosted above the slider's end: the slider stands at its end.
    QTest::newRow("150%") << "150%" << 98304 << 65535;
}

// Loading the window shows the server's own percentage and writes nothing,
// so a boosted microphone keeps its boost; the presenter's move writes.
void TestPulseServer::loadShowsTheServersLevel()
{
    QFETCH(QString, level);
    QFETCH(int, raw);
    QFETCH(int, slider);
    PrivatePulseServer server({NullSource});
    QVERIFY(server.ready());
    QVERIFY(server.pactl({"set-source-volume", "test_microphone", level}));
    const int percent = level.chopped(1).toInt();
    QCOMPARE(server.sourceVolume("test_microphone"), (QList<QPair<int, int>>{{raw, percent}, {raw, percent}}));

    Program program(server.address());
    mic_frm w(program.mixer, program.waveIn, program.messages);
    QCOMPARE(w.lblVolPer->text(), level);
    QCOMPARE(w.sldVol->value(), slider);
    QCOMPARE(server.sourceVolume("test_microphone"), (QList<QPair<int, int>>{{raw, percent}, {raw, percent}}));

    // A second load (the next run of the program) finds the same.
    mic_frm again(program.mixer, program.waveIn, program.messages);
    QCOMPARE(again.lblVolPer->text(), level);
    QCOMPARE(server.sourceVolume("test_microphone"), (QList<QPair<int, int>>{{raw, percent}, {raw, percent}}));

    // The presenter's own move goes to the server and back unchanged.
    w.sldVol->setValue(40000);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("61%"));
    const int written = server.sourceVolume("test_microphone").value(0).first;
    QCOMPARE(PulseMixer::toMixerVolume(uint32_t(written)), 40000u);
    QVERIFY(program.messages.shown.isEmpty());
}

void TestPulseServer::nothingToRecordFrom_data()
{
    QTest::addColumn<bool>("serverRunning");
    QTest::newRow("no server") << false;
    QTest::newRow("server without an input") << true;
}

void TestPulseServer::nothingToRecordFrom()
{
    QFETCH(bool, serverRunning);
    const NoMicrophoneServer sound(serverRunning);
    QVERIFY(sound.ready());
    Program program(sound.address());
    mic_frm w(program.mixer, program.waveIn, program.messages);
    QCOMPARE(w.cboDev->count(), 0);
    QCOMPARE(w.cboRecLine->count(), 0);
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("0%"));
    QCOMPARE(w.cboDev->placeholderText(), mic_frm::noMicrophone());
    QVERIFY(!w.sldVol->isEnabled()); // no level to set
    QCOMPARE(w.microphoneMissing(), mic_frm::noMicrophone());
    QVERIFY(program.messages.shown.isEmpty());
    if (!sound.server)
        return;
    const auto &server = sound.server;

    // A microphone plugged in while the window found none is found at the
    // next look, and the slider sets it.
    QVERIFY(server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                           QStringLiteral("source_name=test_microphone")}));
    QVERIFY(server->pactl({"set-source-volume", "test_microphone", "45%"}));
    QCOMPARE(w.microphoneMissing(), QString());
    QCOMPARE(w.cboDev->count(), 1);
    QCOMPARE(w.cboDev->currentIndex(), 0);
    QVERIFY(w.sldVol->isEnabled());
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("45%"));
    QVERIFY(program.messages.shown.isEmpty());
}

// A server that stops answering (here: stopped with SIGSTOP) costs one
// timeout; the requests after it fail at once until the server is tried
// again later. A window loaded meanwhile says why it has no device.
void TestPulseServer::hungServerDoesNotHang()
{
    PrivatePulseServer server({NullSource});
    QVERIFY(server.ready());
    Program program(server.address(), 300);
    mic_frm w(program.mixer, program.waveIn, program.messages);
    QCOMPARE(w.cboDev->count(), 1);

    QVERIFY(::kill(pid_t(server.pid()), SIGSTOP) == 0);
    QElapsedTimer clock;
    clock.start();
    w.sldVol->setValue(1000);
    w.sldVol->setValue(2000);
    w.cboDev->setCurrentIndex(-1);
    w.cboDev->setCurrentIndex(0); // runs the device choice against the hung server
    mic_frm second(program.mixer, program.waveIn, program.messages);
    const qint64 elapsed = clock.elapsed();
    ::kill(pid_t(server.pid()), SIGCONT);

    QVERIFY2(elapsed < 5000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    QCOMPARE(w.lblVolPer->text(), QStringLiteral("3%"));
    QCOMPARE(second.cboDev->count(), 0);
    QCOMPARE(second.cboDev->placeholderText(), mic_frm::noAnswer());
    QCOMPARE(second.microphoneMissing(), mic_frm::noAnswer());
    QCOMPARE(program.messages.shown.size(), 1); // the device choice could not open the mixer
    QCOMPARE(program.messages.shown[0].text, QStringLiteral("Couldn't select device!"));
}

namespace {

int countdownStreams(PrivatePulseServer &server)
{
    QString out;
    server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}, &out);
    return int(out.count(QStringLiteral("media.name = \"Countdown\"")));
}

} // namespace

// A beep hands its tone to the server and returns: it plays on a server
// that answers, and costs nothing on one that has stopped answering
// (SIGSTOP), even while tones are still pending there.
void TestPulseServer::beepsWithoutWaiting()
{
    PrivatePulseServer server({NullSink});
    QVERIFY(server.ready());
    PulseConnection connection(server.address(), 2000);
    PulseBeeper beeper(connection);
    connection.lock();
    QVERIFY(connection.connectLocked());
    connection.unlock();

    qint64 longest = 0;
    auto timedBeep = [&] {
        QElapsedTimer t;
        t.start();
        beeper.Beep(900, 200);
        longest = qMax(longest, t.elapsed());
    };
    timedBeep();
    QTRY_COMPARE_WITH_TIMEOUT(countdownStreams(server), 1, 1000);
    // Played to its end and let go.
    QTRY_COMPARE_WITH_TIMEOUT(countdownStreams(server), 0, 3000);

    QVERIFY(::kill(pid_t(server.pid()), SIGSTOP) == 0);
    for (int i = 0; i < 4; ++i) {
        timedBeep();
        QTest::qWait(250);
    }
    ::kill(pid_t(server.pid()), SIGCONT);
    QVERIFY2(longest < 50, qPrintable(QStringLiteral("a beep held its caller %1 ms").arg(longest)));

    // Once the server answers again the tones come back.
    QTest::qWait(2500);
    QTRY_COMPARE_WITH_TIMEOUT(countdownStreams(server), 0, 3000);
    timedBeep();
    QTRY_COMPARE_WITH_TIMEOUT(countdownStreams(server), 1, 1000);
}

void TestPulseServer::captureDeliversOnTheUiThread()
{
    PrivatePulseServer server({NullSource});
    QVERIFY(server.ready());
    Program program(server.address());
    WaveInRecorder recorder(program.mixer, program.waveIn);
    QVERIFY(recorder.SelectDevice(0));

    int buffers = 0;
    bool wrongShape = false;
    bool offThread = false;
    connect(&recorder, &WaveInRecorder::GotData, this, [&](QVector<qint16> &samples, qint32 &bytes) {
        ++buffers;
        wrongShape |= samples.size() != recorder.BufferSize() / 2 || bytes != recorder.BufferSize();
        offThread |= QThread::currentThread() != qApp->thread();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(recorder.StartRecord(44100, 2));
    QVERIFY(recorder.IsRecording());
    QTRY_VERIFY_WITH_TIMEOUT(buffers >= 1, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(buffers >= 12, 3000); // more than the ring holds: buffers come back
    QVERIFY(!wrongShape);
    QVERIFY(!offThread);

    QVERIFY(recorder.StopRecord());
    QVERIFY(!recorder.IsRecording());
    const int atStop = buffers;
    QTest::qWait(200);
    QCOMPARE(buffers, atStop);
}

void TestPulseServer::startOnAMissingDeviceFails()
{
    PrivatePulseServer server({NullSource});
    QVERIFY(server.ready());
    Program program(server.address());
    WaveInRecorder recorder(program.mixer, program.waveIn);
    QVERIFY(recorder.SelectDevice(0));
    QVERIFY(server.pactl({"unload-module", "module-null-source"}));
    QVERIFY(!recorder.StartRecord(44100, 2));
    QVERIFY(!recorder.IsRecording());
    QVERIFY(recorder.StopRecord());
}

QTEST_MAIN(TestPulseServer)
#include "tst_PulseServer.moc"
