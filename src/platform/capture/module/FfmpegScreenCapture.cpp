#include "platform/capture/module/FfmpegScreenCapture.h"

#include "platform/capture/module/FfmpegCaptureEncoder.h"
#include "platform/capture/module/FfmpegCaptureGrabber.h"
#include "platform/capture/module/FfmpegCaptureMuxer.h"
#include "platform/capture/module/FfmpegCapturePulse.h"
#include "platform/capture/module/FfmpegCaptureQueue.h"
#include "platform/capture/module/FfmpegCaptureSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Frames between grabber and encoder: about half a second at 24 fps. The
// grabber waits for one rather than allocating more.
constexpr int PoolFrames = 12;

// How long a start waits for the sound server, from the moment it asks: a
// server that answers takes a few milliseconds; one that hangs must not hold
// the window, nor the start that the countdown timed.
constexpr auto SoundAnswerTime = std::chrono::milliseconds(100);
// The same for the lists of inputs, which the options window reads (and
// does not use) as it loads, right before a first start.
constexpr auto ListAnswerTime = std::chrono::milliseconds(30);

} // namespace

// One recording, from the start that creates its file to the stop that
// completes it.
struct FfmpegScreenCapture::Session {
    FfmpegCaptureGrabber grabber;
    FfmpegCapturePulse pulse;
    FfmpegCaptureEncoder encoder;
    FfmpegCaptureMuxer muxer;
    CaptureQueues queues;
    CaptureTimeline timeline;
    std::optional<AudioSync> sync;
    AVStream *videoStream = nullptr;
    AVStream *audioStream = nullptr;
    std::vector<AVFrame *> frames;
    double fps = 24.0;
    std::string soundSource;
    std::thread encoderThread;
    uint64_t id = 0;
    std::function<void(const QString &)> report;
    // Posted to the thread that started the capture.
    std::function<void()> tellFailed;
    std::function<void(const QString &)> tellSoundLost;
    std::function<void(const QString &)> tellHeld;

    // Owned by the encoder thread while it runs.
    // Sound that runs ahead of the picture waits here: a source that renders
    // ahead delivers sound of times that may never be in the file (a pause
    // or the stop comes first).
    std::deque<AudioChunk> held;
    AVFrame *previous = nullptr;
    int64_t previousPts = -1;
    bool writeFailed = false; // nothing more can be encoded or written

    std::atomic<bool> failed{false};
    std::atomic<bool> soundLost{false};

    std::mutex errorMutex;
    QString fatalError;
    QString grabError;
    QString result; // of the finished file; read after the encoder thread ended

    std::atomic<int64_t> framesEncoded{0};
    std::atomic<int64_t> framesRepeated{0};
    std::atomic<int64_t> silenceSamples{0};
    std::atomic<int64_t> droppedSamples{0};
    std::atomic<int64_t> soundSamples{0};
    std::atomic<int64_t> compensationSamples{0};

    ~Session()
    {
        stopThreads();
        for (AVFrame *f : frames)
            av_frame_free(&f);
    }

    void stopThreads()
    {
        grabber.stop();
        pulse.stop();
        queues.finishInputs();
        if (encoderThread.joinable())
            encoderThread.join();
    }

    // The first failure is the cause; what fails after it only follows from it.
    // `write`: the encoders or the file failed (the encoder thread's own), so
    // nothing more goes into the file; else (the display lost) what is queued
    // still goes in.
    void fail(const QString &text, bool write)
    {
        if (write)
            writeFailed = true;
        {
            std::lock_guard lock(errorMutex);
            if (!fatalError.isEmpty())
                return;
            fatalError = text;
        }
        failed = true;
        if (report)
            report(text);
        {
            // Under the queue's mutex, so that the encoder cannot miss the wake.
            std::lock_guard lock(queues.mutex);
        }
        queues.workReady.notify_all();
    }

    QString fatalErrorText()
    {
        std::lock_guard lock(errorMutex);
        return fatalError;
    }

    // On the grabber's thread, which has held itself.
    void noteGrabHeld(const QString &text)
    {
        {
            std::lock_guard lock(errorMutex);
            grabError = text;
        }
        if (report)
            report(text);
        if (tellHeld)
            tellHeld(text);
    }

