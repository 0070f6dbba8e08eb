#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;

struct PulseSource {
    std::string name;
    std::string description;
    std::vector<std::string> ports; // their descriptions
    bool monitor = false;           // the monitor of a sink, not an input
};

// The sound input: records a PulseAudio source as 48 kHz stereo floats and
// hands each chunk, as it arrives, to a callback on PulseAudio's own thread.
// Every wait on the server is bounded, so a server that hangs never hangs
// the program.
//
// The stream starts held (corked) and delivers only while running: a source
// that renders ahead in large blocks then delivers its first block when the
// recording (re)starts, not during a pause, where it would be thrown away.
//
// A source may start well after the stream does (a USB or Bluetooth input,
// a source over a sink's monitor): the first chunk of each run is held until
// the server has told the stream's latency, and is handed on with the moment
// its first sample was captured.
class FfmpegCapturePulse {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;

    FfmpegCapturePulse() = default;
    ~FfmpegCapturePulse();
    FfmpegCapturePulse(const FfmpegCapturePulse &) = delete;
    FfmpegCapturePulse &operator=(const FfmpegCapturePulse &) = delete;

    // Connects and reads the server's sources; false when there is no server.
    bool connect(QString *error);

    // The same in two steps, so that the caller can do other work while the
    // server answers: begin() returns at once; finish() waits up to
    // `deadline` for the sources.
    enum class Answer { Ready, NoServer, NoAnswer };
    void beginConnect();
    Answer finishConnect(Clock::time_point deadline, QString *error);
    const std::vector<PulseSource> &sources() const { return m_sources; }
    const std::string &defaultSource() const { return m_defaultSource; }

    // The source to record for a choice (empty: the default): the chosen one
    // when it exists, else the default input, else the first input; empty
    // when the server has no input at all.
    std::string pick(const std::string &choice) const;

    // `capturedAt`: for the first chunk of a run whose timing the server
    // told, the moment its first sample was captured; else null.
    using Sink = std::function<void(const float *samples, long frames, const Clock::time_point *capturedAt)>;
    // `lost` is told once, on PulseAudio's thread, when the server goes away
    // (stopped, killed or restarted) while recording, or the source does
    // (unplugged, unloaded). The stream stays on its source: the server
    // never moves it to another one, where it would record whatever that
    // hears (the speakers' monitor, another input) as the presenter.
    using LostSink = std::function<void(const QString &reason)>;
    // Waits for the stream up to `deadline`; false, with `*noAnswer` set,
    // when the server did not answer by then.
    bool startRecording(const std::string &source, Sink sink, LostSink lost, Clock::time_point deadline,
                        QString *error, bool *noAnswer = nullptr);
    // Delivers (true) or holds (false) the sound; returns at once.
    void setRunning(bool running);
    // Ends recording and the connection; no callback runs after it returns.
    void stop();

private:
    bool waitFor(const std::function<bool()> &done, Clock::time_point deadline);
    static void readCallback(pa_stream *s, size_t bytes, void *self);
    static void stateCallback(pa_stream *s, void *self);
    static void timingCallback(pa_stream *s, int success, void *self);
    void deliverHeld(const Clock::time_point *capturedAt);
    void dropTimingRequest();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    Sink m_sink;
    LostSink m_lost;
    std::vector<PulseSource> m_sources;
    std::string m_defaultSource;
    std::string m_recorded; // the description of the source recorded from

    // The start of a run, on PulseAudio's thread: its sound waits here for
    // the server's word on the latency.
    bool m_runStarting = false;
    Clock::time_point m_runStartedAt;
    pa_operation *m_timing = nullptr;
    std::vector<float> m_held;
    std::vector<long> m_heldPieces; // frames of each piece held
    long m_heldSpan = 0; // frames held, holes included
    Clock::time_point m_heldSince;
};
