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
        double seconds; // file time
        int segment;    // counts from 1
    };
    // File time of the moment `t`, or nothing while paused.
    std::optional<Stamp> map(Clock::time_point t) const;

private:
    mutable std::mutex m_mutex;
    bool m_running = false;
    Clock::time_point m_segmentStart;
    double m_segmentBase = 0.0;
    int m_segment = 0;
};

// Where the sound's samples go on the timeline. Sound is stamped by the
// samples written, not by the arrival clock, so it plays without gaps; the
// arrival time of each chunk only tells how far the sound has drifted from
// the video. A small drift is taken back by resampling a little faster or
// slower; a large one (a new segment, a device that stalled) by inserting
// silence or dropping samples.
class AudioSync {
public:
    explicit AudioSync(int sampleRate);

    struct Plan {
        int64_t silence = 0;      // samples of silence to write before the chunk
        int64_t drop = 0;         // samples to skip at the chunk's start
        int64_t compensation = 0; // samples to add (>0) or remove (<0) by resampling
    };
    // A chunk of `frames` samples that arrived at file time `endSeconds`.
    Plan place(int64_t frames, double endSeconds, int segment);

    // Samples actually written to the encoder (silence included).
    void advance(int64_t frames) { m_written += frames; }
    int64_t written() const { return m_written; }

    // Silence that keeps the sound up with the video at file time
    // `videoSeconds` when no sound has come for a while; 0 normally.
    int64_t stallFill(double videoSeconds) const;
    // Silence that makes the sound last to `videoSeconds` at the end.
    int64_t padTo(double videoSeconds) const;

    // Beyond this the sound is moved at once rather than resampled.
    static constexpr double HardLimit = 0.15;
    // Sound this far behind the video, without a chunk, counts as stalled.
    static constexpr double StallLimit = 0.5;

private:
    int m_rate;
    int64_t m_written = 0;
    int m_segment = 0;
    double m_filteredError = 0.0;
};