    // On PulseAudio's thread.
    void loseSound(const QString &text)
    {
        if (soundLost.exchange(true))
            return;
        if (report)
            report(text);
        if (tellSoundLost)
            tellSoundLost(text);
    }

    void handleVideo(const VideoEntry &entry)
    {
        if (writeFailed) {
            queues.giveBack(entry.frame);
            return;
        }
        // Slots the grabber missed show the picture before them, so the
        // video keeps its length.
        if (previous && entry.pts > previousPts + 1) {
            for (int64_t p = previousPts + 1; p < entry.pts && !writeFailed; ++p) {
                if (!encoder.encodeVideo(previous, p))
                    fail(QStringLiteral("The video encoder failed."), true);
                ++framesEncoded;
                ++framesRepeated;
            }
        }
        if (!writeFailed && !encoder.encodeVideo(entry.frame, entry.pts))
            fail(QStringLiteral("The video encoder failed."), true);
        ++framesEncoded;
        if (previous)
            queues.giveBack(previous);
        previous = entry.frame;
        previousPts = entry.pts;

        if (sync && !writeFailed) {
            if (soundLost && !sync->sourceLost())
                sync->loseSource();
            const int64_t fill = sync->stallFill(double(entry.pts + 1) / fps);
            if (fill > 0) {
                if (!encoder.encodeSilence(fill))
                    fail(QStringLiteral("The sound encoder failed."), true);
                sync->advance(fill);
                silenceSamples += fill;
                soundSamples = sync->written();
            }
        }
    }

    void handleAudio(const AudioChunk &chunk)
    {
        if (writeFailed || !sync)
            return;
        const AudioSync::Plan plan =
            sync->place(chunk.frames, chunk.endSeconds, chunk.segment, chunk.segmentStart, chunk.captured);
        if (sync->sourceLost())
            return;
        if (plan.silence > 0) {
            if (!encoder.encodeSilence(plan.silence))
                fail(QStringLiteral("The sound encoder failed."), true);
            sync->advance(plan.silence);
            silenceSamples += plan.silence;
        }
        droppedSamples += plan.drop;
        compensationSamples += plan.compensation;
        const int64_t rest = chunk.frames - plan.drop;
        if (rest > 0 && !writeFailed) {
            const int64_t got = encoder.encodeAudio(chunk.samples.data() + plan.drop * 2, rest, plan.compensation);
            if (got < 0)
                fail(QStringLiteral("The sound encoder failed."), true);
            else
                sync->advance(got);
        }
        soundSamples = sync->written();
    }

    // Sound this far ahead of the picture is held back.
    static constexpr double SoundLead = 0.1;

    // Hands the held sound to the encoder as far as the picture has come;
    // sound past the end of its segment's picture (or, at the `end`, of the
    // whole picture) belongs to a time that is not in the file.
    void releaseHeld(bool end)
    {
        const double videoEnd = double(previousPts + 1) / fps;
        while (!held.empty() && !writeFailed) {
            AudioChunk &c = held.front();
            double limit = end ? videoEnd : videoEnd + SoundLead;
            bool closed = end;
            if (held.back().segment != c.segment) {
                for (const AudioChunk &h : held)
                    if (h.segment != c.segment) {
                        limit = h.segmentStart;
                        break;
                    }
                closed = true;
            }
            const double at = sync ? double(sync->written()) / sync->rate() : 0.0;
            if (sync && c.segment == sync->segment() && at >= limit) {
                // A picture that stands still for long holds no more sound than the queue.
                if (!closed && held.size() <= CaptureQueues::MaxAudioChunks)
                    return;
                if (closed)
                    droppedSamples += c.frames;
                else
                    handleAudio(c);
            } else {
                if (closed && sync && c.segment == sync->segment()) {
                    const int64_t room = std::llround((limit - at) * sync->rate());
                    if (room < c.frames) {
                        droppedSamples += c.frames - room;
                        c.frames = room;
                    }
                }
                handleAudio(c);
            }
            queues.recycle(std::move(c));
            held.pop_front();
        }
    }

