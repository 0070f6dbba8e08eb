// The ZIP component on libzip.
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QSet>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace {

QString zipErrorText(int code)
{
    // zip_error_strerror returns text that belongs to the error object, so it is copied into a
    // QString before zip_error_fini releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Media are compressed already; only the small text files gain from deflate.
bool worthDeflating(const QString &name)
{
    // suffix() takes what follows the last dot, and lower case lets "Notes.XML" count as xml;
    // "a.xml.jpg" counts as jpg and is stored as it is.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == u"txt" || suffix == u"xml";
}

} // namespace

// Expands the path at once and keeps full paths, no contents: a file that turns up later is not
// picked up. Only the last path component may hold wildcards; the folder part is taken literally.
// A plain name that is not an existing file adds nothing and reports nothing.
void ZipPacker::AddFileToZip(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    QStringList found;
    if (name.contains(u'*') || name.contains(u'?')) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(name),
                                    QRegularExpression::CaseInsensitiveOption);
        // Sorting by name gives the entries of one pattern a stable order in the archive.
        const QDir dir(info.path());
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (re.match(f.fileName()).hasMatch())
                found << f.absoluteFilePath();
        }
    } else if (info.isFile()) {
        found << info.absoluteFilePath();
    }
    // Entries carry bare names, so two files of the same name from different folders would
    // collide. The first one wins: after "/a/x.txt", "/b/x.txt" is left out. This comparison minds
    // letter case, unlike the pattern match.
    for (const QString &file : found) {
        const QString bare = QFileInfo(file).fileName();
        bool known = false;
        for (const QString &have : std::as_const(m_files))
            known = known || QFileInfo(have).fileName() == bare;
        if (!known)
            m_files << file;
    }
}

QStringList ZipPacker::entries() const
{
    QStringList names;
    for (const QString &file : m_files)
        names << QFileInfo(file).fileName();
    return names;
}

