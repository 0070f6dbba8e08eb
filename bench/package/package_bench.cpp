// Packing a recording: the package of a 50-slide deck with a 60-second
// video, by our ZIP component and by the zip command on the same files, in
// one run. Reports the median of each and their ratio.
//
//   bench_package [runs]
#include "platform/zip/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Media are compressed already: random bytes stand in for them honestly.
void writeRandom(const QString &path, qint64 bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 done = 0; done < bytes; done += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        f.write(block.constData(), std::min<qint64>(block.size(), bytes - done));
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir tmp;
    const QString data = tmp.path();
    QFile version(data + "/version.txt");
    version.open(QIODevice::WriteOnly);
    version.write("Version 3.13.0\r\n");
    version.close();
    writeRandom(data + "/Slide1.PNG", 180 * 1024);
    for (int n = 1; n <= 50; ++n)
        writeRandom(data + QString("/slide%1.jpg").arg(n), 45 * 1024);
    QFile xml(data + "/slidetime.xml");
    xml.open(QIODevice::WriteOnly);
    xml.write("<slides>\r\n</slides>\r\n");
    xml.close();
    // 60 s at 700 kbit/s of video plus the sound: about 6 MB.
    writeRandom(data + "/aB3dE6gH.wmv", 60 * (700 + 64) * 1000 / 8);

    std::vector<double> ours, theirs, stored;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(data + "/MyZip.zip");
        QElapsedTimer t;
        t.start();
        ZipPacker packer;
        for (const char *name : {"version.txt", "Slide1.PNG", "*.jpg", "*.xml", "*.wmv"})
            packer.AddFileToZip(data + '/' + QString::fromLatin1(name));
        packer.DestinationZipFile = data + "/MyZip.zip";
        if (!packer.Zip()) {
            fprintf(stderr, "%s\n", qPrintable(packer.lastError()));
            return 1;
        }
        ours.push_back(t.nsecsElapsed() / 1e6);

        QFile::remove(data + "/other.zip");
        QProcess zip;
        zip.setWorkingDirectory(data);
        QStringList args{"-q", "-j", "other.zip", "version.txt", "Slide1.PNG"};
        for (const QString &f : QDir(data).entryList({"*.jpg", "*.xml", "*.wmv"}, QDir::Files))
            args << f;
        t.restart();
        zip.start("zip", args);
        zip.waitForFinished(-1);
        theirs.push_back(t.nsecsElapsed() / 1e6);
        if (zip.exitCode() != 0) {
            fprintf(stderr, "zip failed\n");
            return 1;
        }
        // zip storing without deflate, as the package does for its media.
        QFile::remove(data + "/other.zip");
        args.insert(0, "-0");
        t.restart();
        zip.start("zip", args);
        zip.waitForFinished(-1);
        stored.push_back(t.nsecsElapsed() / 1e6);
    }
    const double a = median(ours), b = median(theirs), c = median(stored);
    printf("package of 50 slides and a 60 s video (%.1f MB), median of %d:\n"
           "  ours %.1f ms\n  zip %.1f ms (ratio %.2f)\n  zip -0 %.1f ms (ratio %.2f)\n",
           QFileInfo(data + "/MyZip.zip").size() / 1e6, runs, a, b, a / b, c, a / c);
    return 0;
}
