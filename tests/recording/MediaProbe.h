#pragma once

// Reads a recorded file back through libavformat/libavcodec, independently of
// the writer's own bookkeeping.

#include <QImage>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

// Codec, size and rates come from the stream's parameters; packets, bytes and the two stamps are
// gathered by reading the file through.
struct ProbedStream {
    QString codec;
    int width = 0, height = 0;
    AVRational frameRate{0, 1};
    int64_t bitRate = 0;
    int64_t packets = 0;
    double firstSeconds = 0.0, lastSeconds = 0.0; // stamps of the first and last packet
    int sampleRate = 0, channels = 0;
    int64_t bytes = 0; // of all packets
    QByteArray extradata;
};

struct ProbedFile {
    bool opened = false;
    QString format;
    double durationSeconds = 0.0; // as the container says
    std::vector<ProbedStream> streams;
    const ProbedStream *video() const { return find(AVMEDIA_TYPE_VIDEO); }
    const ProbedStream *audio() const { return find(AVMEDIA_TYPE_AUDIO); }
    // The container's length from the first picture on: it begins with the
    // sound's priming packets, a little before.
    double pictureSeconds() const
    {
        const ProbedStream *v = video(), *a = audio();
        return durationSeconds - (v && a ? std::max(0.0, v->firstSeconds - a->firstSeconds) : 0.0);
    }
    std::vector<AVMediaType> types;

private:
    const ProbedStream *find(AVMediaType t) const
    {
        for (size_t i = 0; i < streams.size(); ++i)
            if (types[i] == t)
                return &streams[i];
        return nullptr;
    }
};

