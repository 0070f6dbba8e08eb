/*
 * Turns raw pictures and float stereo sound into WMV2 and WMA v2 packets and hands them to the
 * sink. Pictures go straight into their encoder, while sound passes a resampler and a FIFO, from
 * which encodeFifo() cuts frames of the encoder's size. Both paths end in drain(), which uses one
 * shared packet. openVideo() allocates that packet, so it has to run before any sound is encoded.
 * flush() comes last, because an encoder takes no more frames once it has been told to finish.
 */
#include "platform/capture/module/FfmpegCaptureEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

FfmpegCaptureEncoder::~FfmpegCaptureEncoder()
{
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    swr_free(&m_swr);
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_packet);
    av_free(m_planes[0]);
    av_free(m_planes[1]);
}

bool FfmpegCaptureEncoder::openVideo(int width, int height, double fps, int bitRate, bool globalHeader, QString *error)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
    if (!codec) {
        *error = QStringLiteral("FFmpeg has no Windows Media Video 8 (WMV2) encoder.");
        return false;
    }
    m_packet = av_packet_alloc();
    m_video = avcodec_alloc_context3(codec);
    m_video->width = width;
    m_video->height = height;
    m_video->pix_fmt = AV_PIX_FMT_YUV420P;
    const AVRational rate = av_d2q(fps, 100000);
    // A pts therefore counts frames: 24 fps gives a time base of 1/24, and 29.97 fps (2997/100)
    // one of 100/2997.
    m_video->time_base = av_inv_q(rate);
    m_video->framerate = rate;
    m_video->bit_rate = bitRate;
    // A key frame every two seconds: slides change seldom, and key frames
    // would otherwise eat most of a low bit rate.
    m_video->gop_size = std::max(1, int(std::lround(fps * 2)));
    m_video->max_b_frames = 0;
    if (globalHeader)
        m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avcodec_open2(m_video, codec, nullptr);
    if (r < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(r, text, sizeof text);
        *error = QStringLiteral("The WMV2 video encoder refused %1 x %2 at %3 fps and %4 bit/s: %5.")
                     .arg(width).arg(height).arg(fps).arg(bitRate).arg(QString::fromLocal8Bit(text));
        return false;
    }
    return true;
}

bool FfmpegCaptureEncoder::openAudio(int sampleRate, bool globalHeader, QString *error)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) {
        *error = QStringLiteral("FFmpeg has no Windows Media Audio 2 (WMA v2) encoder.");
        return false;
    }
    m_audio = avcodec_alloc_context3(codec);
    m_audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_audio->sample_rate = sampleRate;
    av_channel_layout_default(&m_audio->ch_layout, 2);
    m_audio->bit_rate = 128000;
    m_audio->time_base = AVRational{1, sampleRate};
    if (globalHeader)
        m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(m_audio, codec, nullptr);
    if (r >= 0) {
        // Rate and layout are equal on both sides; what changes is the arrangement, from
        // interleaved floats to the one plane per channel that the encoder takes.
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        r = swr_alloc_set_opts2(&m_swr, &stereo, AV_SAMPLE_FMT_FLTP, sampleRate, &stereo, AV_SAMPLE_FMT_FLT,
                                sampleRate, 0, nullptr);
        // The resampler is on from the start, so that a drift correction
        // never reinitialises it in the middle of the recording.
        if (r >= 0)
            av_opt_set_int(m_swr, "flags", SWR_FLAG_RESAMPLE, 0);
        // Has to follow the option above, which is read when the resampler is set up.
        if (r >= 0)
            r = swr_init(m_swr);
    }
    if (r < 0) {
        *error = QStringLiteral("The WMA v2 sound encoder could not be started.");
        return false;
    }
    // The first frame the encoder takes is stamped at audioStart(): its
    // packets then begin before the picture, and the first sound a decoder
    // gives is at 0.
    m_audioPts = audioStart();
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, sampleRate);
    m_audioFrame = av_frame_alloc();
    m_audioFrame->format = AV_SAMPLE_FMT_FLTP;
    m_audioFrame->sample_rate = sampleRate;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audio->ch_layout);
    // frame_size is known only once the encoder is open.
    m_audioFrame->nb_samples = m_audio->frame_size;
    if (av_frame_get_buffer(m_audioFrame, 0) < 0) {
        *error = QStringLiteral("Out of memory for the sound encoder.");
        return false;
    }
    m_planeCapacity = sampleRate;
    m_planes[0] = static_cast<float *>(av_malloc(sizeof(float) * m_planeCapacity));
    m_planes[1] = static_cast<float *>(av_malloc(sizeof(float) * m_planeCapacity));
    return true;
}