    void runEncoder()
    {
        std::deque<AudioChunk> audio;
        for (;;) {
            VideoEntry video;
            bool haveVideo = false;
            bool last = false;
            {
                std::unique_lock lock(queues.mutex);
                queues.workReady.wait(lock, [this] {
                    return !queues.video.empty() || !queues.audio.empty() || queues.inputsDone || failed;
                });
                audio.swap(queues.audio);
                if (!queues.video.empty()) {
                    video = queues.video.front();
                    queues.video.pop_front();
                    haveVideo = true;
                }
                // After a failure of the display, what was taken before it still goes in.
                last = (queues.inputsDone || failed) && queues.video.empty() && queues.audio.empty();
            }
            for (AudioChunk &c : audio)
                held.push_back(std::move(c));
            audio.clear();
            releaseHeld(false);
            if (haveVideo) {
                handleVideo(video);
                releaseHeld(false);
            }
            if (last || writeFailed)
                break;
        }
        finishFile();
        if (failed && tellFailed)
            tellFailed();
    }

    // After the inputs have ended or failed: the sound made as long as the
    // video, the encoders drained and the file completed as far as it can be.
    void finishFile()
    {
        if (!writeFailed) {
            releaseHeld(true);
            if (sync) {
                const int64_t pad = sync->padTo(double(previousPts + 1) / fps);
                if (pad > 0 && encoder.encodeSilence(pad)) {
                    sync->advance(pad);
                    silenceSamples += pad;
                }
                soundSamples = sync->written();
            }
            if (!encoder.flush() && !writeFailed)
                fail(QStringLiteral("The encoders could not finish the video."), true);
        }
        // A file that ran out of space keeps the header it began with, which
        // readers take as a broadcast: it plays up to its last whole packet.
        QString closeError;
        const bool closed = muxer.finish(&closeError);
        std::lock_guard lock(errorMutex);
        if (!fatalError.isEmpty())
            result = fatalError;
        else if (!closed)
            result = closeError;
        else if (grabber.framesPushed() == 0 && !grabError.isEmpty())
            result = grabError;
    }
};

FfmpegScreenCapture::FfmpegScreenCapture() = default;

FfmpegScreenCapture::~FfmpegScreenCapture()
{
    if (m_session)
        StopCapture();
    // What is still posted to the notifier goes with it.
    if (m_notifier) {
        if (m_notifier->thread() == QThread::currentThread())
            delete m_notifier;
        else
            m_notifier->deleteLater();
    }
}

void FfmpegScreenCapture::setError(const QString &text)
{
    std::lock_guard lock(m_errorMutex);
    m_lastError = text;
}

void FfmpegScreenCapture::clearError()
{
    setError(QString());
}

QString FfmpegScreenCapture::lastError() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastError;
}

static GrabArea areaOf(const ScreenCapture &c)
{
    GrabArea a;
    a.mode = c.CaptureMode;
    a.left = c.CaptureLeft;
    a.top = c.CaptureTop;
    a.width = c.CaptureWidth;
    a.height = c.CaptureHeight;
    a.cursor = c.CaptureCursor;
    a.highlight = c.HighlightCursor;
    a.highlightRadius = c.HighlightSetting;
    return a;
}