inline ProbedFile probeFile(const QString &path)
{
    ProbedFile out;
    AVFormatContext *ctx = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (avformat_open_input(&ctx, file.constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(ctx, nullptr);
    out.opened = true;
    out.format = QString::fromUtf8(ctx->iformat->name);
    out.durationSeconds = ctx->duration == AV_NOPTS_VALUE ? 0.0 : ctx->duration / double(AV_TIME_BASE);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        ProbedStream s;
        s.codec = QString::fromUtf8(avcodec_get_name(st->codecpar->codec_id));
        s.width = st->codecpar->width;
        s.height = st->codecpar->height;
        s.frameRate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
        s.bitRate = st->codecpar->bit_rate;
        s.sampleRate = st->codecpar->sample_rate;
        s.channels = st->codecpar->ch_layout.nb_channels;
        s.firstSeconds = -1;
        s.extradata = QByteArray(reinterpret_cast<const char *>(st->codecpar->extradata), st->codecpar->extradata_size);
        out.streams.push_back(s);
        out.types.push_back(st->codecpar->codec_type);
    }
    std::vector<bool> stamped(ctx->nb_streams, false);
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(ctx, pkt) >= 0) {
        ProbedStream &s = out.streams[pkt->stream_index];
        const AVStream *st = ctx->streams[pkt->stream_index];
        ++s.packets;
        s.bytes += pkt->size;
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (ts != AV_NOPTS_VALUE) {
            const double t = ts * av_q2d(st->time_base);
            if (!stamped[pkt->stream_index]) // a first stamp may lie before 0
                s.firstSeconds = t;
            stamped[pkt->stream_index] = true;
            s.lastSeconds = t;
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return out;
}

// Opens `path`, decodes its best stream of `type` and hands each decoded
// frame to `each` with the frame's time stamp in seconds, until the file
// ends or `each` returns false. False when the file or such a stream is not
// there.
template <typename Each>
bool forEachDecodedFrame(const QString &path, AVMediaType type, Each &&each)
{
    AVFormatContext *ctx = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (avformat_open_input(&ctx, file.constData(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(ctx, nullptr);
    const int index = av_find_best_stream(ctx, type, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&ctx);
        return false;
    }
    const AVStream *st = ctx->streams[index];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, st->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool more = true;
    auto take = [&] {
        while (more && avcodec_receive_frame(dec, frame) >= 0)
            more = each(static_cast<const AVFrame &>(*frame), frame->best_effort_timestamp * av_q2d(st->time_base));
    };
    while (more && av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == index && avcodec_send_packet(dec, pkt) >= 0)
            take();
        av_packet_unref(pkt);
    }
    if (more) {
        avcodec_send_packet(dec, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
    return true;
}

// Decodes the video and returns the frames whose index is in `wanted`
// (negative counts from the end), as RGB pictures.
inline std::vector<QImage> decodeFrames(const QString &path, std::vector<int> wanted, int *total = nullptr)
{
    std::vector<QImage> all;
    SwsContext *sws = nullptr;
    forEachDecodedFrame(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame &frame, double) {
        // Two rows more: swscale's vector code may write past the last row.
        QImage img(frame.width, frame.height + 2, QImage::Format_RGB888);
        sws = sws_getCachedContext(sws, frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                   frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        uint8_t *dst[1] = {img.bits()};
        const int stride[1] = {int(img.bytesPerLine())};
        sws_scale(sws, frame.data, frame.linesize, 0, frame.height, dst, stride);
        all.push_back(img.copy(0, 0, frame.width, frame.height));
        return true;
    });
    sws_freeContext(sws);
    if (total)
        *total = int(all.size());
    std::vector<QImage> out;
    for (int i : wanted) {
        const int k = i < 0 ? int(all.size()) + i : i;
        out.push_back(k >= 0 && k < int(all.size()) ? all[k] : QImage());
    }
    return out;
}

// Decodes the video and hands each frame, as an RGB picture, to `look` with
// its index; keeps none of them. Returns how many there were.
inline int forEachFrame(const QString &path, const std::function<void(const QImage &, int)> &look)
{
    AVFormatContext *ctx = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (avformat_open_input(&ctx, file.constData(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(ctx, nullptr);
    const int vs = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (vs < 0) {
        avformat_close_input(&ctx);
        return 0;
    }
    const AVCodec *codec = avcodec_find_decoder(ctx->streams[vs]->codecpar->codec_id);
    AVCodecContext *dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, ctx->streams[vs]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *sws = nullptr;
    int n = 0;
    QImage img;
    auto take = [&] {
        while (avcodec_receive_frame(dec, frame) >= 0) {
            // Two rows more: swscale's vector code may write past the last row.
            if (img.width() != frame->width || img.height() != frame->height + 2)
                img = QImage(frame->width, frame->height + 2, QImage::Format_RGB888);
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t *dst[1] = {img.bits()};
            const int stride[1] = {int(img.bytesPerLine())};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            look(img.copy(0, 0, frame->width, frame->height), n++);
        }
    };
    while (av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == vs && avcodec_send_packet(dec, pkt) >= 0)
            take();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&ctx);
    return n;
}

// Decodes the sound track and returns its loudness (RMS of all channels,
// full scale 1.0) over each whole `seconds` of it, from the file's start.
inline std::vector<double> soundLevels(const QString &path, double seconds)
{
    std::vector<double> out;
    int64_t window = 0, inWindow = 0;
    double sum = 0.0;
    forEachDecodedFrame(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame &frame, double) {
        const int channels = frame.ch_layout.nb_channels;
        if (window == 0)
            window = std::max<int64_t>(1, std::llround(seconds * frame.sample_rate));
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame.format));
        for (int i = 0; i < frame.nb_samples; ++i) {
            for (int ch = 0; ch < channels; ++ch) {
                double v = 0.0;
                switch (av_get_packed_sample_fmt(AVSampleFormat(frame.format))) {
                case AV_SAMPLE_FMT_FLT:
                    v = planar ? reinterpret_cast<const float *>(frame.extended_data[ch])[i]
                               : reinterpret_cast<const float *>(frame.extended_data[0])[i * channels + ch];
                    break;
                case AV_SAMPLE_FMT_S16:
                    v = (planar ? reinterpret_cast<const int16_t *>(frame.extended_data[ch])[i]
                                : reinterpret_cast<const int16_t *>(frame.extended_data[0])[i * channels + ch])
                        / 32768.0;
                    break;
                default:
                    break;
                }
                sum += v * v / channels;
            }
            if (++inWindow == window) {
                out.push_back(std::sqrt(sum / double(window)));
                sum = 0.0;
                inWindow = 0;
            }
        }
        return true;
    });
    return out;
}

// The levels soundLevels gives, as a line for a failure message.
inline QString levelsText(const std::vector<double> &levels)
{
    QStringList shown;
    for (double l : levels)
        shown << QString::number(l, 'f', 3);
    return shown.join(u' ');
}

// Where the picture turns from dark to light or back inside `area` (in the
// decoded picture's pixels): the times, as the decoder stamps the frames,
// of the first frame of each change. The picture starts dark.
inline std::vector<double> pictureChanges(const QString &path, const QRect &area)
{
    std::vector<double> out;
    bool light = false;
    forEachDecodedFrame(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame &frame, double stamp) {
        // The luma plane alone tells dark from light.
        long long sum = 0, n = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), frame.height - 1); ++y)
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), frame.width - 1); ++x, ++n)
                sum += frame.data[0][y * frame.linesize[0] + x];
        const bool isLight = n && sum / n > 128;
        if (isLight != light)
            out.push_back(stamp);
        light = isLight;
        return true;
    });
    return out;
}

