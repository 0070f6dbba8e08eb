// The FFmpeg capture engine, for real: an Xvfb screen, the test PulseAudio
// server's null source, files read back by libavformat and GStreamer.

#include "MediaProbe.h"
#include "SyncStimuli.h"
#include "audio/PrivatePulseServer.h"
#include "platform/capture/module/FfmpegScreenCapture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <QScopeGuard>

#include <xcb/xcb.h>

#include <poll.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

// Records real pictures and sound with FfmpegScreenCapture and judges the result from the finished
// file: its streams and stamps, decoded frames, sound levels and playback through GStreamer. main
// picks one of three roles from the environment: a child that records until it is killed, a child
// whose display is taken away, or the test run itself on an Xvfb screen. DISPLAY has to be set
// before the QApplication is built, and the scenes repaint through its event loop, so tests that
// need moving pictures wait with runFor rather than sleep. The tests share the two scenes, the
// mouse pointer, the environment and one temporary folder, so a test that changes the pointer or
// the environment puts it back.
extern char **environ;

namespace {

using TestSupport::runFor;

// A window at a fixed place of the screen: a solid colour on top and a patch
// of noise below that changes 30 times a second, so that every frame differs
// (small enough for the bit rates to hold it).
class Scene : public QWidget {
public:
    // noiseCells sets how hard the picture is to encode. 16 gives a noise image of 16 x 8 cells
    // drawn at 64 x 32 pixels, 40 gives 40 x 20 cells drawn at 160 x 80.
    Scene(const QRect &where, QColor colour, int noiseCells) : m_colour(colour), m_cells(noiseCells)
    {
        // Without a frame and without the window manager the window lands exactly on the given
        // rectangle. The tests compare colours at fixed pixels, so a title bar or a shifted window
        // would spoil them.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(where);
        // Fixes the pointer's shape over the scene: cursorAndHighlight samples pixels that the
        // arrow covers and others that it leaves free.
        setCursor(Qt::ArrowCursor);
        connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
        // At 24 fps the grabs are about 42 ms apart, so a repaint every 33 ms falls between two of
        // them.
        m_timer.start(33);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        QImage noise(m_cells, m_cells / 2, QImage::Format_RGB32);
        auto *rng = QRandomGenerator::global();
        for (int y = 0; y < noise.height(); ++y) {
            // A row of a 32-bit image can be written as QRgb values. Format_RGB32 expects the top
            // byte to be 0xff, hence the OR on the random value.
            auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = rng->generate() | 0xff000000u;
        }
        // In a 746 x 420 scene the patch starts at y = 210 + 40 = 250, and at x = 341 for 16 cells
        // or 293 for 40. Colour samples taken near the top left therefore see the solid colour
        // alone.
        p.drawImage(QRect(width() / 2 - m_cells * 2, height() / 2 + 40, m_cells * 4, m_cells * 2), noise);
    }

private:
    QColor m_colour;
    int m_cells;
    QTimer m_timer;
};

// Lets the event loop paint for a while (the capture runs on its own threads).
void setRect(ScreenCapture &c, const QRect &r)
{
    // Mode 0 records the given rectangle. A test that wants another mode has to set CaptureMode
    // after calling setRect, or it is reset here.
    c.CaptureMode = 0;
    c.CaptureTop = r.top();
    c.CaptureLeft = r.left();
    c.CaptureWidth = r.width();
    c.CaptureHeight = r.height();
}

// The three areas fit a 1920 x 1080 screen and do not overlap: the blue one, for example, ends at
// x = 1745 and y = 979. They have the size of the recorded picture, 746 x 420, so a pixel of the
// area is the same pixel of the output.
const QRect RedArea(100, 100, 746, 420);
const QRect BlueArea(1000, 560, 746, 420);
const QRect CardArea(1000, 60, 746, 420);

bool gstreamerReads(const QString &file, QString *out)
{
    QProcess p;
    p.start(QStringLiteral("gst-discoverer-1.0"), {file});
    p.waitForFinished(30000);
    *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // A clean exit is not enough: the report must also name a video stream. Both output channels
    // go to the caller so that a failed check can show them.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && out->contains(QStringLiteral("video"));
}

// Decodes the whole file through GStreamer, as the review window plays it.
bool gstreamerPlays(const QString &file, QString *out)
{
    QProcess p;
    // fakesink throws the decoded data away and by default does not wait for the clock, so this
    // takes decoding time rather than the length of the recording.
    p.start(QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + file,
             QStringLiteral("!"), QStringLiteral("decodebin"), QStringLiteral("!"), QStringLiteral("fakesink")});
    p.waitForFinished(60000);
    *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Free bytes of the file system that holds `path`.
qint64 freeBytes(const QString &path)
{
    struct statvfs v {};
    if (statvfs(QFile::encodeName(path).constData(), &v) != 0)
        return -1;
    // f_bavail counts in units of f_frsize, not f_bsize. The 64-bit casts come before the product
    // so that a large disk does not overflow it. A failed query gives -1 instead.
    return qint64(v.f_bavail) * qint64(v.f_frsize);
}

// A PulseAudio server of the test's own, which it may kill: a sine source as
// its only input, so that the sound before the kill is not silent.
class PrivateSoundServer {
public:
    // Returns once the server answers, its process has ended, or about ten seconds have passed. It
    // reports no failure itself, so the caller has to ask answers() before relying on the server.
    explicit PrivateSoundServer(const QString &dir) : m_dir(dir)
    {
        // The changes go into a copy that the child process gets. The test's own environment, and
        // with it the sound server the other tests use, stays as it is.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir);
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With --daemonize=no the server stays the direct child, so the process id that kill()
        // uses is the server's own. -n skips the default configuration, which leaves the two
        // modules named here: the socket and the source \"tone\". The idle time of -1 keeps the
        // server up while no client is connected.
        m_process.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=0"), QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket()),
                         QStringLiteral("-L"), QStringLiteral("module-sine-source source_name=tone frequency=440")});
        QElapsedTimer t;
        t.start();
        // The state is tested as well as the time, so a server that could not start or that quit
        // at once does not cost the full ten seconds.
        while (m_process.state() != QProcess::NotRunning && t.elapsed() < 10000 && !answers())
            QTest::qWait(100);
    }
    ~PrivateSoundServer()
    {
        // After kill() the process is already reaped and there is nothing left to do here.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QString server() const { return QStringLiteral("unix:") + socket(); }
    // Asks through a separate pactl process whose PULSE_SERVER names this server. No answer within
    // three seconds counts as no.
    bool answers() const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), server());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // SIGKILL leaves the server no time to say goodbye to its clients, so the capture sees its
    // connection break. The wait afterwards reaps the process, so that the destructor finds it not
    // running.
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    // Both the module's socket argument and the address given to clients come from here, so they
    // cannot drift apart.
    QString socket() const { return m_dir + QStringLiteral("/native"); }
    QString m_dir;
    QProcess m_process;
};

} // namespace

// Declared early because the tests above the definition call it. The default size belongs here, as
// C++ lets a default argument be given once, and it must stay large enough for the scene areas.
static pid_t spawnScreen(QByteArray *display, const char *size = "1920x1080x24");