bool FfmpegScreenCapture::startNew(QString *error)
{
    if (OutputFile.isEmpty()) {
        *error = QStringLiteral("No output file is set for the video.");
        return false;
    }
    if (!(FrameRate >= 1.0f && FrameRate <= 120.0f)) {
        *error = QStringLiteral("The frame rate of %1 fps cannot be recorded; 1 to 120 fps can.").arg(double(FrameRate));
        return false;
    }
    if (VideoBitRate <= 0) {
        *error = QStringLiteral("The video bit rate of %1 bit/s cannot be recorded.").arg(VideoBitRate);
        return false;
    }
    const int width = OutputWidth & ~1, height = OutputHeight & ~1;
    if (width < 16 || height < 16 || width > 4096 || height > 4096) {
        *error = QStringLiteral("The output size %1 x %2 cannot be recorded; 16 to 4096 pixels each way can.")
                     .arg(OutputWidth).arg(OutputHeight);
        return false;
    }
    const QFileInfo file(OutputFile);
    if (!file.absoluteDir().exists()) {
        *error = QStringLiteral("The folder \"%1\" for the video does not exist.")
                     .arg(QDir::toNativeSeparators(file.absolutePath()));
        return false;
    }

    auto s = std::make_unique<Session>();
    Session *session = s.get();
    s->fps = FrameRate;
    s->id = ++m_sessions;
    s->report = [this](const QString &text) { setError(text); };
    QObject *notifier = m_notifier;
    const uint64_t id = s->id;
    s->tellFailed = [this, notifier, id] {
        QMetaObject::invokeMethod(notifier, [this, id] { endFailedSession(id); }, Qt::QueuedConnection);
    };
    s->tellSoundLost = [this, notifier, id](const QString &reason) {
        QMetaObject::invokeMethod(notifier, [this, id, reason] { tellSoundLost(id, reason); }, Qt::QueuedConnection);
    };
    s->tellHeld = [this, notifier, id](const QString &reason) {
        QMetaObject::invokeMethod(notifier, [this, id, reason] { pauseHeldSession(id, reason); },
                                  Qt::QueuedConnection);
    };
    // The sound server is asked first and answers while the display is opened.
    const Clock::time_point soundDeadline = Clock::now() + SoundAnswerTime;
    s->pulse.beginConnect();
    if (!s->grabber.open(error))
        return false;
    const GrabArea area = areaOf(*this);
    if (!s->grabber.validate(area, error))
        return false;

    // No sound server or no input at all: a video without a sound track. A
    // server that does not answer in time gives the same, and is told.
    QString soundError;
    bool noAnswer = false;
    switch (s->pulse.finishConnect(soundDeadline, &soundError)) {
    case FfmpegCapturePulse::Answer::Ready: {
        const std::string source = s->pulse.pick(AudioSource.toStdString());
        auto sink = [session](const float *samples, long frames, const Clock::time_point *capturedAt) {
            if (const auto stamp = session->timeline.map(Clock::now(), capturedAt))
                session->queues.pushAudio(samples, frames, stamp->seconds, stamp->segment, stamp->segmentStart,
                                          stamp->captured);
        };
        auto lost = [session](const QString &reason) { session->loseSound(reason); };
        if (!source.empty()
            && s->pulse.startRecording(source, sink, lost, soundDeadline, &soundError, &noAnswer))
            s->soundSource = source;
        break;
    }
    case FfmpegCapturePulse::Answer::NoAnswer:
        noAnswer = true;
        break;
    case FfmpegCapturePulse::Answer::NoServer:
        break;
    }
    if (noAnswer) {
        s->pulse.stop();
        // Told as a sound lost mid-recording is, once the start has returned;
        // not as an error, which would say the start failed.
        s->soundLost = true;
        s->tellSoundLost(QStringLiteral("The sound server does not answer: the recording has no sound."));
    }

    const bool existed = file.exists();
    auto abandon = [&] {
        s.reset();
        if (!existed)
            QFile::remove(OutputFile);
        return false;
    };
    if (!s->muxer.open(OutputFile, error))
        return abandon();
    const bool global = s->muxer.wantsGlobalHeader();
    if (!s->encoder.openVideo(width, height, FrameRate, VideoBitRate, global, error))
        return abandon();
    if (!s->soundSource.empty()) {
        if (!s->encoder.openAudio(FfmpegCapturePulse::SampleRate, global, error))
            return abandon();
        s->sync.emplace(FfmpegCapturePulse::SampleRate);
        // The encoder's input begins before the take, and the synchronizer
        // fills that lead with silence ahead of the first chunk. Half a frame
        // more: a picture shows the screen as it was at its grab and a change
        // waits for the next grab, on average half a frame, so the sound of
        // that moment goes as late and lies as often a little before its
        // picture as after it, instead of always before.
        const int64_t halfFrame = std::llround(0.5 / FrameRate * FfmpegCapturePulse::SampleRate);
        s->sync->advance(s->encoder.audioStart() - halfFrame);
    }
    s->videoStream = s->muxer.addStream(s->encoder.video(), error);
    if (!s->videoStream)
        return abandon();
    if (s->sync) {
        s->audioStream = s->muxer.addStream(s->encoder.audio(), error);
        if (!s->audioStream)
            return abandon();
    }
    if (!s->muxer.writeHeader(error))
        return abandon();
    s->encoder.setSink([session](AVPacket *packet, bool isVideo) {
        QString e;
        const bool ok = session->muxer.write(packet, isVideo ? session->videoStream : session->audioStream,
                                             isVideo ? session->encoder.video() : session->encoder.audio(), &e);
        if (!ok)
            session->fail(e, true);
        return ok;
    });

    for (int i = 0; i < PoolFrames; ++i) {
        AVFrame *f = av_frame_alloc();
        if (f) {
            f->format = AV_PIX_FMT_YUV420P;
            f->width = width;
            f->height = height;
        }
        if (!f || av_frame_get_buffer(f, 32) < 0) {
            av_frame_free(&f);
            *error = QStringLiteral("Out of memory for the video frames.");
            return abandon();
        }
        s->frames.push_back(f);
        s->queues.pool.push_back(f);
    }

    s->encoderThread = std::thread([session] { session->runEncoder(); });
    s->grabber.start(
        &s->queues, &s->timeline, FrameRate, width, height, area,
        [session](const QString &text, bool fatal) {
            if (fatal)
                session->fail(text, false);
            else
                session->noteGrabHeld(text);
        },
        // The sound is held while paused, so that what a source delivers at
        // a restart belongs to the new segment.
        [session](bool running) { session->pulse.setRunning(running); });
    m_session = std::move(s);
    return true;
}

