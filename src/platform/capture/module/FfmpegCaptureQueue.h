#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

struct AVFrame;

// The queues between the capture's inputs (grabber thread, sound thread) and
// the encoder thread.
//
// Lock order of the capture, written once: the engine's control mutex, then
// the PulseAudio mainloop lock, then the grabber's control mutex, then the
// timeline's mutex, then this queue's mutex; the error mutex is a leaf. The
// mainloop lock is held around the sound callbacks, which take the timeline
// and this queue after it; so the mainloop lock is never taken while the
// grabber's, the timeline's or this queue's mutex is held (the grabber thread
// holds the sound at a pause and lets it go at a restart with none held). A
// failure, a lost sound or a grabber that held itself is posted to the thread
// that started the capture, which takes only Qt's event-queue lock, a leaf.

struct VideoEntry {
    AVFrame *frame = nullptr; // from the pool; goes back to it once encoded
    int64_t pts = 0;          // frame number in the file
};

struct AudioChunk {
    std::vector<float> samples; // interleaved stereo
    int64_t frames = 0;
    double endSeconds = 0.0;    // file time at which the chunk arrived
    int segment = 0;
    double segmentStart = 0.0;  // file time at which its segment began
    std::optional<double> captured; // file time its first sample was captured, when known
};

class CaptureQueues {
public:
    // Pictures that wait longer than this are gone: the grabber waits for a
    // free frame instead of allocating one, so memory stays flat.
    std::vector<AVFrame *> pool;

    std::mutex mutex;
    std::condition_variable workReady;  // the encoder waits on it
    std::condition_variable frameFreed; // the grabber waits on it
    std::deque<VideoEntry> video;
    std::deque<AudioChunk> audio;
    std::vector<std::vector<float>> spareBuffers;
    bool inputsDone = false;
    int64_t droppedAudioChunks = 0;

    // Sound the encoder cannot take for this long (in chunks of ~20 ms) is
    // dropped, oldest first.
    static constexpr size_t MaxAudioChunks = 250;

    AVFrame *takeFreeFrame(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex);
        if (!frameFreed.wait_until(lock, deadline, [this] { return !pool.empty(); }))
            return nullptr;
        AVFrame *f = pool.back();
        pool.pop_back();
        return f;
    }

    void giveBack(AVFrame *frame)
    {
        {
            std::lock_guard lock(mutex);
            pool.push_back(frame);
        }
        frameFreed.notify_one();
    }

    void pushVideo(AVFrame *frame, int64_t pts)
    {
        {
            std::lock_guard lock(mutex);
            video.push_back({frame, pts});
        }
        workReady.notify_one();
    }

    void pushAudio(const float *samples, int64_t frames, double endSeconds, int segment, double segmentStart,
                   std::optional<double> captured = std::nullopt)
    {
        {
            std::lock_guard lock(mutex);
            AudioChunk chunk;
            if (!spareBuffers.empty()) {
                chunk.samples = std::move(spareBuffers.back());
                spareBuffers.pop_back();
            }
            chunk.samples.assign(samples, samples + frames * 2);
            chunk.frames = frames;
            chunk.endSeconds = endSeconds;
            chunk.segment = segment;
            chunk.segmentStart = segmentStart;
            chunk.captured = captured;
            audio.push_back(std::move(chunk));
            while (audio.size() > MaxAudioChunks) {
                spareBuffers.push_back(std::move(audio.front().samples));
                audio.pop_front();
                ++droppedAudioChunks;
            }
        }
        workReady.notify_one();
    }

    void recycle(AudioChunk &&chunk)
    {
        std::lock_guard lock(mutex);
        if (spareBuffers.size() < 32)
            spareBuffers.push_back(std::move(chunk.samples));
    }

    void finishInputs()
    {
        {
            std::lock_guard lock(mutex);
            inputsDone = true;
        }
        workReady.notify_all();
    }
};