// Qt Test runs the private slots in the order declared, with initTestCase first and
// cleanupTestCase last, and runs a test once for each row of its _data slot. The scenes and the
// extra sound sources made at the start serve the whole run.
class TestScreenCapture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsAsfWithWmv2AndWma();
    void pauseLeavesPausedTimeOutAndAppliesNewArea();
    void pauseAndRestartAtOnceDuringALargeFrame();
    void recordsAgainWithNewProperties();
    void ratesLandInTheFile_data();
    void ratesLandInTheFile();
    void higherBitRateGivesLargerFile();
    void areaModes_data();
    void areaModes();
    void cursorAndHighlight_data();
    void cursorAndHighlight();
    void badInputLeavesErrorAndObjectUsable_data();
    void badInputLeavesErrorAndObjectUsable();
    void fullDiskIsReported();
    void diskFilledWhileRecordingIsToldAtOnce();
    void lostSoundServerLeavesPictureAndSilence();
    void blockSourceIsRecordedWhole();
    void noSoundServerGivesVideoOnly();
    void stalledMicrophoneIsFilledWithSilence();
    void killedCapturePlaysUpToTheKill();
    void clickSoundsWithItsPicture_data();
    void clickSoundsWithItsPicture();
    void lostDisplayIsToldAndTheFileCompleted();
    void listsEncodersAndSources();
    void cleanupTestCase();

private:
    QString record(FfmpegScreenCapture &c, int ms);
    QTemporaryDir m_dir;
    QString m_stallSource; // a null source of this test's own, which it may suspend
    // The module index as pactl printed it. Empty means the source could not be added, in which
    // case the test that needs it is skipped.
    QString m_stallModule;
    QString m_toneSource; // module-sine-source: two-second blocks, rendered ahead
    QString m_toneModule;
    std::unique_ptr<Scene> m_red, m_blue;
    // Numbers the files that record() writes. A second recording thus gets a new name, which
    // recordsAgainWithNewProperties needs to compare the first file before and after.
    int m_count = 0;
};

void TestScreenCapture::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_red = std::make_unique<Scene>(RedArea, QColor(220, 30, 30), 16);
    m_blue = std::make_unique<Scene>(BlueArea, QColor(30, 30, 220), 40); // more than 700 kbit/s holds well
    QVERIFY(QTest::qWaitForWindowExposed(m_red.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_blue.get()));
    QCursor::setPos(5, 5); // out of the scenes unless a test moves it
    runFor(200);

    // The process id in the name keeps two runs apart when they share one sound server.
    m_stallSource = QStringLiteral("capture_test_mic_%1").arg(QCoreApplication::applicationPid());
    // pactl prints the index of the new module followed by a line break. The break is trimmed
    // because cleanupTestCase passes the index on to unload-module.
    m_stallModule = TestSupport::runCommand(QStringLiteral("pactl"),
                                            {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                             QStringLiteral("source_name=") + m_stallSource})
                        .trimmed();
    m_toneSource = QStringLiteral("capture_test_tone_%1").arg(QCoreApplication::applicationPid());
    m_toneModule = TestSupport::runCommand(QStringLiteral("pactl"),
                                           {QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                                            QStringLiteral("source_name=") + m_toneSource,
                                            QStringLiteral("frequency=440")})
                       .trimmed();
}

void TestScreenCapture::cleanupTestCase()
{
    // The modules live in the sound server and would outlast this process, so they are unloaded by
    // index. An empty index means nothing was loaded.
    for (const QString &module : {m_stallModule, m_toneModule})
        if (!module.isEmpty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
}

// The caller sets area, rates and sources beforehand; the output name is replaced here. An empty
// result means the start failed and lastError() says why. An error during the recording or the
// stop still returns the name, so callers check both.
QString TestScreenCapture::record(FfmpegScreenCapture &c, int ms)
{
    c.OutputFile = m_dir.filePath(QStringLiteral("rec%1.wmv").arg(++m_count));
    c.StartCapture();
    if (!c.lastError().isEmpty())
        return {};
    runFor(ms);
    c.StopCapture();
    return c.OutputFile;
}

void TestScreenCapture::recordsAsfWithWmv2AndWma()
{
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    const QString file = record(c, 3000);
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));

    const ProbedFile f = probeFile(file);
    QVERIFY(f.opened);
    QCOMPARE(f.format, QStringLiteral("asf"));
    QVERIFY(f.video() && f.audio());
    QCOMPARE(f.video()->codec, QStringLiteral("wmv2"));
    QCOMPARE(f.video()->width, 746);
    QCOMPARE(f.video()->height, 420);
    QCOMPARE(f.audio()->codec, QStringLiteral("wmav2"));
    QVERIFY(f.audio()->channels <= 2 && f.audio()->sampleRate <= 48000);
    // The slack of 0.3 s covers the time that starting and stopping take around the three seconds
    // of waiting.
    QVERIFY2(qAbs(f.durationSeconds - 3.0) <= 0.3, qPrintable(QString::number(f.durationSeconds)));
    // No frame rate was set, so this holds the engine to its default of 24: three seconds of
    // picture should give 72 frames, within two.
    QVERIFY2(qAbs(double(f.video()->packets) - f.pictureSeconds() * 24) <= 2,
             qPrintable(QStringLiteral("%1 frames in %2 s").arg(f.video()->packets).arg(f.pictureSeconds())));
    // The sound's priming lies just before the first picture, no more.
    QVERIFY2(f.durationSeconds - f.pictureSeconds() < 0.1, qPrintable(QString::number(f.durationSeconds)));
    // The sound lasts as long as the picture.
    QVERIFY2(qAbs(f.audio()->lastSeconds - f.video()->lastSeconds) < 0.2,
             qPrintable(QStringLiteral("%1 / %2").arg(f.audio()->lastSeconds).arg(f.video()->lastSeconds)));

    // Negative numbers count from the end, so this asks for the first and the last frame.
    const std::vector<QImage> frames = decodeFrames(file, {0, -1});
    QVERIFY(!frames[0].isNull() && frames[0] != frames[1]); // the area changed
    // The sample lies in the solid part, away from the noise. The scene's red is (220, 30, 30);
    // limits of 180 and 80 leave room for what lossy coding and colour conversion do to it.
    const QColor top = meanColor(frames[1], QRect(20, 20, 200, 100));
    QVERIFY2(top.red() > 180 && top.blue() < 80, qPrintable(top.name()));

    QString out;
    QVERIFY2(gstreamerReads(file, &out), qPrintable(out));
}

void TestScreenCapture::pauseLeavesPausedTimeOutAndAppliesNewArea()
{
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.OutputFile = m_dir.filePath(QStringLiteral("paused.wmv"));
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    runFor(2000);
    c.PauseCapture();
    runFor(2000);
    // The new area is set while paused and is picked up by the next StartCapture, which continues
    // the same file.
    setRect(c, BlueArea);
    c.FrameRate = 50; // not an area property: the running file keeps 24 fps
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    runFor(2000);
    c.StopCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));

    const ProbedFile f = probeFile(c.OutputFile);
    QVERIFY(f.video() && f.audio());
    // Two seconds on each side of the pause make four. Had the paused time been recorded, the file
    // would last about six.
    QVERIFY2(qAbs(f.durationSeconds - 4.0) <= 0.3, qPrintable(QString::number(f.durationSeconds)));
    // Four seconds at 24 fps are 96 frames. If the 50 set during the pause had taken hold, the
    // second half alone would bring 100.
    QVERIFY2(qAbs(double(f.video()->packets) - 4.0 * 24) <= 3, qPrintable(QString::number(f.video()->packets)));
    QVERIFY2(qAbs(f.audio()->lastSeconds - f.video()->lastSeconds) < 0.2,
             qPrintable(QStringLiteral("%1 / %2").arg(f.audio()->lastSeconds).arg(f.video()->lastSeconds)));

    int total = 0;
    // Frame 24 lies one second after the start and -24 one second before the end, both well away
    // from the change of area at about two seconds.
    const std::vector<QImage> frames = decodeFrames(c.OutputFile, {24, -24}, &total);
    const QColor before = meanColor(frames[0], QRect(20, 20, 200, 100));
    const QColor after = meanColor(frames[1], QRect(20, 20, 200, 100));
    QVERIFY2(before.red() > 180 && before.blue() < 80, qPrintable(before.name()));
    QVERIFY2(after.blue() > 180 && after.red() < 80, qPrintable(after.name()));
}