void FfmpegScreenCapture::StartCapture()
{
    std::lock_guard lock(m_controlMutex);
    switch (m_state) {
    case State::Recording:
        // Held by a picture it could not take, the capture is paused in all
        // but name until that is told.
        if (!m_session->grabber.held()) {
            setError(QStringLiteral("Capture is already running."));
            return;
        }
        [[fallthrough]];
    case State::Paused: {
        if (m_session->failed) {
            setError(m_session->fatalErrorText());
            return;
        }
        QString error;
        const GrabArea area = areaOf(*this);
        if (!m_session->grabber.validate(area, &error)) {
            setError(error); // stays paused
            return;
        }
        clearError();
        m_session->grabber.resumeGrab(area);
        m_state = State::Recording;
        return;
    }
    case State::Idle: {
        clearError();
        m_endedByFailure = false;
        if (!m_notifier || m_notifier->thread() != QThread::currentThread()) {
            if (m_notifier)
                m_notifier->deleteLater();
            m_notifier = new QObject;
        }
        QString error;
        if (!startNew(&error)) {
            setError(error);
            return;
        }
        m_state = State::Recording;
        return;
    }
    }
}

void FfmpegScreenCapture::PauseCapture()
{
    std::lock_guard lock(m_controlMutex);
    if (m_state != State::Recording) {
        setError(m_state == State::Paused ? QStringLiteral("Capture is already paused.")
                                          : QStringLiteral("No capture is running to pause."));
        return;
    }
    if (m_session->failed) {
        setError(m_session->fatalErrorText());
        return;
    }
    m_session->grabber.pauseGrab();
    m_state = State::Paused;
    clearError();
}

QString FfmpegScreenCapture::endSession()
{
    m_session->stopThreads();
    QString error;
    {
        std::lock_guard lock(m_session->errorMutex);
        error = m_session->result;
    }
    m_lastFigures = currentFigures();
    m_session.reset();
    m_state = State::Idle;
    return error;
}

void FfmpegScreenCapture::StopCapture()
{
    std::lock_guard lock(m_controlMutex);
    if (m_state == State::Idle || !m_session) {
        // After a recording that ended on its own, the reason stays.
        if (!m_endedByFailure)
            setError(QStringLiteral("No capture is running to stop."));
        return;
    }
    setError(endSession());
}

