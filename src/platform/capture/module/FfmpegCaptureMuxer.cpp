/*
 * Feeds encoded packets through FFmpeg's ASF muxer into a file descriptor that this code opens
 * itself. libavformat collects its output in a buffer and calls writeOut to empty it and seekTo to
 * move, both with the object as their opaque pointer. The order is open, addStream for the
 * streams, writeHeader, write per packet, then finish. I/O failures inside the callbacks come back
 * as negative AVERROR codes, partly through the I/O context's error field, so write and finish
 * look there too before reporting success.
 */
#include "platform/capture/module/FfmpegCaptureMuxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

QString ffmpegFileErrorText(int averror, const QString &path)
{
    if (averror == AVERROR(ENOSPC))
        return QStringLiteral("The disk is full (no space left on device): the video \"%1\" could not be written completely.").arg(path);
    if (averror == AVERROR(EACCES) || averror == AVERROR(EPERM) || averror == AVERROR(EROFS))
        return QStringLiteral("The video \"%1\" cannot be written: permission denied.").arg(path);
    if (averror == AVERROR(ENOENT))
        return QStringLiteral("The folder of the video \"%1\" does not exist.").arg(path);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // Fills the buffer even for a code it does not know, with a generic text.
    av_strerror(averror, text, sizeof text);
    return QStringLiteral("The video \"%1\" cannot be written: %2.").arg(path, QString::fromLocal8Bit(text));
}

FfmpegCaptureMuxer::~FfmpegCaptureMuxer()
{
    if (m_ctx) {
        closeFile();
        avformat_free_context(m_ctx);
    }
    closeFile();
}

// Loops because ::write may take only part of the data. With size 32768, if 20000 bytes fit and
// the next call gives ENOSPC, the reserve is deleted and the remaining 12768 are tried again from
// data + 20000.
int FfmpegCaptureMuxer::writeOut(void *self, uint8_t *data, int size)
{
    auto *me = static_cast<FfmpegCaptureMuxer *>(self);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(me->m_fd, data + done, size_t(size - done));
        if (n > 0) {
            done += int(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == ENOSPC && !me->m_reservePath.isEmpty()) {
            QFile::remove(me->m_reservePath);
            // Clearing the path makes this a single retry: the next ENOSPC falls through to the
            // error return.
            me->m_reservePath.clear();
            me->m_diskFull = true;
        } else {
            return AVERROR(n < 0 ? errno : EIO);
        }
    }
    return done;
}

