#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <cstring>

// Packages that lie about their sizes, and what a process has written.
namespace LyingArchive {

// Writes `archive` with the entries of `entries` (name, content), then makes
// `liar` an entry of `inflatedBytes` zeros that declares `declaredBytes`:
// deflated zeros, so the archive stays small on disk. The zeros are read
// from a sparse file, which takes no room either.
inline bool write(const QString &archive, const QString &scratch, const QList<QPair<QByteArray, QByteArray>> &entries,
                  const QByteArray &liar, qint64 inflatedBytes, quint32 declaredBytes)
{
    QFile zeros(scratch);
    if (!zeros.open(QIODevice::WriteOnly) || !zeros.resize(inflatedBytes))
        return false;
    zeros.close();
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const auto &[name, data] : entries) {
        if (name == liar) {
            zip_source_t *src = zip_source_file(za, QFile::encodeName(scratch).constData(), 0, -1);
            const zip_int64_t i = zip_file_add(za, name.constData(), src, 0);
            zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
            continue;
        }
        zip_file_add(za, name.constData(), zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0), 0);
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    QFile::remove(scratch);

    // The uncompressed size, in the central directory and in the local header.
    QFile f(archive);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    auto u16 = [&](qsizetype at) { return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int b = 0; b < 4; ++b)
            bytes[at + b] = char((v >> (8 * b)) & 0xff);
    };
    const qsizetype eocd = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return false;
    qsizetype at = u32(eocd + 16);
    bool patched = false;
    for (quint32 n = u16(eocd + 10); n > 0 && bytes.mid(at, 4) == QByteArray("PK\x01\x02", 4); --n) {
        const quint32 nameLength = u16(at + 28);
        if (bytes.mid(at + 46, nameLength) == liar) {
            put32(at + 24, declaredBytes);
            put32(qsizetype(u32(at + 42)) + 22, declaredBytes);
            patched = true;
        }
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return patched && f.seek(0) && f.write(bytes) == bytes.size();
}

// Bytes this process has handed to write calls so far.
inline qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace LyingArchive