// A 3840 x 2160 screen takes the grabber 5 to 20 ms a frame. A pause and a
// restart with a new area that both fall within one such frame (as the
// return from screen mode does) must still give the new area: every trip's
// last frame shows the rectangle, red, not the whole blue screen shrunk.
void TestScreenCapture::pauseAndRestartAtOnceDuringALargeFrame()
{
    QByteArray display;
    const pid_t screen = spawnScreen(&display, "3840x2160x24");
    if (screen <= 0)
        QSKIP("no Xvfb of the test's own could be started");
    // Scope guards run in reverse order of declaration: DISPLAY is restored first, then the X
    // connection is closed, and the server is ended last. They also run when a QVERIFY leaves the
    // function early.
    const auto endScreen = qScopeGuard([&] {
        kill(screen, SIGTERM);
        waitpid(screen, nullptr, 0);
    });
    // The screen blue, the rectangle red, drawn on the root window of a
    // display where nothing draws over it.
    xcb_connection_t *x = xcb_connect(display.constData(), nullptr);
    QVERIFY(x && !xcb_connection_has_error(x));
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(x); });
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const xcb_gcontext_t gc = xcb_generate_id(x);
    const QRect stage(1200, 900, 746, 420);
    // The colour goes to the server as a raw pixel value, which on this 24-bit screen reads as
    // red, green, blue: 0x1e1ee6 is (30, 30, 230) and 0xdc1e1e is (220, 30, 30).
    const auto fill = [&](uint32_t rgb, const QRect &r) {
        xcb_change_gc(x, gc, XCB_GC_FOREGROUND, &rgb);
        const xcb_rectangle_t rect{int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())};
        xcb_poly_fill_rectangle(x, root, gc, 1, &rect);
    };
    const uint32_t noExposures = 0;
    // The lambda above uses this graphics context, so it has to be created before the first fill.
    xcb_create_gc(x, gc, root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    fill(0x1e1ee6, QRect(0, 0, 3840, 2160));
    fill(0xdc1e1e, stage);
    // xcb queues its requests. Waiting for the reply to a later request proves that the server has
    // handled the fills before it. The reply is allocated with malloc, so it is released with
    // free.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)); // drawn before the first grab

    const QByteArray ownDisplay = qgetenv("DISPLAY");
    // The engine looks up DISPLAY when a capture starts, so changing it here sends the captures to
    // the large screen. The QApplication made its connection earlier and stays on its own screen.
    qputenv("DISPLAY", display);
    const auto restoreDisplay = qScopeGuard([&] { qputenv("DISPLAY", ownDisplay); });
    QStringList trips;
    bool allRed = true;
    for (int trip = 0; trip < 10; ++trip) {
        FfmpegScreenCapture c;
        c.FrameRate = 50; // the grabber is busy most of the time
        // Each trip begins with the whole screen. The setRect call after the pause switches to
        // mode 0 and the red rectangle.
        c.CaptureMode = 3;
        c.OutputFile = m_dir.filePath(QStringLiteral("trip%1.wmv").arg(trip));
        c.StartCapture();
        QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
        // At 50 fps a frame lasts 20 ms. The waits of 300, 307, 314, 321 ms and so on leave
        // remainders of 0, 7, 14, 1, 8, 15, 2, 9, 16 and 3 ms. Sleeping without events is fine
        // here, as the picture on this screen does not change.
        QThread::msleep(300 + 7 * trip); // lands the pause at a different point of a frame each trip
        c.PauseCapture();
        setRect(c, stage);
        c.StartCapture();
        QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
        QThread::msleep(500);
        c.StopCapture();
        QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
        const std::vector<QImage> last = decodeFrames(c.OutputFile, {-1});
        QVERIFY(last.size() == 1 && !last[0].isNull());
        // If the old area were still in use, the screen shrunk to 746 x 420 would put the red at
        // about x 233 to 378 and y 175 to 257. That covers roughly a quarter of this sample,
        // giving a mean red near 80, far below the limit of 180.
        const QColor seen = meanColor(last[0], QRect(200, 120, 300, 150));
        trips << seen.name();
        allRed = allRed && seen.red() > 180 && seen.blue() < 80;
    }
    // Checked after the loop, so that a failure lists the colour of each trip and shows how often
    // it happens.
    QVERIFY2(allRed, qPrintable(trips.join(u' ')));
}

void TestScreenCapture::recordsAgainWithNewProperties()
{
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    const QString first = record(c, 1000);
    QVERIFY2(!first.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = f.readAll();
    f.close();

    setRect(c, BlueArea);
    // Between two recordings a new frame rate does take effect, unlike the change made during a
    // pause in the test above.
    c.FrameRate = 12;
    const QString second = record(c, 1000);
    QVERIFY2(!second.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
    // Opening the file again reads it from the disk anew, after the second recording has been
    // finished by the same object.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), firstBytes); // the first file is left alone

    const ProbedFile p = probeFile(second);
    QVERIFY(p.video());
    QCOMPARE(av_q2d(p.video()->frameRate), 12.0);
    const QColor top = meanColor(decodeFrames(second, {-1})[0], QRect(20, 20, 200, 100));
    QVERIFY2(top.blue() > 180 && top.red() < 80, qPrintable(top.name()));
}

void TestScreenCapture::ratesLandInTheFile_data()
{
    QTest::addColumn<float>("fps");
    QTest::addColumn<int>("bitRate");
    QTest::newRow("12 fps, 700 kbit/s") << 12.0f << 700000;
    QTest::newRow("24 fps, 1500 kbit/s") << 24.0f << 1500000;
    QTest::newRow("50 fps, 700 kbit/s") << 50.0f << 700000;
    QTest::newRow("50 fps, 1500 kbit/s") << 50.0f << 1500000;
}

void TestScreenCapture::ratesLandInTheFile()
{
    QFETCH(float, fps);
    QFETCH(int, bitRate);
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.FrameRate = fps;
    c.VideoBitRate = bitRate;
    const QString file = record(c, 2000);
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));

    const ProbedFile f = probeFile(file);
    QVERIFY(f.video());
    // WMV2's header holds the bit rate in kibibits; the packets keep to it.
    const QByteArray &x = f.video()->extradata;
    QVERIFY(x.size() >= 2);
    // The first two bytes form one big-endian number whose low 11 bits are the rate. 700000 / 1024
    // gives 683 and 1500000 / 1024 gives 1464, both below the 2047 that fit.
    const int bits = (uchar(x[0]) << 8) | uchar(x[1]);
    QCOMPARE(bits & 0x7ff, bitRate / 1024);
    const double measured = f.video()->bytes * 8.0 / f.durationSeconds;
    // An encoder may overshoot on a short clip, so the measured rate gets half as much again:
    // 1050000 bit/s for a setting of 700000.
    QVERIFY2(measured < bitRate * 1.5, qPrintable(QString::number(measured)));
    QVERIFY2(qAbs(double(f.video()->packets) - f.pictureSeconds() * fps) <= 2,
             qPrintable(QStringLiteral("%1 frames in %2 s").arg(f.video()->packets).arg(f.pictureSeconds())));
    // Stamps a frame apart: the rate is in the file, not only in the count.
    const double span = f.video()->lastSeconds - f.video()->firstSeconds;
    // There is one gap fewer than there are frames: 48 frames at 24 fps span 47 gaps, about 1.96 s
    // from first to last stamp.
    QVERIFY2(qAbs(span * fps - (f.video()->packets - 1)) <= 1.5, qPrintable(QString::number(span)));

    QString out;
    QVERIFY2(gstreamerPlays(file, &out), qPrintable(out));
}