int64_t FfmpegCaptureMuxer::seekTo(void *self, int64_t offset, int whence)
{
    auto *me = static_cast<FfmpegCaptureMuxer *>(self);
    // A question about the size, not a move: the file position must stay where it is.
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return fstat(me->m_fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is an FFmpeg flag that lseek does not know, so it is masked off.
    const off_t r = lseek(me->m_fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : int64_t(r);
}

bool FfmpegCaptureMuxer::open(const QString &path, QString *error)
{
    m_path = path;
    const QByteArray file = path.toLocal8Bit();
    // The format is named outright, so the file's extension does not decide it.
    if (avformat_alloc_output_context2(&m_ctx, nullptr, "asf", file.constData()) < 0 || !m_ctx) {
        *error = QStringLiteral("The Windows Media (ASF) writer is missing from FFmpeg.");
        return false;
    }
    m_fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        *error = ffmpegFileErrorText(AVERROR(errno), path);
        return false;
    }
    constexpr int BufferSize = 32 * 1024;
    auto *buffer = static_cast<unsigned char *>(av_malloc(BufferSize));
    m_ctx->pb = buffer ? avio_alloc_context(buffer, BufferSize, 1, this, nullptr, &FfmpegCaptureMuxer::writeOut,
                                            &FfmpegCaptureMuxer::seekTo)
                       : nullptr;
    if (!m_ctx->pb) {
        av_free(buffer);
        *error = QStringLiteral("Out of memory for the video file.");
        return false;
    }
    m_ctx->flags |= AVFMT_FLAG_CUSTOM_IO;

    struct stat st {};
    // Only a regular file takes up disk space that a reserve could give back; a pipe or device
    // gets none.
    if (fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const QFileInfo info(path);
        // A reserve left behind by a recording that was killed goes first.
        QDir dir = info.absoluteDir();
        for (const QString &stale :
             dir.entryList({QStringLiteral(".*.wmv.reserve")}, QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(stale);
        // For "talk.wmv" this is ".talk.wmv.reserve", which the pattern above matches.
        m_reservePath = dir.filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".reserve"));
        QFile reserve(m_reservePath);
        // Real zeros are written because a file merely extended to this length could be sparse and
        // hold no blocks to free.
        const std::vector<char> zeros(ReserveBytes, 0);
        if (!reserve.open(QIODevice::WriteOnly) || reserve.write(zeros.data(), ReserveBytes) != ReserveBytes
            || !reserve.flush()) {
            // Recording goes on without a reserve; the empty path makes writeOut report the first
            // ENOSPC as an error.
            reserve.close();
            QFile::remove(m_reservePath);
            m_reservePath.clear();
        }
    }
    return true;
}

void FfmpegCaptureMuxer::closeFile()
{
    if (m_ctx && m_ctx->pb) {
        // Flushing still writes through m_fd and may need the reserve, so both go afterwards.
        avio_flush(m_ctx->pb);
        // avio_context_free leaves the buffer alone. It is freed through the context because
        // FFmpeg may have replaced the one allocated in open.
        av_freep(&m_ctx->pb->buffer);
        avio_context_free(&m_ctx->pb);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_reservePath.isEmpty()) {
        QFile::remove(m_reservePath);
        m_reservePath.clear();
    }
}

bool FfmpegCaptureMuxer::wantsGlobalHeader() const
{
    return m_ctx && (m_ctx->oformat->flags & AVFMT_GLOBALHEADER);
}

AVStream *FfmpegCaptureMuxer::addStream(const AVCodecContext *encoder, QString *error)
{
    AVStream *st = avformat_new_stream(m_ctx, nullptr);
    // Copies the encoder's parameters, extradata included, so the encoder must already be open.
    if (!st || avcodec_parameters_from_context(st->codecpar, encoder) < 0) {
        *error = QStringLiteral("The video file's streams could not be set up.");
        return nullptr;
    }
    // Only a hint: avformat_write_header may choose another time base, which is why write rescales
    // each packet.
    st->time_base = encoder->time_base;
    return st;
}

bool FfmpegCaptureMuxer::writeHeader(QString *error)
{
    // Not seekable while the header is written: the header says "broadcast".
    // Seekable again for the trailer, which rewrites it with the real values.
    const int seekable = m_ctx->pb->seekable;
    m_ctx->pb->seekable = 0;
    // The sound's priming packets lie before the first picture; shifting
    // every stamp to make them positive would start the picture late.
    m_ctx->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    const int r = avformat_write_header(m_ctx, nullptr);
    m_ctx->pb->seekable = seekable;
    if (r < 0) {
        *error = ffmpegFileErrorText(r, m_path);
        return false;
    }
    // Puts the header on disk at once, ahead of the first timed flush.
    avio_flush(m_ctx->pb);
    m_headerWritten = true;
    m_lastFlush = std::chrono::steady_clock::now();
    return true;
}

bool FfmpegCaptureMuxer::write(AVPacket *packet, AVStream *stream, const AVCodecContext *encoder, QString *error)
{
    // With an encoder base of 1/30 and a stream base of 1/1000, stamp 45 becomes 1500.
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    int r = av_interleaved_write_frame(m_ctx, packet);
    if (r >= 0) {
        // What reached the disk survives a crash; a second is the most lost.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastFlush > std::chrono::seconds(1)) {
            avio_flush(m_ctx->pb);
            m_lastFlush = now;
        }
        // The muxer can return success although an earlier flush failed; the I/O context remembers
        // that failure.
        r = m_ctx->pb->error;
    }
    // The reserve has gone into this write; what is left keeps the file's end.
    if (r >= 0 && m_diskFull)
        r = AVERROR(ENOSPC);
    // After the reserve is spent, this fails even for a packet that was accepted, and so does
    // every later call, since m_diskFull is never reset.
    if (r < 0) {
        *error = ffmpegFileErrorText(r, m_path);
        return false;
    }
    return true;
}

bool FfmpegCaptureMuxer::finish(QString *error)
{
    int r = 0;
    // av_write_trailer is valid only after a header was written successfully. m_diskFull is not
    // consulted here, so an end that fitted into the freed room counts as success.
    if (m_headerWritten) {
        r = av_write_trailer(m_ctx);
        if (r >= 0)
            r = m_ctx->pb->error;
    }
    if (m_ctx->pb)
        avio_flush(m_ctx->pb);
    if (r >= 0 && m_ctx->pb)
        r = m_ctx->pb->error;
    if (m_fd >= 0) {
        // Closed here rather than in closeFile because close can report a delayed write error,
        // which closeFile would drop. An earlier error keeps precedence.
        if (::close(m_fd) != 0 && r >= 0)
            r = AVERROR(errno);
        m_fd = -1;
    }
    // Comes before the context is freed: it reaches the I/O context through m_ctx, and
    // avformat_free_context does not release that.
    closeFile();
    avformat_free_context(m_ctx);
    m_ctx = nullptr;
    if (r < 0) {
        *error = ffmpegFileErrorText(r, m_path);
        return false;
    }
    return true;
}
