#include "platform/sound/Beep.h"

#include "platform/sound/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cmath>
#include <vector>

// Guarded by the connection's lock, as everything the main loop touches.
struct PulseBeeper::Shared {
    int unanswered = 0; // tones whose stream the server has not set up yet
};

namespace {

constexpr int Rate = 44100;
constexpr pa_usec_t AnswerTimeoutUs = 2 * PA_USEC_PER_SEC;
// A tone that waits for the connection to come back (after a server
// restart, the first request only starts it) plays if it can start within
// half a countdown tick; later it would sound with the next one.
constexpr auto MaxConnectWait = std::chrono::milliseconds(500);

// One tone on its way: lives until its stream has ended, one way or another.
struct Tone {
    std::shared_ptr<PulseBeeper::Shared> shared;
    pa_mainloop_api *api = nullptr;
    pa_stream *stream = nullptr;
    pa_time_event *deadline = nullptr;
    std::vector<int16_t> samples;
    std::chrono::steady_clock::time_point asked;
    bool answered = false;
    bool expired = false;

    // Runs when the stream becomes ready and again from finish(); the flag makes sure each tone is
    // subtracted once.
    void markAnswered()
    {
        if (!answered) {
            answered = true;
            --shared->unanswered;
        }
    }
};

void finish(Tone *t)
{
    t->markAnswered();
    if (t->deadline)
        t->api->time_free(t->deadline);
    if (t->stream) {
        pa_stream_set_state_callback(t->stream, nullptr, nullptr);
        pa_stream_unref(t->stream);
    }
    delete t;
}

void drained(pa_stream *s, int, void *)
{
    pa_stream_disconnect(s); // the state callback then finishes the tone
}

void stateChanged(pa_stream *s, void *userdata)
{
    auto *t = static_cast<Tone *>(userdata);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        t->markAnswered();
        if (t->expired) {
            // Too late to be part of the countdown.
            pa_stream_disconnect(s);
            return;
        }
        // With no free callback given, PulseAudio copies the samples during the call.
        pa_stream_write(s, t->samples.data(), t->samples.size() * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
        if (pa_operation *op = pa_stream_drain(s, drained, nullptr))
            pa_operation_unref(op);
        return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // The tone is deleted here, so nothing may use t afterwards.
        finish(t);
        return;
    default:
        return;
    }
}

void deadlinePassed(pa_mainloop_api *api, pa_time_event *e, const struct timeval *, void *userdata)
{
    auto *t = static_cast<Tone *>(userdata);
    api->time_free(e);
    t->deadline = nullptr;
    // The count stays raised, so further beeps are dropped until this stream becomes ready or
    // fails. For a tone already playing the flag has no effect, as it is read only on becoming
    // ready.
    t->expired = true;
}

// With the connection lock held, once the connection is ready (null: none).
void startTone(Tone *t, pa_context *c)
{
    if (!c || t->expired || std::chrono::steady_clock::now() - t->asked > MaxConnectWait) {
        finish(t);
        return;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, 1};
    t->stream = pa_stream_new(c, "Countdown", &spec, nullptr);
    if (!t->stream) {
        finish(t);
        return;
    }
    // Room for the whole tone: it is written in one piece.
    const uint32_t bytes = uint32_t(t->samples.size() * sizeof(int16_t));
    const pa_buffer_attr attr{uint32_t(-1), bytes, uint32_t(-1), uint32_t(-1), uint32_t(-1)};
    pa_stream_set_state_callback(t->stream, stateChanged, t);
    if (pa_stream_connect_playback(t->stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
        finish(t);
}

std::vector<int16_t> toneSamples(int frequencyHz, int durationMs)
{
    const int frames = Rate * durationMs / 1000;
    // At 200 ms this is 8820 frames with a fade of 220, about 5 ms; a 5 ms tone has 220 frames and
    // fades over 110 at each end.
    std::vector<int16_t> tone(static_cast<size_t>(frames));
    // A short fade at both ends keeps the tone from clicking.
    const int fade = std::min(frames / 2, Rate / 200);
    for (int i = 0; i < frames; ++i) {
        double gain = 0.4;
        if (i < fade)
            gain *= double(i) / fade;
        else if (i > frames - fade)
            gain *= double(frames - i) / fade;
        tone[size_t(i)] = int16_t(gain * 32767 * std::sin(2 * M_PI * frequencyHz * i / Rate));
    }
    return tone;
}

} // namespace

PulseBeeper::PulseBeeper(PulseConnection &connection)
    : m_connection(connection), m_shared(std::make_shared<Shared>())
{
}

PulseBeeper::~PulseBeeper() = default;

void PulseBeeper::Beep(int frequencyHz, int durationMs)
{
    if (frequencyHz <= 0 || durationMs <= 0)
        return;
    m_connection.lock();
    pa_mainloop_api *api = m_connection.apiLocked(); // none without a main loop
    if (!api || m_shared->unanswered != 0) {
        m_connection.unlock();
        return;
    }
    auto *t = new Tone;
    t->shared = m_shared;
    t->samples = toneSamples(frequencyHz, durationMs);
    t->asked = std::chrono::steady_clock::now();
    t->api = api;
    ++m_shared->unanswered;
    struct timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, AnswerTimeoutUs);
    t->deadline = t->api->time_new(t->api, &when, deadlinePassed, t);
    m_connection.whenReadyLocked([t](pa_context *c) { startTone(t, c); });
    m_connection.unlock();
}
