// Screen capture against `ffmpeg -f x11grab`: CPU seconds per recorded
// second and frames written against frames expected, at 24 and 50 fps, on a
// changing 747 x 420 area; with --long M, memory and sound drift over an
// M-minute recording.
//
// Needs an X display and a PulseAudio server (run it the way scripts/test
// runs the tests, or on a desktop). The changing area is a child process, so
// that its painting counts for neither side.
//
//   bench_capture [--seconds S] [--long MINUTES]

#include "platform/capture/module/FfmpegScreenCapture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// Records the same screen area twice, first with the project's capture class and then with an
// ffmpeg child process, and compares CPU time and the packets in the finished files. main starts
// this same executable again with --scene to paint the area, then either takes both frame rates
// through runOurs and runFfmpeg or makes one long recording while sampling its own memory. Both
// ways end in countFile, so a recording has to be stopped before its file is counted.
extern char **environ;

namespace {

// runFfmpeg spells the size out again in its arguments, as 747x420 and the scaled 746:420, so a
// change here has to be made there too.
const QRect Area(100, 100, 747, 420);

// The changing area: text, a moving bar and a patch of noise, 30 times a second.
class Scene : public QWidget {
public:
    Scene()
    {
        // With no frame and no window manager placing it, the window sits exactly on Area, the
        // rectangle both recorders grab.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(Area);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_tick;
            update();
        });
        m_timer.start(33);
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(245, 245, 240));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
        for (int i = 0; i < 8; ++i)
            p.drawText(30, 50 + i * 32, QStringLiteral("Slide text line %1, frame %2").arg(i).arg(m_tick));
        // The bar moves 7 pixels a tick and wraps at the window's width: tick 106 puts it at 742,
        // tick 107 at 749 % 747 = 2.
        p.fillRect((m_tick * 7) % width(), 330, 80, 60, QColor(40, 90, 200));
        QImage noise(40, 20, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
        p.drawImage(QRect(520, 300, 160, 80), noise);
    }

private:
    QTimer m_timer;
    int m_tick = 0;
};

// User plus system time in seconds; it takes the usage from getrusage and from wait4 alike, so
// both sides are summed the same way.
double cpuSeconds(const rusage &r)
{
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
}

struct FileCount {
    int64_t videoPackets = 0;
    double duration = 0.0;
    double audioEnd = 0.0, videoEnd = 0.0;
    bool hasAudio = false;
};

// Reads the packets without decoding them. The end of a stream is the largest pts + duration seen,
// converted by the stream's time base: pts 1000 and duration 40 at 1/1000 end at 1.04 s. Streams
// other than video count as sound. A file that can't be opened gives zeros and no sound.
FileCount countFile(const QString &path)
{
    FileCount out;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(ctx, nullptr);
    out.duration = ctx->duration / double(AV_TIME_BASE);
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        const AVStream *st = ctx->streams[pkt->stream_index];
        const double t = (pkt->pts + pkt->duration) * av_q2d(st->time_base);
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++out.videoPackets;
            out.videoEnd = std::max(out.videoEnd, t);
        } else {
            out.hasAudio = true;
            out.audioEnd = std::max(out.audioEnd, t);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return out;
}

// Takes the number from the VmRSS line of this process's status, which the kernel gives in kB; 0
// means it could not be read.
long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Result {
    double cpuPerSecond = 0.0;
    FileCount file;
    double wall = 0.0;
};