void TestScreenCapture::higherBitRateGivesLargerFile()
{
    qint64 sizes[2] = {};
    const int rates[2] = {700000, 1500000};
    for (int i = 0; i < 2; ++i) {
        FfmpegScreenCapture c;
        // The blue scene has the larger noise patch. A picture that fits into the lower rate would
        // give files of nearly equal size at both settings.
        setRect(c, BlueArea);
        c.VideoBitRate = rates[i];
        const QString file = record(c, 3000);
        QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
        sizes[i] = QFileInfo(file).size();
    }
    // The rates differ by a factor of about 2.1. Asking for 1.3 allows for headers, sound and an
    // encoder that does not use its full budget.
    QVERIFY2(sizes[1] > sizes[0] * 1.3, qPrintable(QStringLiteral("%1 vs %2").arg(sizes[1]).arg(sizes[0])));
}

// Each area kind, read back through the picture: where the red scene lands.
void TestScreenCapture::areaModes_data()
{
    // The rectangle, 373 wide and already 420 high, is not scaled: bars of about 186 pixels flank
    // it, so x = 60 is black and x = 373 is red. With the pointer at (800, 500) the area starts at
    // (427, 290), so (200, 100) shows screen point (627, 390) in the red scene and (600, 350)
    // shows (1027, 640) in the blue one. For the full screen the scale is about 0.39, so (60, 60)
    // shows roughly (154, 154).
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("red");   // a point of the output that shows the red scene
    QTest::addColumn<QPoint>("other"); // one that does not
    // A narrower area is scaled to the output's height, with black bars beside it.
    QTest::newRow("rectangle, aspect kept") << 0 << QRect(RedArea.topLeft(), QSize(373, 420)) << QPoint(5, 5)
                                            << QPoint(373, 50) << QPoint(60, 50);
    // Around the mouse: the output's size, centred on the pointer.
    QTest::newRow("around the mouse") << 2 << QRect() << (RedArea.topLeft() + QPoint(700, 400))
                                      << QPoint(200, 100) << QPoint(600, 350);
    // Around the mouse near the corner: kept inside the screen.
    QTest::newRow("around the mouse, kept inside") << 2 << QRect() << QPoint(3, 3) << QPoint(120, 120)
                                                   << QPoint(40, 40);
    // The whole screen, scaled down: the scene at (100,100) lands near (39,39).
    QTest::newRow("full screen") << 3 << QRect() << QPoint(5, 5) << QPoint(60, 60) << QPoint(20, 300);
}

void TestScreenCapture::areaModes()
{
    QFETCH(int, mode);
    QFETCH(QRect, rect);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, red);
    QFETCH(QPoint, other);
    // Mode 2 centres its area on the pointer, so the pointer has to be in place before the
    // recording starts.
    QCursor::setPos(pointer);
    runFor(100);
    FfmpegScreenCapture c;
    setRect(c, rect);
    // Set after setRect, which resets the mode to 0. In the rows without a rectangle, setRect
    // leaves a width and height of 0, which modes 2 and 3 have to ignore.
    c.CaptureMode = mode;
    // The arrow could otherwise lie over a sampled point.
    c.CaptureCursor = false;
    const QString file = record(c, 600);
    // Moved back before the first check, because a failing QVERIFY leaves the function at once and
    // the next tests expect the pointer outside the scenes.
    QCursor::setPos(5, 5);
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
    const QImage last = decodeFrames(file, {-1})[0];
    QCOMPARE(last.size(), QSize(746, 420));
    const QColor r = meanColor(last, QRect(red, QSize(6, 6)));
    const QColor o = meanColor(last, QRect(other, QSize(6, 6)));
    QVERIFY2(r.red() > 170 && r.blue() < 90 && r.green() < 90, qPrintable(r.name()));
    // The second point may be black, blue or bare screen; it just must not pass the test for red
    // applied to the first.
    QVERIFY2(!(o.red() > 170 && o.blue() < 90 && o.green() < 90), qPrintable(o.name()));
}

void TestScreenCapture::cursorAndHighlight_data()
{
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<bool>("highlight");
    QTest::newRow("no cursor") << false << false;
    QTest::newRow("cursor") << true << false;
    QTest::newRow("highlight only") << false << true;
}

void TestScreenCapture::cursorAndHighlight()
{
    QFETCH(bool, cursor);
    QFETCH(bool, highlight);
    // The pointer over the solid part of the red scene.
    const QPoint pointer = RedArea.topLeft() + QPoint(300, 100);
    // The pointer stands 100 pixels below the scene's top edge, well above the noise, so the three
    // samples differ by nothing but what the engine draws.
    QCursor::setPos(pointer);
    runFor(200);
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.CaptureCursor = cursor;
    c.HighlightCursor = highlight;
    const QString file = record(c, 1000);
    QCursor::setPos(5, 5);
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));

    const QImage last = decodeFrames(file, {-1})[0];
    QVERIFY(!last.isNull());
    const QPoint at = pointer - RedArea.topLeft();
    // The arrow reaches right and down from its hot spot; the highlight all round.
    const QColor underArrow = meanColor(last, QRect(at + QPoint(1, 3), QSize(4, 6)));
    const QColor besideHotSpot = meanColor(last, QRect(at + QPoint(-14, -14), QSize(6, 6)));
    const QColor background = meanColor(last, QRect(at + QPoint(80, 0), QSize(10, 10)));
    // Adds up the differences of the three channels. The threshold of 60 is meant to pass over
    // coding noise and still catch an arrow or a highlight on the red.
    auto differs = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
    };
    // The highlight surrounds the hot spot and so also colours the pixels under the arrow. The
    // sample to the upper left is out of the arrow's reach, so there the highlight alone makes a
    // difference.
    QCOMPARE(differs(underArrow, background), cursor || highlight);
    QCOMPARE(differs(besideHotSpot, background), highlight);
    // Yellow over red shows in the green channel. The scene's green is 30, so about 90 is needed.
    if (highlight)
        QVERIFY2(besideHotSpot.green() > background.green() + 60, qPrintable(besideHotSpot.name())); // yellowish
}

void TestScreenCapture::badInputLeavesErrorAndObjectUsable_data()
{
    QTest::addColumn<QString>("what");
    // A part of the message that lastError() must contain. Rewording a message in the engine can
    // therefore break a row here.
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("folder missing") << "folder" << "does not exist";
    QTest::newRow("no display") << "display" << "DISPLAY";
    QTest::newRow("zero-size rectangle") << "zero" << "empty";
    QTest::newRow("rectangle off the screen") << "offscreen" << "outside the screen";
    QTest::newRow("stop without start") << "stop" << "No capture";
    QTest::newRow("pause twice") << "pause2" << "already paused";
    QTest::newRow("pause without start") << "pause0" << "No capture";
    QTest::newRow("start while running") << "start2" << "already running";
    QTest::newRow("frame rate zero") << "fps0" << "frame rate";
}