// Where each sound of the sound track begins: the time, as the decoder
// stamps its samples, of the first sample louder than `level` (full scale
// 1.0) after at least `quiet` seconds without one.
inline std::vector<double> soundOnsets(const QString &path, double level, double quiet)
{
    std::vector<double> out;
    double lastLoud = -1e9;
    forEachDecodedFrame(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame &frame, double start) {
        if (frame.format != AV_SAMPLE_FMT_FLTP)
            return true; // what the WMA decoder gives
        for (int i = 0; i < frame.nb_samples; ++i) {
            float v = 0.0f;
            for (int ch = 0; ch < frame.ch_layout.nb_channels; ++ch)
                v = std::max(v, std::abs(reinterpret_cast<const float *>(frame.extended_data[ch])[i]));
            if (v <= level)
                continue;
            const double t = start + double(i) / frame.sample_rate;
            if (t - lastLoud >= quiet)
                out.push_back(t);
            lastLoud = t;
        }
        return true;
    });
    return out;
}

// The time stamp of the first sound the decoder gives, if it gives any.
inline std::optional<double> firstDecodedSound(const QString &path)
{
    std::optional<double> first;
    forEachDecodedFrame(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame &, double stamp) {
        first = stamp; // may lie before 0: that is what is asked
        return false;
    });
    return first;
}

// Mean colour of a rectangle of a picture.
inline QColor meanColor(const QImage &img, const QRect &r)
{
    // The rectangle must lie inside the picture. Its bottom and right are inclusive in Qt, hence
    // <= in the loops.
    long long sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            sr += qRed(p);
            sg += qGreen(p);
            sb += qBlue(p);
            ++n;
        }
    // Integer division rounds down: 10, 10 and 11 average to 10. An empty rectangle gives an
    // invalid colour.
    return n ? QColor(int(sr / n), int(sg / n), int(sb / n)) : QColor();
}

// The share of a rectangle's pixels within `tolerance` of `want` in each
// channel: a pointer or a few coding errors leave it near 1, a picture of
// something else far below.
inline double shareNear(const QImage &img, const QRect &r, const QColor &want, int tolerance)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    const QRect area = r & rgb.rect();
    long long near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *p = rgb.constScanLine(y) + 3 * area.left();
        for (int x = 0; x < area.width(); ++x, p += 3)
            near += qAbs(p[0] - want.red()) <= tolerance && qAbs(p[1] - want.green()) <= tolerance
                    && qAbs(p[2] - want.blue()) <= tolerance;
    }
    return area.isEmpty() ? 0.0 : double(near) / (double(area.width()) * area.height());
}
