#pragma once

#include <QString>

#include <cstdint>
#include <functional>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// The two encoders of a recording: WMV2 for the picture, WMA v2 for the
// sound. Encoded packets go to a sink (the muxer).
class FfmpegCaptureEncoder {
public:
    FfmpegCaptureEncoder() = default;
    ~FfmpegCaptureEncoder();
    FfmpegCaptureEncoder(const FfmpegCaptureEncoder &) = delete;
    FfmpegCaptureEncoder &operator=(const FfmpegCaptureEncoder &) = delete;

    // WMV2 wants an even size; the time base is one frame, which its header
    // stores as the frame rate.
    bool openVideo(int width, int height, double fps, int bitRate, bool globalHeader, QString *error);
    // 48 kHz stereo: the most WMA v2 takes.
    bool openAudio(int sampleRate, bool globalHeader, QString *error);

    AVCodecContext *video() const { return m_video; }
    AVCodecContext *audio() const { return m_audio; }

    using PacketSink = std::function<bool(AVPacket *packet, bool isVideo)>;
    void setSink(PacketSink sink) { m_sink = std::move(sink); }

    bool encodeVideo(AVFrame *frame, int64_t pts);
    // Interleaved stereo floats, resampled by `compensation` samples more or
    // fewer; returns the samples that reach the encoder, or -1 on failure.
    int64_t encodeAudio(const float *samples, int64_t frames, int64_t compensation);
    bool encodeSilence(int64_t frames);
    // Drains both encoders at the end.
    bool flush();

    // Where, in samples from the start of the take, the sound encoder's
    // input begins: before it (a negative figure) when the first frames are
    // priming silence that a decoder never gives out.
    int64_t audioStart() const;

private:
    bool drain(AVCodecContext *ctx, bool isVideo);
    bool encodeFifo(bool all);

    AVCodecContext *m_video = nullptr;
    AVCodecContext *m_audio = nullptr;
    SwrContext *m_swr = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    AVFrame *m_audioFrame = nullptr;
    float *m_planes[2] = {nullptr, nullptr};
    int m_planeCapacity = 0;
    AVPacket *m_packet = nullptr;
    int64_t m_audioPts = 0;
    PacketSink m_sink;
};
