/*
 * Writes encoded packets into an ASF file through FFmpeg's muxer. The calls must come in order:
 * open, addStream for each encoder, writeHeader, write for the packets, then finish, because they
 * share one format context that open creates and finish frees. A failing step returns false or
 * null and fills the caller's error text, mostly by turning FFmpeg's code and the path kept by
 * open into a sentence.
 */
#include "FfmpegCaptureMuxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <cerrno>

QString ffmpegFileErrorText(int averror, const QString &path)
{
    // FFmpeg wraps system errors as negated errno values, so they are compared through AVERROR;
    // ENOSPC, 28 on Linux, arrives as -28.
    if (averror == AVERROR(ENOSPC))
        return QStringLiteral("The disk is full (no space left on device): the video \"%1\" could not be written completely.").arg(path);
    if (averror == AVERROR(EACCES) || averror == AVERROR(EPERM) || averror == AVERROR(EROFS))
        return QStringLiteral("The video \"%1\" cannot be written: permission denied.").arg(path);
    if (averror == AVERROR(ENOENT))
        return QStringLiteral("The folder of the video \"%1\" does not exist.").arg(path);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return QStringLiteral("The video \"%1\" cannot be written: %2.").arg(path, QString::fromLocal8Bit(text));
}

FfmpegCaptureMuxer::~FfmpegCaptureMuxer()
{
    // Reached with a context only when finish did not run; the file is closed without a trailer.
    if (m_ctx) {
        avio_closep(&m_ctx->pb);
        avformat_free_context(m_ctx);
    }
}

bool FfmpegCaptureMuxer::open(const QString &path, QString *error)
{
    m_path = path;
    const QByteArray file = path.toLocal8Bit();
    // The container is named outright, so the file's extension has no say in it.
    if (avformat_alloc_output_context2(&m_ctx, nullptr, "asf", file.constData()) < 0 || !m_ctx) {
        *error = QStringLiteral("The Windows Media (ASF) writer is missing from FFmpeg.");
        return false;
    }
    const int r = avio_open(&m_ctx->pb, file.constData(), AVIO_FLAG_WRITE);
    if (r < 0) {
        *error = ffmpegFileErrorText(r, path);
        return false;
    }
    return true;
}

bool FfmpegCaptureMuxer::wantsGlobalHeader() const
{
    // False before open; otherwise tells whether this container wants codec headers in the file
    // header instead of in the stream.
    return m_ctx && (m_ctx->oformat->flags & AVFMT_GLOBALHEADER);
}

AVStream *FfmpegCaptureMuxer::addStream(const AVCodecContext *encoder, QString *error)
{
    AVStream *st = avformat_new_stream(m_ctx, nullptr);
    if (!st || avcodec_parameters_from_context(st->codecpar, encoder) < 0) {
        *error = QStringLiteral("The video file's streams could not be set up.");
        return nullptr;
    }
    // Only a hint: writing the header may replace it with a base the container prefers.
    st->time_base = encoder->time_base;
    return st;
}

bool FfmpegCaptureMuxer::writeHeader(QString *error)
{
    // Not seekable while the header is written: the header says "broadcast".
    // Seekable again for the trailer, which rewrites it with the real values.
    const int seekable = m_ctx->pb->seekable;
    m_ctx->pb->seekable = 0;
    const int r = avformat_write_header(m_ctx, nullptr);
    m_ctx->pb->seekable = seekable;
    if (r < 0) {
        *error = ffmpegFileErrorText(r, m_path);
        return false;
    }
    avio_flush(m_ctx->pb);
    m_headerWritten = true;
    m_lastFlush = std::chrono::steady_clock::now();
    return true;
}

bool FfmpegCaptureMuxer::write(AVPacket *packet, AVStream *stream, const AVCodecContext *encoder, QString *error)
{
    // Uses the stream's base as it stands after the header; with 1/30 for the encoder and 1/1000
    // for the stream, timestamp 3 becomes 100.
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's reference, even on failure.
    int r = av_interleaved_write_frame(m_ctx, packet);
    if (r >= 0) {
        // What reached the disk survives a crash; a second is the most lost.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastFlush > std::chrono::seconds(1)) {
            avio_flush(m_ctx->pb);
            m_lastFlush = now;
        }
        // Buffered output can fail later than the call that produced it, so the I/O context's own
        // error is checked too.
        r = m_ctx->pb->error;
    }
    if (r < 0) {
        *error = ffmpegFileErrorText(r, m_path);
        return false;
    }
    return true;
}

bool FfmpegCaptureMuxer::finish(QString *error)
{
    int r = 0;
    if (m_headerWritten) {
        // FFmpeg allows a trailer only after a successful header.
        r = av_write_trailer(m_ctx);
        if (r >= 0)
            r = m_ctx->pb->error;
    }
    // Closing flushes what is still buffered and can fail as well; the first error is the one
    // reported.
    const int c = avio_closep(&m_ctx->pb);
    if (r >= 0)
        r = c;
    avformat_free_context(m_ctx);
    m_ctx = nullptr;
    if (r < 0) {
        *error = ffmpegFileErrorText(r, m_path);
        return false;
    }
    return true;
}