void TestScreenCapture::badInputLeavesErrorAndObjectUsable()
{
    QFETCH(QString, what);
    QFETCH(QString, errorPart);
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.OutputFile = m_dir.filePath(QStringLiteral("bad-%1.wmv").arg(what));
    const QByteArray display = qgetenv("DISPLAY");

    if (what == QLatin1String("folder")) {
        // Neither of the two folders exists, and the engine is expected to refuse rather than
        // create them.
        c.OutputFile = m_dir.filePath(QStringLiteral("missing/sub/x.wmv"));
        c.StartCapture();
    } else if (what == QLatin1String("display")) {
        // DISPLAY is gone just for the duration of the start, and is back before any check can
        // leave the function.
        qunsetenv("DISPLAY");
        c.StartCapture();
        qputenv("DISPLAY", display);
    } else if (what == QLatin1String("zero")) {
        c.CaptureWidth = 0;
        c.CaptureHeight = 0;
        c.StartCapture();
    } else if (what == QLatin1String("offscreen")) {
        c.CaptureLeft = 5000;
        c.StartCapture();
    } else if (what == QLatin1String("stop")) {
        c.StopCapture();
    } else if (what == QLatin1String("pause2") || what == QLatin1String("start2")) {
        // Both rows need a running capture first, and the start must succeed, or the error
        // examined below would be the wrong one.
        c.StartCapture();
        QVERIFY(c.lastError().isEmpty());
        runFor(300);
        if (what == QLatin1String("pause2")) {
            c.PauseCapture();
            c.PauseCapture();
        } else {
            c.StartCapture();
        }
    } else if (what == QLatin1String("pause0")) {
        c.PauseCapture();
    } else if (what == QLatin1String("fps0")) {
        c.FrameRate = 0;
        c.StartCapture();
    }
    QVERIFY2(c.lastError().contains(errorPart), qPrintable(c.lastError()));
    // These three must be refused before the output file is created, so no empty file may be left
    // behind.
    if (what == QLatin1String("folder") || what == QLatin1String("zero") || what == QLatin1String("fps0"))
        QVERIFY(!QFile::exists(c.OutputFile));

    // Whatever state the failure left: stop what runs, then record normally.
    c.StopCapture();
    // Puts back the position, size and mode that a row may have changed; the next line does the
    // same for the frame rate.
    setRect(c, RedArea);
    c.FrameRate = 24;
    // In most rows the stop above finds nothing running and leaves an error of its own. record()
    // gives up on any error after the start, so this also shows that a successful start clears the
    // old one.
    const QString file = record(c, 800);
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
    const ProbedFile f = probeFile(file);
    // 800 ms at 24 fps would be 19 frames. Twelve is enough to show a working capture on a slow
    // machine.
    QVERIFY(f.video() && f.video()->packets >= 12);
}

void TestScreenCapture::fullDiskIsReported()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    // Linux answers each write to this device with \"no space left\", which gives a full disk
    // without having to fill one.
    c.OutputFile = QStringLiteral("/dev/full");
    c.StartCapture(); // the header may already fail here, or the first packets
    // Two courses are right: the start itself fails, or it succeeds and the error appears while
    // recording. In the second the reason must also survive StopCapture, which the check after
    // this block looks at.
    if (c.lastError().isEmpty()) {
        runFor(1500);
        QVERIFY2(c.lastError().contains(QStringLiteral("disk is full")), qPrintable(c.lastError()));
        c.StopCapture();
    }
    QVERIFY2(c.lastError().contains(QStringLiteral("disk is full")), qPrintable(c.lastError()));
    // Usable afterwards.
    const QString file = record(c, 500);
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
}

void TestScreenCapture::diskFilledWhileRecordingIsToldAtOnce()
{
    if (geteuid() != 0)
        QSKIP("mounting a small disk needs root");
    const QString disk = m_dir.filePath(QStringLiteral("small-disk"));
    QVERIFY(QDir().mkpath(disk));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=1500k"), QStringLiteral("tmpfs"), disk})
        != 0)
        QSKIP("a tmpfs could not be mounted here");
    // Declared before the capture object, so it runs after that object is destroyed. The lazy
    // unmount (-l) also works if something still holds a file open there.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk}); });
    FfmpegScreenCapture c;
    setRect(c, BlueArea);
    c.OutputFile = disk + QStringLiteral("/video.wmv");
    int failures = 0;
    QString told;
    QElapsedTimer clock;
    qint64 toldAt = -1;
    // The handler must run on the main thread, which it checks. The waits below therefore have to
    // process events, or the report could not arrive. toldAt stays at -1 until then.
    c.onFailure = [&](const QString &reason) {
        ++failures;
        told = reason;
        toldAt = clock.elapsed();
        QVERIFY(QThread::currentThread() == qApp->thread());
    };
    c.StartCapture();
    clock.start();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    runFor(2000);
    QVERIFY(toldAt < 0);
    // Something else takes the disk but for a few kilobytes, which the video
    // fills within a tenth of a second.
    const qint64 fillAt = clock.elapsed();
    {
        // The inner block closes the file before the waiting starts. QFile buffers its writes, and
        // closing pushes them to the disk.
        QFile filler(disk + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Leaves 8 KB. At 700 kbit/s that is 65536 bits, or about 0.09 s of video.
        filler.write(QByteArray(int(freeBytes(disk) - 8 * 1024), 'x'));
    }
    while (toldAt < 0 && clock.elapsed() < 20000)
        QTest::qWait(10);
    QVERIFY2(toldAt >= 0, qPrintable(QStringLiteral("%1 bytes free; %2").arg(freeBytes(disk)).arg(c.lastError())));
    QVERIFY2(toldAt - fillAt < 2000, qPrintable(QStringLiteral("filled at %1 ms, told at %2 ms").arg(fillAt).arg(toldAt)));
    QVERIFY2(told.contains(QStringLiteral("no space left on device"), Qt::CaseInsensitive), qPrintable(told));
    QCOMPARE(c.lastError(), told);
    // A further second of events gives a second report time to show up, so the count of one means
    // the failure is told once.
    runFor(1000);
    QCOMPARE(failures, 1);
    // The engine has stopped: Stop is harmless and keeps the reason.
    c.StopCapture();
    QCOMPARE(c.lastError(), told);
    // Nothing of the engine's is left on the disk but the video.
    QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden).join(u','), QStringLiteral("filler,video.wmv"));

    // What was written plays up to the moment the disk filled, and is
    // finished: its header holds its real length.
    const ProbedFile f = probeFile(c.OutputFile);
    QVERIFY(f.opened && f.video());
    const double filledSeconds = fillAt / 1000.0;
    // The length is compared with the moment the disk was filled, not the moment of the report. Up
    // to a second may be missing because the last packets found no room.
    QVERIFY2(qAbs(f.durationSeconds - filledSeconds) <= 1.0,
             qPrintable(QStringLiteral("%1 s long, full after %2 s").arg(f.durationSeconds).arg(filledSeconds)));
    QVERIFY2(qAbs(f.video()->lastSeconds - filledSeconds) <= 1.0, qPrintable(QString::number(f.video()->lastSeconds)));
    int total = 0;
    decodeFrames(c.OutputFile, {}, &total);
    // Frames that really decode are counted against the packets in the file; one may be lost at
    // the broken end. More than 24 means over a second of picture.
    QVERIFY2(total >= f.video()->packets - 1 && total > 24, qPrintable(QString::number(total)));
    QString out;
    QVERIFY2(gstreamerPlays(c.OutputFile, &out), qPrintable(out));

    // And records again where there is room.
    setRect(c, RedArea);
    const QString again = record(c, 500);
    QVERIFY2(!again.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
}