// m_files is left alone, so the same packer can be run again after a failure. Each way out after
// zip_open must end the handle, by a successful zip_close or by zip_discard.
bool ZipPacker::Zip()
{
    m_error.clear();
    if (DestinationZipFile.isEmpty()) {
        m_error = QStringLiteral("No archive name was given.");
        return false;
    }
    // libzip writes beside the destination and renames at the end, so a
    // failed write leaves an earlier archive as it was.
    int code = 0;
    const QByteArray dest = QFile::encodeName(DestinationZipFile);
    // ZIP_TRUNCATE starts from an empty archive; without it the entries of an existing file would
    // be kept and adding the same names again would fail.
    zip_t *za = zip_open(dest.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        m_error = QStringLiteral("Could not create %1: %2").arg(DestinationZipFile, zipErrorText(code));
        return false;
    }
    for (const QString &file : std::as_const(m_files)) {
        const QByteArray source = QFile::encodeName(file);
        // Start 0 and length -1 mean the whole file. libzip reads the contents in zip_close, so
        // the files must stay in place until then.
        zip_source_t *src = zip_source_file(za, source.constData(), 0, -1);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        const zip_int64_t index = src ? zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful zip_file_add takes over the source; only after a failed one is it still
            // ours to free. The error text is fetched before zip_discard, which destroys the
            // handle it comes from.
            if (src)
                zip_source_free(src);
            m_error = QStringLiteral("Could not add %1: %2").arg(file, QString::fromLocal8Bit(zip_strerror(za)));
            zip_discard(za);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(index), worthDeflating(file) ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (m_files.isEmpty()) {
        // libzip writes nothing for an empty archive; an empty ZIP is 22 bytes.
        zip_discard(za);
        QSaveFile out(DestinationZipFile);
        // The initialiser fills the other 18 bytes with zeros: an end record that counts no
        // entries and has no comment.
        const char eocd[22] = {'P', 'K', 5, 6};
        if (!out.open(QIODevice::WriteOnly) || out.write(eocd, sizeof eocd) != sizeof eocd || !out.commit()) {
            m_error = QStringLiteral("Could not write %1: %2").arg(DestinationZipFile, out.errorString());
            return false;
        }
        return true;
    }
    // A failed zip_close leaves the handle open, so its error can still be read and zip_discard
    // has to free it.
    if (zip_close(za) != 0) {
        m_error = QStringLiteral("Could not write %1: %2").arg(DestinationZipFile, QString::fromLocal8Bit(zip_strerror(za)));
        zip_discard(za);
        return false;
    }
    return true;
}

// Works in two passes: the first adds up the declared sizes and compares them with the free space,
// the second writes. True means the archive was gone through, not that each entry came out, since
// unusable entries are passed over; extracted() tells what was written.
bool ZipUnpacker::Unzip()
{
    m_noRoom = false;
    m_damaged = false;
    m_error.clear();
    m_extracted.clear();
    int code = 0;
    const QByteArray archive = QFile::encodeName(ZipFileName);
    zip_t *za = zip_open(archive.constData(), ZIP_RDONLY, &code);
    if (!za) {
        m_error = QStringLiteral("Could not open %1: %2").arg(ZipFileName, zipErrorText(code));
        return false;
    }
    const QDir target(ExtractDir);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    // An archive is outside input: what it says it unpacks to must fit on
    // the folder's disk, or nothing is written. No entry is written past its
    // declared size, so their sum bounds the whole unpacking; the sum
    // saturates rather than wrap round on sizes made up to pass this test.
    quint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a declared size isn't counted here, and the second pass skips it for
        // the same reason, so the sum still covers what gets written.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total = st.size > std::numeric_limits<quint64>::max() - total ? std::numeric_limits<quint64>::max()
                                                                         : total + st.size;
    }
    const QStorageInfo disk(ExtractDir);
    // bytesAvailable can be negative when unknown; qMax turns that into 0 before the cast, which
    // would otherwise make it a huge number. When the disk can't be determined, the test is left
    // out.
    if (disk.isValid() && total > quint64(qMax<qint64>(0, disk.bytesAvailable()))) {
        m_error = QStringLiteral("%1 unpacks to %2 MB, but the disk of %3 has only %4 MB free.")
                      .arg(QFileInfo(ZipFileName).fileName())
                      .arg(double(total) / 1e6, 0, 'f', 1)
                      .arg(QDir::toNativeSeparators(ExtractDir))
                      .arg(double(disk.bytesAvailable()) / 1e6, 0, 'f', 1);
        m_noRoom = true;
        zip_discard(za);
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (name.endsWith(u'/') || name.endsWith(u'\\'))
            continue; // a folder
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            // On Unix the high 16 bits of the attributes hold the file mode: 0xA1FF0000 >> 16 is
            // 0xA1FF, octal 0120777, a symbolic link.
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode) || S_ISDIR(mode))
                continue;
        }
        // Only the bare name counts: nothing is written outside the folder.
        const QString bare = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        // Both kinds of slash split the name: "a/b\c.txt" gives "c.txt", while "a/.." gives "..",
        // which names a folder and is dropped.
        if (bare.isEmpty() || bare == u"." || bare == u"..")
            continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        const QString destination = target.filePath(bare);
        // Opening an existing symbolic link would write to the file it points to; removing it
        // first makes the entry a new file in the folder.
        QFile::remove(destination);
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf)
            continue;
        QFile out(destination);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        bool overlong = false;
        // Counts down the bytes the entry may still write. With 70000 declared, the reads ask for
        // 65536 and then 4464; at 0 a one-byte read checks that the data ends there.
        quint64 left = st.size;
        zip_int64_t n = 0;
        while (ok) {
            if (left == 0) {
                // Any byte past the declared size makes the entry a lie.
                char extra;
                n = zip_fread(zf, &extra, 1);
                overlong = n > 0;
                break;
            }
            n = zip_fread(zf, buffer.data(), std::min<quint64>(left, quint64(buffer.size())));
            if (n <= 0)
                break;
            ok = out.write(buffer.constData(), n) == n;
            left -= quint64(n);
        }
        // n is 0 when the data ended, negative after a read error and positive when the write
        // failed or the extra byte was found.
        ok = ok && n == 0;
        zip_fclose(zf);
        out.close();
        if (overlong) {
            // A damaged package is refused whole: nothing of it stays to be played.
            QFile::remove(destination);
            // The list holds bare names, so each is joined to the folder again; the entry in
            // progress isn't in it yet and is removed separately.
            for (const QString &written : std::as_const(m_extracted))
                QFile::remove(target.filePath(written));
            m_extracted.clear();
            m_damaged = true;
            m_error = QStringLiteral("%1 is damaged: its entry %2 holds more than the %3 bytes it declares.")
                          .arg(QFileInfo(ZipFileName).fileName(), bare)
                          .arg(st.size);
            zip_discard(za);
            return false;
        }
        if (ok)
            m_extracted << bare;
        else
            QFile::remove(destination);
    }
    // Nothing was changed in the archive, so discarding simply closes it.
    zip_discard(za);
    return true;
}
