// The ZIP component: packing under bare names, and unpacking an archive that
// may come from anywhere without writing outside the target folder.
#include "platform/zip/Zip.h"
#include "support/LyingArchive.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <csignal>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the names with the separate unzip program, one per line in archive order, so the packer's
// result is not judged by this component alone. The test needs that program installed.
QStringList listing(const QString &archive)
{
    const QString out = TestSupport::runCommand("unzip", {"-Z1", archive});
    return out.split('\n', Qt::SkipEmptyParts);
}

// An archive with the given entries; a name ending in "@" becomes a link.
void craft(const QString &archive, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    for (const auto &[name, data] : entries) {
        const bool link = name.endsWith('@');
        const QByteArray entry = link ? name.chopped(1) : name;
        if (entry.endsWith('/')) {
            QVERIFY(zip_dir_add(za, entry.constData(), 0) >= 0);
            continue;
        }
        // libzip reads the source only in zip_close, after the loop, so each entry needs a buffer
        // that lasts until then. The final 1 in zip_source_buffer hands the buffer to libzip,
        // which releases it with free(); that is why it comes from malloc.
        auto *buffer = static_cast<char *>(malloc(size_t(data.size())));
        memcpy(buffer, data.constData(), size_t(data.size()));
        zip_source_t *src = zip_source_buffer(za, buffer, zip_uint64_t(data.size()), 1);
        const zip_int64_t index = zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE);
        QVERIFY2(index >= 0, entry.constData());
        // For Unix entries the upper 16 bits of the attributes hold the file mode. S_IFLNK there
        // makes the entry a symbolic link, with its data as the target.
        if (link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    QCOMPARE(zip_close(za), 0);
}

} // namespace

// The first two tests pack real files with ZipPacker, and the first also unpacks them again. The
// others give ZipUnpacker archives no ordinary packer would make: odd names from craft, a false
// size from LyingArchive, and headers written byte by byte. Each test works in its own temporary
// folder, so what was written can be checked by listing that folder.
class TestZip : public QObject {
    Q_OBJECT
private slots:
    void packsFlatInOrder();
    void emptyPackAndUnwritableDestination();
    void hostileArchiveStaysInside();
    void unreadableArchive();
    void entryLargerThanItDeclaresIsRefused_data();
    void entryLargerThanItDeclaresIsRefused();
    void declaredSizesBeyondAnyDisk();
};

void TestZip::packsFlatInOrder()
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    d.mkpath("data/sub");
    write(d.filePath("data/version.txt"), "Version 3.13.0\r\n");
    write(d.filePath("data/Slide1.PNG"), "png");
    write(d.filePath("data/slide2.jpg"), "jpg2");
    write(d.filePath("data/slide1.JPG"), "jpg1");
    write(d.filePath("data/slidetime.xml"), "<slides>");
    write(d.filePath("data/abc.wmv"), QByteArray(100000, 'v'));
    write(d.filePath("data/sub/deep.jpg"), "deep");

    ZipPacker packer;
    const QString data = d.filePath("data") + '/';
    packer.AddFileToZip(data + "version.txt");
    packer.AddFileToZip(data + "Slide1.PNG");
    packer.AddFileToZip(data + "missing.txt");
    packer.AddFileToZip(data + "*.jpg");
    packer.AddFileToZip(data + "*.xml");
    packer.AddFileToZip(data + "*.wmv");
    packer.AddFileToZip(data + "*.png"); // Slide1.PNG is in already
    packer.DestinationZipFile = data + "MyZip.zip";
    QVERIFY2(packer.Zip(), qPrintable(packer.lastError()));

    // The order is that of the AddFileToZip calls, with the matches of one pattern sorted by name.
    // *.jpg finds slide1.JPG, so case is ignored; missing.txt is passed over, sub/deep.jpg is not
    // reached, and *.png adds no second Slide1.PNG.
    const QStringList expected = {"version.txt", "Slide1.PNG", "slide1.JPG", "slide2.jpg", "slidetime.xml", "abc.wmv"};
    QCOMPARE(packer.entries(), expected);
    QCOMPARE(listing(data + "MyZip.zip"), expected);

    ZipUnpacker unpacker;
    unpacker.ZipFileName = data + "MyZip.zip";
    unpacker.ExtractDir = d.filePath("out");
    d.mkpath("out");
    QVERIFY(unpacker.Unzip());
    QCOMPARE(unpacker.extracted(), expected);
    QFile video(d.filePath("out/abc.wmv"));
    QVERIFY(video.open(QIODevice::ReadOnly));
    QCOMPARE(video.readAll(), QByteArray(100000, 'v'));
}