void FfmpegScreenCapture::endFailedSession(uint64_t id)
{
    QString reason;
    {
        std::lock_guard lock(m_controlMutex);
        if (!m_session || m_session->id != id)
            return; // StopCapture came first and told the reason
        // The encoder thread has completed the file and ended; the inputs
        // end within a frame's time.
        reason = endSession();
        m_endedByFailure = true;
        setError(reason);
    }
    if (onFailure) {
        const auto tell = onFailure; // the call may end this object
        tell(reason);
    }
}

void FfmpegScreenCapture::pauseHeldSession(uint64_t id, const QString &reason)
{
    {
        std::lock_guard lock(m_controlMutex);
        // A pause, restart or stop since then has taken over.
        if (!m_session || m_session->id != id || m_state != State::Recording || !m_session->grabber.held())
            return;
        m_state = State::Paused;
        setError(reason);
    }
    if (onPaused) {
        const auto tell = onPaused;
        tell(reason);
    }
}

void FfmpegScreenCapture::tellSoundLost(uint64_t id, const QString &reason)
{
    {
        std::lock_guard lock(m_controlMutex);
        if (!m_session || m_session->id != id)
            return;
    }
    if (onSoundLost) {
        const auto tell = onSoundLost;
        tell(reason);
    }
}

FfmpegScreenCapture::Figures FfmpegScreenCapture::figures() const
{
    std::lock_guard lock(m_controlMutex);
    return currentFigures();
}

FfmpegScreenCapture::Figures FfmpegScreenCapture::currentFigures() const
{
    if (!m_session)
        return m_lastFigures;
    const Session &s = *m_session;
    Figures f;
    f.framesGrabbed = s.grabber.framesPushed();
    f.slotsMissed = s.grabber.slotsMissed();
    f.framesEncoded = s.framesEncoded;
    f.framesRepeated = s.framesRepeated;
    f.soundSamples = s.soundSamples;
    f.silenceSamples = s.silenceSamples;
    f.droppedSamples = s.droppedSamples;
    f.compensationSamples = s.compensationSamples;
    f.hasSound = s.sync.has_value();
    f.soundSource = QString::fromStdString(s.soundSource);
    return f;
}

int32_t FfmpegScreenCapture::VideoCodecCount()
{
    if (!m_codecsRead) {
        m_codecsRead = true;
        void *it = nullptr;
        while (const AVCodec *c = av_codec_iterate(&it))
            if (av_codec_is_encoder(c) && c->type == AVMEDIA_TYPE_VIDEO)
                m_codecs << QString::fromUtf8(c->long_name ? c->long_name : c->name);
    }
    return int32_t(m_codecs.size());
}

QString FfmpegScreenCapture::VideoCodecName(int32_t i)
{
    VideoCodecCount();
    return i >= 0 && i < m_codecs.size() ? m_codecs.at(i) : QString();
}

void FfmpegScreenCapture::refreshSources()
{
    m_sources.clear();
    m_ports.clear();
    m_sourcesRead = true;
    FfmpegCapturePulse pulse;
    QString error;
    pulse.beginConnect();
    if (pulse.finishConnect(Clock::now() + ListAnswerTime, &error) != FfmpegCapturePulse::Answer::Ready)
        return;
    for (const PulseSource &s : pulse.sources())
        if (!s.monitor)
            m_sources << QString::fromStdString(s.name);
    const std::string chosen = pulse.pick(AudioSource.toStdString());
    for (const PulseSource &s : pulse.sources())
        if (s.name == chosen)
            for (const std::string &port : s.ports)
                m_ports << QString::fromStdString(port);
}

int32_t FfmpegScreenCapture::AudioDeviceCount()
{
    refreshSources();
    return int32_t(m_sources.size());
}

QString FfmpegScreenCapture::AudioDeviceName(int32_t i)
{
    return i >= 0 && i < m_sources.size() ? m_sources.at(i) : QString();
}

int32_t FfmpegScreenCapture::AudioLineCount()
{
    // The lines of the input that the device list just read; one question to
    // the server for both lists.
    if (!m_sourcesRead)
        refreshSources();
    return int32_t(m_ports.size());
}

QString FfmpegScreenCapture::AudioLineName(int32_t i)
{
    return i >= 0 && i < m_ports.size() ? m_ports.at(i) : QString();
}
