#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

// The recording's timeline: the time a picture or a sound sample has in the
// file. It runs only while capture runs; each pause ends a segment, and the
// next segment starts where the video of the last one ended, so paused time
// never exists in the file. The video grabber moves it (it alone knows how
// many frames the file holds); the sound input reads it to stamp its chunks.
class CaptureTimeline {
public:
    using Clock = std::chrono::steady_clock;

    // A new segment begins at `now`, at file time `fileSeconds`.
    void resume(Clock::time_point now, double fileSeconds);
    void pause();

    struct Stamp {
        double seconds;      // file time
        int segment;         // counts from 1
        double segmentStart; // file time at which the segment began
        // File time of `captured` when asked, before the segment's start
        // for a moment before it.
        std::optional<double> captured;
    };
    // File time of the moment `t` (and of `captured`, in the same segment),
    // or nothing while paused.
    std::optional<Stamp> map(Clock::time_point t, const Clock::time_point *captured = nullptr) const;

private:
    mutable std::mutex m_mutex;
    bool m_running = false;
    Clock::time_point m_segmentStart;
    double m_segmentBase = 0.0;
    int m_segment = 0;
};

// Where the sound's samples go on the timeline. The first sample after each
// (re)start goes at the moment it was captured, when the source told it (a
// source that starts late gets silence before it; sound captured before the
// segment began is dropped), else at the segment's start; the sound then
// runs on by its sample count, so that every sample the source delivered is
// kept, however it is delivered: in 20 ms chunks or in blocks of two seconds.
// Arrival times only tell whether the source's clock drifts from the video's,
// which is taken back slowly by resampling a little faster or slower; a
// source that delivered nothing for a while (suspended, stalled, lost) gets
// silence for that time.
class AudioSync {
public:
    explicit AudioSync(int sampleRate);
    int rate() const { return m_rate; }

    struct Plan {
        int64_t silence = 0;      // samples of silence to write before the chunk
        int64_t drop = 0;         // samples to skip at the chunk's start
        int64_t compensation = 0; // samples to add (>0) or remove (<0) by resampling
    };
    // A chunk of `frames` samples that arrived at file time `endSeconds`, in
    // the segment that began at file time `segmentStart`; `captured`, when
    // known, is the file time at which its first sample was captured.
    Plan place(int64_t frames, double endSeconds, int segment, double segmentStart,
               std::optional<double> captured = std::nullopt);

    // Samples actually written to the encoder (silence included).
    void advance(int64_t frames) { m_written += frames; }
    int64_t written() const { return m_written; }
    // The segment of the last chunk placed.
    int segment() const { return m_segment; }

    // The source is gone for good: from now on the sound is silence that
    // keeps up with the video.
    void loseSource() { m_lost = true; }
    bool sourceLost() const { return m_lost; }

    // Silence that keeps the sound up with the video at file time
    // `videoSeconds` when the source has delivered nothing for a while; 0
    // normally.
    int64_t stallFill(double videoSeconds) const;
    // Silence that makes the sound last to `videoSeconds` at the end.
    int64_t padTo(double videoSeconds) const;

    // Arrivals lagging more than this behind the samples counted mean the
    // source delivered nothing in between.
    static constexpr double GapLimit = 0.3;
    // No sound for this long counts as a stalled source: longer than the
    // largest blocks a source delivers (two seconds).
    static constexpr double StallLimit = 3.0;
    // The drift is measured over windows of this much sound, longer than a
    // block, by the largest lag in each: a figure that a block's size
    // doesn't move.
    static constexpr double DriftWindow = 2.5;
    // Sound this far ahead of its arrivals over a whole window is stale
    // (delivered late, after its time was filled) and is dropped.
    static constexpr double AheadLimit = 0.4;

private:
    int m_rate;
    int64_t m_written = 0;
    int m_segment = 0;
    bool m_lost = false;
    double m_lastArrival = 0.0;

    // Per segment: the lag (arrival time minus the count's position) of the
    // first window is the reference that later windows are compared with.
    double m_maxLag = 0.0;
    double m_windowMax = 0.0;
    double m_windowSeconds = 0.0;
    bool m_haveRef = false;
    double m_ref = 0.0;
    double m_deviation = 0.0;
    int64_t m_pendingDrop = 0;
};