void TestZip::emptyPackAndUnwritableDestination()
{
    QTemporaryDir tmp;
    ZipPacker empty;
    empty.AddFileToZip(tmp.path() + "/*.wmv");
    empty.DestinationZipFile = tmp.path() + "/empty.zip";
    QVERIFY(empty.Zip());
    // A pattern without matches is no error: the result is an archive of nothing but the ZIP end
    // record, which is 22 bytes long.
    QCOMPARE(QFileInfo(tmp.path() + "/empty.zip").size(), 22);

    write(tmp.path() + "/a.txt", "a");
    ZipPacker packer;
    packer.AddFileToZip(tmp.path() + "/a.txt");
    packer.DestinationZipFile = tmp.path() + "/no/such/folder/x.zip";
    QVERIFY(!packer.Zip());
    QVERIFY(!packer.lastError().isEmpty());
}

void TestZip::hostileArchiveStaysInside()
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    d.mkpath("Preview");
    d.mkpath("outside");
    const QString archive = d.filePath("hostile.asf");
    // Unpacking keeps only the last part of a name, with a backslash also counting as a separator:
    // ../evil.txt becomes evil.txt and win\style\slide1.jpg becomes slide1.jpg. The folder, the
    // link and the entry named .. produce nothing, yet Unzip still succeeds for the rest.
    craft(archive, {{"../evil.txt", "evil"},
                    {"../../outside/evil2.txt", "evil"},
                    {QFile::encodeName(d.filePath("outside/abs.txt")), "abs"},
                    {"sub/dir/clip.wmv", "video"},
                    {"folder/", ""},
                    {"link.txt@", "/etc/passwd"},
                    {"..", "dots"},
                    {"win\\style\\slide1.jpg", "jpg"}});

    ZipUnpacker unpacker;
    unpacker.ZipFileName = archive;
    unpacker.ExtractDir = d.filePath("Preview");
    QVERIFY(unpacker.Unzip());

    // QDir::System makes the listing include broken links and special files, which would otherwise
    // be missed.
    QStringList inside = QDir(d.filePath("Preview")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    inside.sort();
    QCOMPARE(inside, (QStringList{"abs.txt", "clip.wmv", "evil.txt", "evil2.txt", "slide1.jpg"}));
    QVERIFY(QDir(d.filePath("outside")).isEmpty());
    QStringList top = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    top.sort();
    QCOMPARE(top, (QStringList{"Preview", "hostile.asf", "outside"}));
    QVERIFY(!QFileInfo(d.filePath("Preview/link.txt")).exists());
}

void TestZip::unreadableArchive()
{
    QTemporaryDir tmp;
    write(tmp.path() + "/not-a-zip.asf", "this is not an archive");
    ZipUnpacker unpacker;
    unpacker.ExtractDir = tmp.path();
    // One unpacker takes both files, so the error and the empty list must hold after each failed
    // run.
    for (const QString &name : {QString("/not-a-zip.asf"), QString("/missing.asf")}) {
        unpacker.ZipFileName = tmp.path() + name;
        QVERIFY(!unpacker.Unzip());
        QVERIFY(!unpacker.lastError().isEmpty());
        QVERIFY(unpacker.extracted().isEmpty());
    }
}

// The position of the false entry matters: entries unpacked before it must be removed again when
// the archive is refused.
void TestZip::entryLargerThanItDeclaresIsRefused_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("liar");
    QTest::newRow("alone") << QStringList{"talk.wmv"} << "talk.wmv";
    QTest::newRow("after honest entries") << QStringList{"version.txt", "slide1.jpg", "talk.wmv"} << "talk.wmv";
    QTest::newRow("before honest entries") << QStringList{"slide1.jpg", "Slide1.PNG", "version.txt"} << "slide1.jpg";
}