// With frames of 2048 samples and a padding of 2048 this gives 2048 - 4096 = -2048.
int64_t FfmpegCaptureEncoder::audioStart() const
{
    // The encoder stamps its packets one priming delay before the frames
    // they come from, and the WMA decoder gives nothing for the first two
    // packets it reads. Two frames of silence ahead of the take make up for
    // both: a player that goes by the time stamps and one that counts the
    // samples from the first it is given place each sound alike, and the
    // take's first sound is heard.
    return m_audio ? m_audio->initial_padding - 2 * int64_t(m_audio->frame_size) : 0;
}

// One frame sent may yield no packet or several, so the encoder is read until it has no more.
// EAGAIN (it wants more input) and EOF (it is flushed) both count as success.
bool FfmpegCaptureEncoder::drain(AVCodecContext *ctx, bool isVideo)
{
    for (;;) {
        const int r = avcodec_receive_packet(ctx, m_packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // The packet is only lent to the sink: it is unreferenced right after the call, also when
        // the sink fails. With no sink set, packets are dropped.
        const bool ok = m_sink ? m_sink(m_packet, isVideo) : true;
        av_packet_unref(m_packet);
        if (!ok)
            return false;
    }
}

bool FfmpegCaptureEncoder::encodeVideo(AVFrame *frame, int64_t pts)
{
    frame->pts = pts;
    // Leaves the choice of key frames to the encoder and its gop_size, whatever type the frame
    // carried before.
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(m_video, frame) < 0)
        return false;
    return drain(m_video, true);
}

// Sends whole frames and leaves the rest in the FIFO for the next call. With `all` the rest goes
// out too, padded with silence: 500 samples left for a frame of 2048 get 1548 zeros.
bool FfmpegCaptureEncoder::encodeFifo(bool all)
{
    const int size = m_audio->frame_size;
    while (av_audio_fifo_size(m_fifo) >= size || (all && av_audio_fifo_size(m_fifo) > 0)) {
        // The encoder may still hold a reference to the buffer it was sent last.
        if (av_frame_make_writable(m_audioFrame) < 0)
            return false;
        const int got = av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_audioFrame->data), size);
        for (int ch = 0; ch < 2 && got < size; ++ch)
            std::fill_n(reinterpret_cast<float *>(m_audioFrame->data[ch]) + got, size - got, 0.0f);
        m_audioFrame->pts = m_audioPts;
        m_audioPts += size;
        if (avcodec_send_frame(m_audio, m_audioFrame) < 0 || !drain(m_audio, false))
            return false;
    }
    return true;
}

int64_t FfmpegCaptureEncoder::encodeAudio(const float *samples, int64_t frames, int64_t compensation)
{
    // The correction is spread over this block: 4800 frames with a compensation of 10 come out as
    // about 4810.
    if (compensation != 0)
        swr_set_compensation(m_swr, int(compensation), int(frames));
    const int needed = swr_get_out_samples(m_swr, int(frames));
    // The planes are scratch space, so nothing in them has to be kept when they grow.
    if (needed > m_planeCapacity) {
        m_planeCapacity = needed;
        for (float *&p : m_planes) {
            av_free(p);
            p = static_cast<float *>(av_malloc(sizeof(float) * m_planeCapacity));
        }
    }
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(samples)};
    uint8_t *out[2] = {reinterpret_cast<uint8_t *>(m_planes[0]), reinterpret_cast<uint8_t *>(m_planes[1])};
    const int got = swr_convert(m_swr, out, m_planeCapacity, in, int(frames));
    if (got < 0)
        return -1;
    if (av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(out), got) < got)
        return -1;
    return encodeFifo(false) ? got : -1;
}

// Goes into the FIFO without passing the resampler, one plane's length at a time: with a capacity
// of 48000, 120000 samples are written as 48000, 48000 and 24000. The zeros last for the whole
// loop because encodeFifo() reads into m_audioFrame, not into the planes.
bool FfmpegCaptureEncoder::encodeSilence(int64_t frames)
{
    std::fill_n(m_planes[0], m_planeCapacity, 0.0f);
    std::fill_n(m_planes[1], m_planeCapacity, 0.0f);
    while (frames > 0) {
        const int n = int(std::min<int64_t>(frames, m_planeCapacity));
        void *planes[2] = {m_planes[0], m_planes[1]};
        if (av_audio_fifo_write(m_fifo, planes, n) < n || !encodeFifo(false))
            return false;
        frames -= n;
    }
    return true;
}

bool FfmpegCaptureEncoder::flush()
{
    bool ok = true;
    if (m_audio) {
        // The call stands before the && so that it runs whatever `ok` is; a failure in the sound
        // doesn't keep the picture from being flushed.
        ok = encodeFifo(true) && ok;
        avcodec_send_frame(m_audio, nullptr);
        ok = drain(m_audio, false) && ok;
    }
    if (m_video) {
        avcodec_send_frame(m_video, nullptr);
        ok = drain(m_video, true) && ok;
    }
    return ok;
}