void TestScreenCapture::lostSoundServerLeavesPictureAndSilence()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    PrivateSoundServer server(runtime.path());
    if (!server.answers())
        QSKIP("no PulseAudio server of the test's own could be started");
    const SoundServerChoice choice(server.server().toLocal8Bit());

    // Declared after the server and the choice of server, so the capture is destroyed before
    // either of them.
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.OutputFile = m_dir.filePath(QStringLiteral("sound-lost.wmv"));
    QStringList lost, failed;
    c.onSoundLost = [&](const QString &reason) { lost << reason; };
    c.onFailure = [&](const QString &reason) { failed << reason; };
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    // The name proves that the sound comes from the private server; killing it would otherwise
    // have no effect on the recording.
    QCOMPARE(c.figures().soundSource, QStringLiteral("tone"));
    runFor(3000);
    server.kill();
    QElapsedTimer sinceKill;
    sinceKill.start();
    // Processes events so that the report can be delivered. The loop allows three seconds while
    // the check after it demands one, so a late report is measured rather than just missed.
    while (lost.isEmpty() && sinceKill.elapsed() < 3000)
        QTest::qWait(10);
    QVERIFY2(sinceKill.elapsed() < 1000, qPrintable(QString::number(sinceKill.elapsed())));
    runFor(3000);
    c.StopCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    QCOMPARE(lost.size(), 1);
    QVERIFY2(lost[0].contains(QStringLiteral("sound")), qPrintable(lost[0]));
    // Losing the sound is reported through onSoundLost alone. It must not count as a failure of
    // the capture, which goes on with the picture.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'|')));

    // Picture to the end; the tone up to the kill, silence after it.
    const ProbedFile f = probeFile(c.OutputFile);
    QVERIFY(f.video() && f.audio());
    QVERIFY2(qAbs(f.video()->lastSeconds - 6.0) <= 0.4, qPrintable(QString::number(f.video()->lastSeconds)));
    QVERIFY2(qAbs(double(f.video()->packets) - 6.0 * 24) <= 10, qPrintable(QString::number(f.video()->packets)));
    QVERIFY2(f.audio()->lastSeconds > f.video()->lastSeconds - 0.3, qPrintable(QString::number(f.audio()->lastSeconds)));
    // One level for each half second: six seconds give twelve, of which the last may be cut short,
    // hence at least eleven.
    const std::vector<double> levels = soundLevels(c.OutputFile, 0.5);
    QVERIFY2(levels.size() >= 11, qPrintable(QString::number(levels.size())));
    QStringList shown;
    for (double l : levels)
        shown << QString::number(l, 'f', 3);
    // Levels 0 to 4 cover the first 2.5 s, before the kill at three seconds. Levels 8 and up start
    // at 4.0 s and must be silent. The three between are left unchecked, since the change falls
    // among them.
    for (size_t i = 0; i < 5; ++i)
        QVERIFY2(levels[i] > 0.05, qPrintable(shown.join(u' ')));
    for (size_t i = 8; i < levels.size(); ++i)
        QVERIFY2(levels[i] < 0.001, qPrintable(shown.join(u' ')));
}

// module-sine-source renders two seconds at a time, ahead: every half second
// of the recording holds its tone, on both sides of a pause.
void TestScreenCapture::blockSourceIsRecordedWhole()
{
    if (m_toneModule.isEmpty())
        QSKIP("pactl could not add a sine source");
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.AudioSource = m_toneSource;
    c.OutputFile = m_dir.filePath(QStringLiteral("tone.wmv"));
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    QCOMPARE(c.figures().soundSource, m_toneSource);
    // 3.3 s is no multiple of the source's two-second block, so the pause and the stop both cut
    // into a block that is already rendered.
    runFor(3300);
    c.PauseCapture();
    runFor(1300);
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    runFor(3300);
    // Taken while the capture still runs, so that the count covers the recording and nothing that
    // stopping adds.
    const FfmpegScreenCapture::Figures during = c.figures();
    c.StopCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));

    const ProbedFile f = probeFile(c.OutputFile);
    QVERIFY(f.video() && f.audio());
    QVERIFY2(qAbs(f.video()->lastSeconds - 6.6) <= 0.4, qPrintable(QString::number(f.video()->lastSeconds)));
    // Sound rendered for times after the stop is not in the file.
    QVERIFY2(qAbs(f.audio()->lastSeconds - f.video()->lastSeconds) < 0.3,
             qPrintable(QStringLiteral("%1 / %2").arg(f.audio()->lastSeconds).arg(f.video()->lastSeconds)));
    const std::vector<double> levels = soundLevels(c.OutputFile, 0.5);
    QStringList shown;
    for (double l : levels)
        shown << QString::number(l, 'f', 3);
    QVERIFY2(levels.size() >= size_t(f.video()->lastSeconds / 0.5) - 1, qPrintable(shown.join(u' ')));
    // For 6.6 s the division gives 13, so levels 0 to 11 are checked. The last one is left out, as
    // it may hold only part of a half second.
    for (size_t i = 0; i + 1 < size_t(f.video()->lastSeconds / 0.5); ++i)
        QVERIFY2(levels[i] > 0.05, qPrintable(QStringLiteral("half second %1: %2").arg(i).arg(shown.join(u' '))));
    // The engine fills gaps with silence and counts the samples. At 48 kHz this limit is a tenth
    // of a second for the whole take.
    QVERIFY2(during.silenceSamples < 4800, qPrintable(QString::number(during.silenceSamples)));
}

void TestScreenCapture::noSoundServerGivesVideoOnly()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Remembers whether the variable existed at all: an unset variable and an empty one both read
    // as empty, but they are restored differently.
    const bool had = qEnvironmentVariableIsSet("PULSE_SERVER");
    // Points to a socket that does not exist in the temporary folder, so connecting fails.
    qputenv("PULSE_SERVER", m_dir.filePath(QStringLiteral("no-such-socket")).prepend(QStringLiteral("unix:")).toLocal8Bit());
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    const QString file = record(c, 1500);
    // Restored before the first check, since a failing QVERIFY would return and leave the later
    // tests without a sound server.
    if (had)
        qputenv("PULSE_SERVER", server);
    else
        qunsetenv("PULSE_SERVER");
    QVERIFY2(!file.isEmpty() && c.lastError().isEmpty(), qPrintable(c.lastError()));
    const ProbedFile f = probeFile(file);
    QVERIFY(f.video());
    // With no server at the start the file has no sound stream at all. That differs from a server
    // lost on the way, where the stream goes on with silence.
    QVERIFY(!f.audio());
    QVERIFY2(qAbs(f.durationSeconds - 1.5) <= 0.3, qPrintable(QString::number(f.durationSeconds)));
}

