#pragma once

#include <QString>

#include <chrono>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

// Writes the encoded packets into an ASF (".wmv") file.
//
// The header goes out first marked as a broadcast, whose sizes and duration
// readers ignore, so that a file cut off by a crash still plays up to its
// last written packet; the finished file gets its real header and index.
//
// FFmpeg's ASF writer declares no frame rate and no bit rate per stream (it
// writes Extended Stream Properties only for streams with a language, with no
// time per frame, and no Stream Bitrate Properties): readers that go by the
// header alone, GStreamer's among them, guess 25 fps and a video bit rate of
// 0. The stamps of the frames are right; players go by those.
//
// Beside a video on a disk a small reserve file keeps room for that end:
// when the disk fills, the reserve goes, the write goes through, and the
// muxer reports the disk full, so that the file can still be finished.
class FfmpegCaptureMuxer {
public:
    FfmpegCaptureMuxer() = default;
    ~FfmpegCaptureMuxer();
    FfmpegCaptureMuxer(const FfmpegCaptureMuxer &) = delete;
    FfmpegCaptureMuxer &operator=(const FfmpegCaptureMuxer &) = delete;

    bool open(const QString &path, QString *error);
    bool wantsGlobalHeader() const;
    AVStream *addStream(const AVCodecContext *encoder, QString *error);
    bool writeHeader(QString *error);
    // Takes the packet's content; stamps are in the encoder's time base.
    bool write(AVPacket *packet, AVStream *stream, const AVCodecContext *encoder, QString *error);
    bool finish(QString *error);

    // Room kept for the file's end.
    static constexpr int ReserveBytes = 64 * 1024;

private:
    static int writeOut(void *self, uint8_t *data, int size);
    static int64_t seekTo(void *self, int64_t offset, int whence);
    void closeFile();

    QString m_path;
    QString m_reservePath;
    int m_fd = -1;
    bool m_diskFull = false;
    AVFormatContext *m_ctx = nullptr;
    bool m_headerWritten = false;
    std::chrono::steady_clock::time_point m_lastFlush;
};

// The error of a failed write or open, in words.
QString ffmpegFileErrorText(int averror, const QString &path);