// RUSAGE_SELF covers all threads of this process but not its children, so the scene's painting
// stays out. The first reading comes before StartCapture and the second after StopCapture, so
// opening the devices and completing the file are part of the cost.
Result runOurs(const QString &file, float fps, int seconds)
{
    FfmpegScreenCapture c;
    c.CaptureMode = 0;
    c.CaptureTop = Area.top();
    c.CaptureLeft = Area.left();
    c.CaptureWidth = Area.width();
    c.CaptureHeight = Area.height();
    c.FrameRate = fps;
    c.VideoBitRate = 700000;
    c.OutputFile = file;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer call;
    call.start();
    c.StartCapture();
    const double startMs = call.nsecsElapsed() / 1e6;
    if (!c.lastError().isEmpty())
        std::printf("  ours failed: %s\n", qPrintable(c.lastError()));
    QThread::msleep(seconds * 1000);
    call.start();
    c.StopCapture();
    const double stopMs = call.nsecsElapsed() / 1e6;
    std::printf("  ours: StartCapture returned in %.1f ms, StopCapture (file complete) in %.1f ms\n", startMs,
                stopMs);
    Result r;
    r.wall = wall.elapsed() / 1000.0;
    // Has to be read before countFile, whose own CPU time would otherwise be charged to the
    // recorder.
    getrusage(RUSAGE_SELF, &after);
    r.cpuPerSecond = (cpuSeconds(after) - cpuSeconds(before)) / r.wall;
    r.file = countFile(file);
    const auto f = c.figures();
    std::printf("  ours: grabbed %lld, slots missed %lld, repeated %lld\n", (long long)f.framesGrabbed,
                (long long)f.slotsMissed, (long long)f.framesRepeated);
    return r;
}

Result runFfmpeg(const QString &file, float fps, int seconds)
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray input = display + "+" + QByteArray::number(Area.left()) + "," + QByteArray::number(Area.top());
    const QByteArray rate = QByteArray::number(double(fps));
    const QByteArray time = QByteArray::number(seconds);
    const QByteArray out = file.toLocal8Bit();
    // 24 fps gives 48 frames, 50 fps gives 100.
    const QByteArray gop = QByteArray::number(int(fps * 2)); // as ours: a key frame every two seconds
    // The picture is scaled from 747 to 746 wide because yuv420p halves the chroma in both
    // directions and the encoder needs even sizes.
    std::vector<QByteArray> args = {"ffmpeg", "-loglevel", "error", "-y",
                                    "-f", "x11grab", "-framerate", rate, "-video_size", "747x420", "-i", input,
                                    "-f", "pulse", "-i", "default",
                                    "-t", time, "-vf", "scale=746:420", "-pix_fmt", "yuv420p",
                                    "-c:v", "wmv2", "-b:v", "700k", "-g", gop, "-c:a", "wmav2", "-b:a", "128k",
                                    "-ar", "48000", "-ac", "2", out};
    // These pointers lead into the buffers held by args, so args must stay alive and unchanged
    // until the spawn; the closing nullptr marks the end of the list.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    Result r;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
        std::printf("  ffmpeg could not be started\n");
        return r;
    }
    int status = 0;
    rusage usage{};
    // Waits for ffmpeg to exit and yields the usage of that one child, where RUSAGE_CHILDREN would
    // add up every child waited for.
    wait4(pid, &status, 0, &usage);
    r.wall = seconds; // ffmpeg records exactly -t seconds
    r.cpuPerSecond = cpuSeconds(usage) / seconds;
    r.file = countFile(file);
    return r;
}

int sceneMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    Scene scene;
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Decided before any application object exists, since a process may have only one: the scene
    // needs a QApplication for its widget, the bench itself just a QCoreApplication.
    if (args.contains(QStringLiteral("--scene")))
        return sceneMain(argc, argv);
    int seconds = 20;
    int longMinutes = 0;
    // Stops one short of the end so that an option always has a value after it. The last of
    // repeated options wins, and text that is no number becomes 0, which for --long means the
    // comparison runs.
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        if (args[i] == QLatin1String("--long"))
            longMinutes = args[i + 1].toInt();
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_capture needs an X display (DISPLAY) and a PulseAudio server.\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    QProcess scene;
    scene.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scene")});
    scene.waitForStarted();
    // Gives the child time to open its window and paint before the first recording starts.
    QThread::msleep(1500);
    QTemporaryDir dir;

    if (longMinutes > 0) {
        std::printf("%d-minute recording at 24 fps, 700 kbit/s, %d x %d area\n", longMinutes, Area.width(),
                    Area.height());
        FfmpegScreenCapture c;
        // Frame rate and bit rate are left at the class's defaults; the heading above and the 24
        // in the expected count below rely on these.
        c.CaptureTop = Area.top();
        c.CaptureLeft = Area.left();
        c.CaptureWidth = Area.width();
        c.CaptureHeight = Area.height();
        c.OutputFile = dir.filePath(QStringLiteral("long.wmv"));
        const long rssBefore = rssKiB();
        c.StartCapture();
        if (!c.lastError().isEmpty()) {
            std::printf("failed: %s\n", qPrintable(c.lastError()));
            return 1;
        }
        long firstMinute = 0, peak = 0;
        for (int s = 0; s < longMinutes * 60; ++s) {
            QThread::sleep(1);
            const long rss = rssKiB();
            peak = std::max(peak, rss);
            // The 60th sample closes the first minute and serves as the level to compare later
            // memory with, once start-up allocations are done.
            if (s == 59)
                firstMinute = rss;
            if ((s + 1) % 60 == 0)
                std::printf("  minute %d: RSS %ld KiB\n", (s + 1) / 60, rss);
            std::fflush(stdout);
        }
        // Read while still recording, so anything StopCapture does is not in these figures; the
        // printed text therefore says "before the end".
        const FfmpegScreenCapture::Figures f = c.figures();
        c.StopCapture();
        const FileCount file = countFile(c.OutputFile);
        std::printf("RSS before %ld KiB, after 1 min %ld KiB, peak %ld KiB, at the end %ld KiB\n", rssBefore,
                    firstMinute, peak, rssKiB());
        // Expected frames come from the picture's end in the file, not from the clock: 600 s would
        // call for 14400.
        std::printf("frames %lld in %.2f s (expected %.0f); grabbed %lld, repeated %lld\n",
                    (long long)file.videoPackets, file.videoEnd, file.videoEnd * 24, (long long)f.framesGrabbed,
                    (long long)f.framesRepeated);
        std::printf("sound: source %s; silence inserted %.3f s, dropped %.3f s, resampling %+.3f s before the "
                    "end; in the file the sound ends at %.3f s, the picture at %.3f s\n",
                    qPrintable(f.soundSource), f.silenceSamples / 48000.0, f.droppedSamples / 48000.0,
                    f.compensationSamples / 48000.0, file.audioEnd, file.videoEnd);
    } else {
        std::printf("%d s of a changing %d x %d area, 700 kbit/s, WMV2 + WMA v2, cursor drawn\n", seconds,
                    Area.width(), Area.height());
        std::printf("%-6s %-8s %14s %10s %10s %8s\n", "fps", "who", "CPU s per s", "frames", "expected", "sound");
        for (float fps : {24.0f, 50.0f}) {
            const Result ours = runOurs(dir.filePath(QStringLiteral("ours%1.wmv").arg(fps)), fps, seconds);
            const Result theirs = runFfmpeg(dir.filePath(QStringLiteral("ffmpeg%1.wmv").arg(fps)), fps, seconds);
            for (const auto &[who, r] : {std::pair{"ours", ours}, std::pair{"ffmpeg", theirs}})
                std::printf("%-6.0f %-8s %14.3f %10lld %10.0f %8s\n", double(fps), who, r.cpuPerSecond,
                            (long long)r.file.videoPackets, r.file.videoEnd * fps, r.file.hasAudio ? "yes" : "no");
            // ffmpeg's figure stays 0 when it could not be started, and the ratio is then printed
            // as 0 instead of dividing by it.
            std::printf("%-6.0f ratio ours/ffmpeg CPU: %.2f\n", double(fps),
                        theirs.cpuPerSecond > 0 ? ours.cpuPerSecond / theirs.cpuPerSecond : 0.0);
            std::fflush(stdout);
        }
    }
    // The scene's event loop has no end of its own, so it is killed, then waited for before its
    // QProcess goes away.
    scene.kill();
    scene.waitForFinished();
    return 0;
}