void TestScreenCapture::stalledMicrophoneIsFilledWithSilence()
{
    if (m_stallModule.isEmpty())
        QSKIP("pactl could not add a source of the test's own");
    FfmpegScreenCapture c;
    setRect(c, RedArea);
    c.AudioSource = m_stallSource;
    c.OutputFile = m_dir.filePath(QStringLiteral("stalled.wmv"));
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    QCOMPARE(c.figures().soundSource, m_stallSource);
    runFor(700);
    // A suspended source delivers nothing: the muxer must still get sound.
    const QStringList suspend{QStringLiteral("suspend-source"), m_stallSource};
    QCOMPARE(QProcess::execute(QStringLiteral("pactl"), suspend + QStringList{QStringLiteral("1")}), 0);
    runFor(2000);
    QProcess::execute(QStringLiteral("pactl"), suspend + QStringList{QStringLiteral("0")});
    runFor(700);
    const FfmpegScreenCapture::Figures during = c.figures();
    c.StopCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    // The source is suspended for two seconds. At 48 kHz more than one of them must have been
    // filled in, which shows that the gap was noticed and bridged.
    QVERIFY2(during.silenceSamples > 48000, qPrintable(QString::number(during.silenceSamples)));
    const ProbedFile f = probeFile(c.OutputFile);
    QVERIFY(f.video() && f.audio());
    // 0.7 + 2 + 0.7 s: the stalled stretch counts as recorded time, unlike a pause.
    QVERIFY2(qAbs(f.durationSeconds - 3.4) <= 0.3, qPrintable(QString::number(f.durationSeconds)));
    QVERIFY2(qAbs(f.audio()->lastSeconds - f.video()->lastSeconds) < 0.2,
             qPrintable(QStringLiteral("%1 / %2").arg(f.audio()->lastSeconds).arg(f.video()->lastSeconds)));
}

void TestScreenCapture::killedCapturePlaysUpToTheKill()
{
    const QString file = m_dir.filePath(QStringLiteral("killed.wmv"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is this same program. main sees the variable and calls childCapture instead of
    // running the tests.
    env.insert(QStringLiteral("VANTOREL_CAPTURE_CHILD"), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // The child's start-up is part of these five seconds, so the checks below ask for just over
    // three seconds of video.
    runFor(5000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());

    const ProbedFile f = probeFile(file);
    QVERIFY(f.opened);
    QVERIFY(f.video() && f.audio());
    // Everything up to about a second before the kill is there.
    QVERIFY2(f.video()->lastSeconds > 3.0, qPrintable(QString::number(f.video()->lastSeconds)));
    int total = 0;
    decodeFrames(file, {}, &total);
    QVERIFY2(total > 3 * 24, qPrintable(QString::number(total)));
    QString out;
    QVERIFY2(gstreamerPlays(file, &out), qPrintable(out));
}

void TestScreenCapture::clickSoundsWithItsPicture_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<float>("fps");
    QTest::newRow("source that starts late") << false << 24.0f;
    QTest::newRow("source already running") << true << 24.0f;
    QTest::newRow("source already running, 50 fps") << true << 50.0f;
}

// A microphone over a sink's monitor, as USB and Bluetooth inputs often are,
// delivers its first sound well after its stream starts. A click and a
// change of the picture, each timed by when it really reached the source or
// the screen, lie together in the file as a player decodes it: the sound at
// most 45 ms before its picture and at most 60 ms after, at the start, in the
// middle, after a pause and seconds later.
void TestScreenCapture::clickSoundsWithItsPicture()
{
    using Clock = std::chrono::steady_clock;
    QFETCH(bool, running);
    QFETCH(float, fps);
    // The clicks are played into the sink \"room\". Its monitor feeds late_mic, which is the
    // source the capture records from.
    PrivatePulseServer server({QStringLiteral("module-null-sink sink_name=room"),
                               QStringLiteral("module-remap-source source_name=late_mic master=room.monitor")});
    QVERIFY(server.ready());
    const SoundServerChoice choice(server.address());
    QProcess listener; // another program that records from the source already
    if (running) {
        // The recorded bytes are thrown away; without this QProcess would collect them in memory.
        listener.setStandardOutputFile(QProcess::nullDevice());
        listener.start(QStringLiteral("parec"), {QStringLiteral("--server=") + QString::fromLocal8Bit(server.address()),
                                                 QStringLiteral("-d"), QStringLiteral("late_mic"), QStringLiteral("--raw")});
        QVERIFY(listener.waitForStarted());
        // Gives the source time to be running for the other program before the capture joins it.
        runFor(1500);
    }
    Clicker clicker(server.address(), "room");
    QVERIFY(clicker.ok());
    Card card(CardArea);
    runFor(300);

    FfmpegScreenCapture c;
    setRect(c, CardArea);
    c.FrameRate = fps;
    c.AudioSource = QStringLiteral("late_mic");
    c.OutputFile = m_dir.filePath(QStringLiteral("clicks-%1-%2.wmv").arg(int(running)).arg(fps));
    std::vector<SyncEvent> events;
    const auto changeWithClick = [&](const QString &when) {
        // Even events turn the card white and odd ones black, so each event is a visible change
        // from the one before.
        const Clock::time_point shown = card.show(events.size() % 2 ? 0x000000 : 0xffffff);
        const std::optional<Clock::time_point> heard = clicker.click();
        QVERIFY2(heard, qPrintable(when));
        events.push_back({when, shown, *heard});
    };
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    QCOMPARE(c.figures().soundSource, QStringLiteral("late_mic"));
    runFor(400);
    changeWithClick(QStringLiteral("at the start"));
    runFor(2500);
    changeWithClick(QStringLiteral("mid-take"));
    runFor(3000);
    changeWithClick(QStringLiteral("3 s later"));
    runFor(800);
    c.PauseCapture();
    runFor(1000);
    c.StartCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));
    runFor(400);
    changeWithClick(QStringLiteral("after Resume"));
    runFor(2500);
    changeWithClick(QStringLiteral("2.5 s after Resume"));
    runFor(800);
    c.StopCapture();
    QVERIFY2(c.lastError().isEmpty(), qPrintable(c.lastError()));

    QString told;
    const std::vector<double> offsets = soundAgainstPicture(c.OutputFile, events, &told);
    qInfo().noquote() << "sound against picture:" << told;
    // A click or a change of picture that was not found in the file would leave fewer offsets than
    // events.
    QVERIFY2(offsets.size() == events.size(), qPrintable(told));
    for (double offset : offsets)
        QVERIFY2(offset >= -0.045 && offset <= 0.06, qPrintable(told));
    // A reader that counts the samples from the first one decoded (as
    // `ffmpeg -i take.wmv take.wav` does) places each sound as the stamps
    // do only when the decoded sound begins with the first picture.
    const ProbedFile file = probeFile(c.OutputFile);
    QVERIFY(file.video());
    const std::optional<double> decoded = firstDecodedSound(c.OutputFile);
    QVERIFY(decoded);
    const double soundBegins = *decoded;
    QVERIFY2(qAbs(soundBegins - file.video()->firstSeconds) <= 0.001,
             qPrintable(QStringLiteral("sound decoded from %1 s, picture from %2 s")
                            .arg(soundBegins).arg(file.video()->firstSeconds)));
}