// 1000 bytes declared, 64 MB inside: no more than the declared sizes is
// written, and the archive is refused as damaged with nothing of it left.
void TestZip::entryLargerThanItDeclaresIsRefused()
{
    QFETCH(QStringList, names);
    QFETCH(QString, liar);
    // Should the bound ever go, the test writes no more than this.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit before = limit;
    // The soft limit becomes 256 MiB, or the hard limit if that is lower, since a soft limit may
    // not exceed it. This leaves room for the 64 MiB that the entry really holds.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(256) << 20);
    setrlimit(RLIMIT_FSIZE, &limit);
    // The limit applies to the whole process, so the guard restores it even when a failed check
    // returns early.
    const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_FSIZE, &before); });

    QTemporaryDir tmp;
    const QDir d(tmp.path());
    d.mkpath("Preview");
    QList<QPair<QByteArray, QByteArray>> entries;
    // Starts with the 1000 bytes that the false entry declares and adds the true sizes of the
    // others. With version.txt (11 x 50 = 550) and slide1.jpg (10 x 50 = 500) the total is 2050.
    qint64 declared = 1000;
    for (const QString &name : names) {
        const QByteArray content = name.toUtf8().repeated(50);
        entries.append({name.toUtf8(), content});
        if (name != liar)
            declared += content.size();
    }
    const QString archive = d.filePath("lying.asf");
    QVERIFY(LyingArchive::write(archive, d.filePath("zeros"), entries, liar.toUtf8(), qint64(64) << 20, 1000));
    QVERIFY2(QFileInfo(archive).size() < 200 * 1000, qPrintable(QString::number(QFileInfo(archive).size())));

    ZipUnpacker unpacker;
    unpacker.ZipFileName = archive;
    unpacker.ExtractDir = d.filePath("Preview");
    // The counter keeps running, so only the difference across Unzip counts. It is read again
    // straight after the call, before anything else can write.
    const qint64 writtenBefore = LyingArchive::bytesWritten();
    const bool unpacked = unpacker.Unzip();
    const qint64 written = LyingArchive::bytesWritten() - writtenBefore;
    QVERIFY(writtenBefore >= 0);
    QVERIFY2(written <= declared, qPrintable(QString("%1 bytes written, %2 declared").arg(written).arg(declared)));
    QVERIFY(!unpacked);
    QVERIFY(unpacker.damaged());
    QVERIFY(!unpacker.noRoom());
    QCOMPARE(unpacker.lastError(),
             QString("lying.asf is damaged: its entry %1 holds more than the 1000 bytes it declares.").arg(liar));
    QVERIFY(unpacker.extracted().isEmpty());
    // The honest entries must be gone too, not only the one that held too much.
    QVERIFY(QDir(d.filePath("Preview")).isEmpty());

    // The next archive is not held against the last one's lie.
    write(d.filePath("honest.txt"), "honest");
    ZipPacker packer;
    packer.AddFileToZip(d.filePath("honest.txt"));
    packer.DestinationZipFile = d.filePath("honest.asf");
    QVERIFY(packer.Zip());
    unpacker.ZipFileName = packer.DestinationZipFile;
    QVERIFY(unpacker.Unzip());
    QVERIFY(!unpacker.damaged());
    QCOMPARE(unpacker.extracted(), QStringList{"honest.txt"});
}

// Two entries of 2^63 bytes each (zip64 sizes, one stored byte apiece): their
// sum must not wrap round to a size that fits.
void TestZip::declaredSizesBeyondAnyDisk()
{
    QTemporaryDir tmp;
    QByteArray central;
    QByteArray body;
    QDataStream local(&body, QIODevice::WriteOnly);
    local.setByteOrder(QDataStream::LittleEndian);
    QDataStream cd(&central, QIODevice::WriteOnly);
    cd.setByteOrder(QDataStream::LittleEndian);
    // Two of these add up to 2^64, which is 0 in 64 bits; a plain sum would therefore seem to fit
    // on any disk.
    const quint64 huge = quint64(1) << 63;
    for (const QByteArray name : {QByteArray("a.wmv"), QByteArray("b.wmv")}) {
        // Taken before the header is written, because the central directory must point to where
        // this entry begins.
        const quint32 offset = quint32(body.size());
        // The size of 0xffffffff tells a reader to take the real one from the zip64 extra field.
        // That field is 20 bytes here: 2 for its id, 2 for its length and two sizes of 8. The data
        // itself is a single stored byte.
        local << quint32(0x04034b50) << quint16(45) << quint16(0) << quint16(0) << quint32(0) << quint32(0)
              << quint32(1) << quint32(0xffffffff) << quint16(name.size()) << quint16(20);
        local.writeRawData(name.constData(), int(name.size()));
        local << quint16(1) << quint16(16) << huge << quint64(1);
        local.writeRawData("x", 1);
        // Only the unpacked size overflows 32 bits here, so the extra field holds just that one: 2
        // + 2 + 8 = 12 bytes.
        cd << quint32(0x02014b50) << quint16(45) << quint16(45) << quint16(0) << quint16(0) << quint32(0)
           << quint32(0) << quint32(1) << quint32(0xffffffff) << quint16(name.size()) << quint16(12) << quint16(0)
           << quint16(0) << quint16(0) << quint32(0) << offset;
        cd.writeRawData(name.constData(), int(name.size()));
        cd << quint16(1) << quint16(8) << huge;
    }
    QByteArray end;
    QDataStream eocd(&end, QIODevice::WriteOnly);
    eocd.setByteOrder(QDataStream::LittleEndian);
    // The central directory follows the entries directly, so its offset is the size of body.
    // Joining the parts in another order would make this record wrong.
    eocd << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(2) << quint16(2) << quint32(central.size())
         << quint32(body.size()) << quint16(0);
    write(tmp.filePath("huge.asf"), body + central + end);

    ZipUnpacker unpacker;
    unpacker.ZipFileName = tmp.filePath("huge.asf");
    unpacker.ExtractDir = tmp.filePath("Preview");
    QDir(tmp.path()).mkpath("Preview");
    QVERIFY(!unpacker.Unzip());
    // The refusal must be for lack of room, which shows that the sum was recognised as huge.
    QVERIFY2(unpacker.noRoom(), qPrintable(unpacker.lastError()));
    QVERIFY(QDir(tmp.filePath("Preview")).isEmpty());
}

// Nothing here needs a window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestZip)
#include "tst_zip.moc"
