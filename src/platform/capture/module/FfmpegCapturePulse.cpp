#include "platform/capture/module/FfmpegCapturePulse.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
constexpr int ServerTimeoutMs = 3000;
// The server answers a question on the timing within milliseconds; sound
// waits no longer than this for it.
constexpr auto MaxTimingWait = std::chrono::milliseconds(300);
} // namespace

FfmpegCapturePulse::~FfmpegCapturePulse()
{
    stop();
}

bool FfmpegCapturePulse::waitFor(const std::function<bool()> &done, Clock::time_point deadline)
{
    // Called with the mainloop locked; polls so that no wait is unbounded.
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        pa_threaded_mainloop_unlock(m_loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pa_threaded_mainloop_lock(m_loop);
    }
    return true;
}

bool FfmpegCapturePulse::connect(QString *error)
{
    beginConnect();
    return finishConnect(Clock::now() + std::chrono::milliseconds(ServerTimeoutMs), error) == Answer::Ready;
}

void FfmpegCapturePulse::beginConnect()
{
    stop();
    m_sources.clear();
    m_defaultSource.clear();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Vantorel Recorder");
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0)
        stop();
}

FfmpegCapturePulse::Answer FfmpegCapturePulse::finishConnect(Clock::time_point deadline, QString *error)
{
    const QString noServer = QStringLiteral("There is no PulseAudio sound server to record from.");
    if (!m_loop) {
        *error = noServer;
        return Answer::NoServer;
    }
    pa_threaded_mainloop_lock(m_loop);
    const bool settled = waitFor(
        [this] {
            const pa_context_state_t s = pa_context_get_state(m_context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        deadline);
    if (!settled || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        pa_threaded_mainloop_unlock(m_loop);
        // A server that takes the connection and then says nothing (stopped,
        // or hung) is not the same as none at all.
        *error = settled ? noServer : QStringLiteral("The sound server does not answer.");
        stop();
        return settled ? Answer::NoServer : Answer::NoAnswer;
    }

    auto serverInfo = [](pa_context *, const pa_server_info *info, void *self) {
        auto *me = static_cast<FfmpegCapturePulse *>(self);
        if (info && info->default_source_name)
            me->m_defaultSource = info->default_source_name;
    };
    auto sourceInfo = [](pa_context *, const pa_source_info *info, int eol, void *self) {
        if (eol || !info)
            return;
        auto *me = static_cast<FfmpegCapturePulse *>(self);
        PulseSource s;
        s.name = info->name ? info->name : "";
        s.description = info->description ? info->description : s.name;
        s.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        for (uint32_t i = 0; i < info->n_ports; ++i)
            s.ports.push_back(info->ports[i]->description ? info->ports[i]->description : info->ports[i]->name);
        me->m_sources.push_back(std::move(s));
    };
    bool answered = true;
    for (pa_operation *op : {pa_context_get_server_info(m_context, serverInfo, this),
                             pa_context_get_source_info_list(m_context, sourceInfo, this)}) {
        if (!op)
            continue;
        answered = waitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, deadline)
                   && answered;
        pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
    if (!answered) {
        *error = QStringLiteral("The sound server does not answer.");
        stop();
        return Answer::NoAnswer;
    }
    return Answer::Ready;
}

std::string FfmpegCapturePulse::pick(const std::string &choice) const
{
    auto isInput = [this](const std::string &name) {
        for (const PulseSource &s : m_sources)
            if (s.name == name)
                return !s.monitor;
        return false;
    };
    if (!choice.empty()) {
        for (const PulseSource &s : m_sources)
            if (s.name == choice)
                return choice; // chosen by name, even a monitor
    }
    if (isInput(m_defaultSource))
        return m_defaultSource;
    for (const PulseSource &s : m_sources)
        if (!s.monitor)
            return s.name;
    return {};
}

void FfmpegCapturePulse::readCallback(pa_stream *s, size_t, void *self)
{
    auto *me = static_cast<FfmpegCapturePulse *>(self);
    const void *data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
            return;
        const long frames = long(bytes / (sizeof(float) * Channels));
        if (me->m_runStarting) {
            if (data) {
                if (me->m_held.empty())
                    me->m_heldSince = Clock::now();
                const auto *f = static_cast<const float *>(data);
                me->m_held.insert(me->m_held.end(), f, f + frames * Channels);
                me->m_heldPieces.push_back(frames);
            }
            // A hole before the first sound is no part of it.
            if (data || !me->m_held.empty())
                me->m_heldSpan += frames;
            pa_stream_drop(s);
            if (!me->m_timing && !me->m_held.empty())
                me->m_timing = pa_stream_update_timing_info(s, &FfmpegCapturePulse::timingCallback, me);
            // Without the server's word the sound goes on by the old rule, at
            // the start of its segment.
            if (!me->m_held.empty() && (!me->m_timing || Clock::now() - me->m_heldSince > MaxTimingWait))
                me->deliverHeld(nullptr);
            continue;
        }
        // A hole (no data) is left to the synchronizer, which sees the time jump.
        if (data && me->m_sink)
            me->m_sink(static_cast<const float *>(data), frames, nullptr);
        pa_stream_drop(s);
    }
}

void FfmpegCapturePulse::timingCallback(pa_stream *s, int success, void *self)
{
    auto *me = static_cast<FfmpegCapturePulse *>(self);
    // The operation that calls back is let go of, not cancelled.
    if (me->m_timing) {
        pa_operation_unref(me->m_timing);
        me->m_timing = nullptr;
    }
    if (!me->m_runStarting)
        return;
    const Clock::time_point now = Clock::now();
    pa_usec_t usec = 0;
    int negative = 0;
    if (!success || pa_stream_get_latency(s, &usec, &negative) != 0) {
        me->deliverHeld(nullptr);
        return;
    }
    // The latency is how long ago the next sample to be read was captured
    // (negative for a source that renders ahead); the held sound is just
    // before that sample.
    const auto latency = std::chrono::microseconds(negative ? -int64_t(usec) : int64_t(usec));
    const auto held = std::chrono::microseconds(int64_t(me->m_heldSpan) * 1000000 / SampleRate);
    // A source that renders ahead (a tone, some sink monitors) delivers a
    // block at once whose latency the server gives as none: it reads as
    // captured before the run began, which it was not.
    const Clock::time_point capturedAt =
        std::max(me->m_runStartedAt, now - std::chrono::duration_cast<Clock::duration>(latency + held));
    me->deliverHeld(&capturedAt);
}

void FfmpegCapturePulse::deliverHeld(const Clock::time_point *capturedAt)
{
    m_runStarting = false;
    dropTimingRequest();
    // In the pieces it came in, as the rest of the run comes.
    const float *at = m_held.data();
    for (const long frames : m_heldPieces) {
        if (m_sink)
            m_sink(at, frames, at == m_held.data() ? capturedAt : nullptr);
        at += frames * Channels;
    }
    m_held.clear();
    m_heldPieces.clear();
    m_heldSpan = 0;
}

void FfmpegCapturePulse::dropTimingRequest()
{
    if (!m_timing)
        return;
    pa_operation_cancel(m_timing);
    pa_operation_unref(m_timing);
    m_timing = nullptr;
}

void FfmpegCapturePulse::stateCallback(pa_stream *s, void *self)
{
    auto *me = static_cast<FfmpegCapturePulse *>(self);
    const pa_stream_state_t st = pa_stream_get_state(s);
    if (st != PA_STREAM_FAILED && st != PA_STREAM_TERMINATED)
        return;
    LostSink lost = std::move(me->m_lost);
    me->m_lost = nullptr;
    me->m_sink = nullptr;
    if (!lost)
        return;
    // The server ends the stream of a source that goes; the connection
    // stays. When the server goes, the connection has failed first.
    if (pa_context_get_state(pa_stream_get_context(s)) == PA_CONTEXT_READY)
        lost(QStringLiteral("The microphone \"%1\" was disconnected: the rest of the recording has no sound.")
                 .arg(QString::fromStdString(me->m_recorded)));
    else
        lost(QStringLiteral("The connection to the sound server was lost: the rest of the recording has no sound."));
}

bool FfmpegCapturePulse::startRecording(const std::string &source, Sink sink, LostSink lost,
                                        Clock::time_point deadline, QString *error, bool *noAnswer)
{
    if (!m_context) {
        *error = QStringLiteral("There is no PulseAudio sound server to record from.");
        return false;
    }
    pa_threaded_mainloop_lock(m_loop);
    m_sink = std::move(sink);
    m_recorded = source;
    for (const PulseSource &s : m_sources)
        if (s.name == source)
            m_recorded = s.description;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, SampleRate, Channels};
    m_stream = pa_stream_new(m_context, "Recording", &spec, nullptr);
    bool ok = m_stream != nullptr;
    if (ok) {
        pa_stream_set_read_callback(m_stream, &FfmpegCapturePulse::readCallback, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(pa_usec_to_bytes(20000, &spec)); // chunks of 20 ms
        ok = pa_stream_connect_record(
                 m_stream, source.c_str(), &attr,
                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE))
             >= 0;
        const bool settled = ok && waitFor(
                                       [this] {
                                           const pa_stream_state_t st = pa_stream_get_state(m_stream);
                                           return st == PA_STREAM_READY || !PA_STREAM_IS_GOOD(st);
                                       },
                                       deadline);
        if (ok && !settled && noAnswer)
            *noAnswer = true;
        ok = settled && pa_stream_get_state(m_stream) == PA_STREAM_READY;
        if (ok) {
            // Set after the connection: a failure to connect is told by the result.
            m_lost = std::move(lost);
            pa_stream_set_state_callback(m_stream, &FfmpegCapturePulse::stateCallback, this);
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    if (!ok) {
        *error = QStringLiteral("The microphone \"%1\" could not be opened.").arg(QString::fromStdString(source));
        stop();
    }
    return ok;
}

void FfmpegCapturePulse::setRunning(bool running)
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        // What a run had not yet handed on belongs to it alone.
        dropTimingRequest();
        m_held.clear();
        m_heldPieces.clear();
        m_heldSpan = 0;
        m_runStarting = running;
        m_runStartedAt = Clock::now();
        if (pa_operation *op = pa_stream_cork(m_stream, running ? 0 : 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void FfmpegCapturePulse::stop()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    dropTimingRequest();
    m_runStarting = false;
    m_held.clear();
    m_heldPieces.clear();
    m_heldSpan = 0;
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_sink = nullptr;
    m_lost = nullptr;
}