void TestScreenCapture::lostDisplayIsToldAndTheFileCompleted()
{
    QByteArray display;
    const pid_t screen = spawnScreen(&display);
    if (screen <= 0)
        QSKIP("no Xvfb of the test's own could be started");
    const QString file = m_dir.filePath(QStringLiteral("display-lost.wmv"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOREL_DISPLAY_CHILD"), file);
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Collects output until the child says it records, for at most ten seconds. Taking the screen
    // away earlier would test a failed start instead.
    while (!out.contains("started") && t.elapsed() < 10000) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("started\n"), out.constData());
    runFor(3000);
    // Killed rather than asked to end, so the connection breaks without warning. waitpid then
    // removes the dead process, as this program is its parent.
    kill(screen, SIGKILL);
    waitpid(screen, nullptr, 0);
    QVERIFY(child.waitForFinished(10000));
    out += child.readAllStandardOutput();
    // The child ends with 0 when it was told of the failure, 2 when it could not start and 3 when
    // no report came within twenty seconds.
    QCOMPARE(child.exitCode(), 0);
    // The pattern follows the two lines that childLosingDisplay prints; a change to its wording
    // has to be made here too.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("failed after (\\d+) ms: (.*)\nstopped: (.*)\n")).match(QString::fromLocal8Bit(out));
    QVERIFY2(m.hasMatch(), out.constData());
    QVERIFY2(m.captured(2).contains(QStringLiteral("X display")), out.constData());
    QCOMPARE(m.captured(3), m.captured(2)); // Stop after the failure keeps the reason
    const double failedAfter = m.captured(1).toDouble() / 1000.0;
    // The screen goes after about three seconds, so the report may take at most two more.
    QVERIFY2(failedAfter < 3.0 + 2.0, out.constData());

    // The encoders were sound: the file is finished, with its real length.
    const ProbedFile f = probeFile(file);
    QVERIFY(f.opened && f.video() && f.audio());
    QVERIFY2(qAbs(f.durationSeconds - 3.0) <= 1.0, qPrintable(QString::number(f.durationSeconds)));
    QVERIFY2(qAbs(f.video()->lastSeconds - 3.0) <= 1.0, qPrintable(QString::number(f.video()->lastSeconds)));
    QString played;
    QVERIFY2(gstreamerPlays(file, &played), qPrintable(played));
}

void TestScreenCapture::listsEncodersAndSources()
{
    FfmpegScreenCapture c;
    QVERIFY(c.VideoCodecCount() > 5);
    QStringList names;
    for (int i = 0; i < c.VideoCodecCount(); ++i)
        names << c.VideoCodecName(i);
    QVERIFY2(names.contains(QStringLiteral("Windows Media Video 8")), qPrintable(names.join(u',')));
    // An index below zero or past the end must give an empty name.
    QVERIFY(c.VideoCodecName(-1).isEmpty() && c.VideoCodecName(100000).isEmpty());

    QStringList sources;
    for (int i = 0, n = c.AudioDeviceCount(); i < n; ++i)
        sources << c.AudioDeviceName(i);
    QVERIFY2(sources.contains(QStringLiteral("test_microphone")), qPrintable(sources.join(u',')));
    // A monitor carries what a sink plays. PulseAudio lists it among the sources, so the engine
    // has to filter it out.
    QVERIFY(!sources.contains(QStringLiteral("test_speakers.monitor"))); // not an input
    c.AudioLineCount(); // the null source has no ports; the call must simply answer
}

// The child of the display test: records until the display goes, then tells
// what the engine said, on stdout.
static int childLosingDisplay(int argc, char **argv, const QString &file)
{
    // No QApplication here: that would hold its own connection to the display that is about to go.
    // With the plain core application the loss concerns the engine alone.
    QCoreApplication app(argc, argv);
    FfmpegScreenCapture c;
    setRect(c, QRect(0, 0, 746, 420));
    c.OutputFile = file;
    QElapsedTimer sinceStart;
    c.onFailure = [&](const QString &reason) {
        std::printf("failed after %lld ms: %s\n", (long long)sinceStart.elapsed(), qPrintable(reason));
        // Stops from inside the failure handler on purpose: this must be allowed, and the parent
        // checks that the reason printed afterwards is still the same.
        c.StopCapture();
        std::printf("stopped: %s\n", qPrintable(c.lastError()));
        std::fflush(stdout);
        app.quit();
    };
    c.StartCapture();
    sinceStart.start();
    if (!c.lastError().isEmpty()) {
        std::printf("not started: %s\n", qPrintable(c.lastError()));
        return 2;
    }
    std::printf("started\n");
    // Output to a pipe is buffered, so without the flush the parent would not see the word while
    // it waits for it.
    std::fflush(stdout);
    // Ends the child if the failure is never reported, so that it does not run on.
    QTimer::singleShot(20000, &app, [&] { app.exit(3); });
    return app.exec();
}

// The child of the kill test: records until it is killed.
static int childCapture(const QString &file)
{
    FfmpegScreenCapture c;
    setRect(c, QRect(0, 0, 746, 420));
    c.OutputFile = file;
    c.StartCapture();
    if (!c.lastError().isEmpty())
        return 2;
    // The capture works on its own threads, so this one may sleep. The parent kills the child long
    // before the minute is over; the limit keeps a forgotten child from recording for ever.
    QThread::sleep(60);
    return 0;
}

// An Xvfb of its own; its display name goes to `display`.
static pid_t spawnScreen(QByteArray *display, const char *size)
{
    // Returns the process id, or 0 when no usable server came up; `display` is then left
    // unchanged. On success the caller has to end the process and wait for it.
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const std::string fd = std::to_string(fds[1]);
    // With -displayfd the server picks a free display number itself and writes it to the pipe once
    // it accepts connections. That avoids clashes with other screens and also tells when it is
    // ready.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", size, "-nolisten", "tcp"};
    std::vector<char *> argv;
    // The pointers lead into the strings in args, so args must stay unchanged until the process is
    // started. The list ends with a null pointer, as posix_spawnp requires.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // With this end closed, the server holds the write end of the pipe. If it dies, read reports
    // the end at once and the loop below does not have to wait for its timeout.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // Reads byte by byte up to the line break and waits at most ten seconds for each. The answer
    // \"99\" and a line break becomes the display name \":99\".
    while (started && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!started || number.empty()) {
        // Started but without a number: the process is ended and reaped here, because the caller
        // gets 0 and could not do it.
        if (started) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return 0;
    }
    *display = QByteArray(":") + QByteArray::fromStdString(number);
    return pid;
}

// The pictures are checked pixel by pixel, so the test records a screen of
// its own, where no other test's window can cover the scenes. Without Xvfb
// it falls back to DISPLAY.
static pid_t startPrivateScreen()
{
    QByteArray display;
    const pid_t pid = spawnScreen(&display);
    // DISPLAY is changed when a screen really came up; otherwise the value from outside stays in
    // force.
    if (pid > 0)
        qputenv("DISPLAY", display);
    return pid;
}

int main(int argc, char **argv)
{
    // The children are sorted out first, so they start no screen of their own. The child of the
    // kill test inherits DISPLAY and records the screen the parent set up.
    if (qEnvironmentVariableIsSet("VANTOREL_CAPTURE_CHILD"))
        return childCapture(qEnvironmentVariable("VANTOREL_CAPTURE_CHILD"));
    if (qEnvironmentVariableIsSet("VANTOREL_DISPLAY_CHILD"))
        return childLosingDisplay(argc, argv, qEnvironmentVariable("VANTOREL_DISPLAY_CHILD"));
    // Must come before the QApplication, which connects to the display named by DISPLAY when it is
    // built.
    const pid_t screen = startPrivateScreen();
    int result = 0;
    {
        // The inner block destroys the test, its scenes and the application while the screen still
        // exists. Ending Xvfb first would break their connection.
        QApplication app(argc, argv);
        TestScreenCapture test;
        result = QTest::qExec(&test, argc, argv);
    }
    // Zero means the run used a screen from outside, which is not this program's to end.
    if (screen > 0) {
        kill(screen, SIGTERM);
        waitpid(screen, nullptr, 0);
    }
    return result;
}

#include "tst_screen_capture.moc"
