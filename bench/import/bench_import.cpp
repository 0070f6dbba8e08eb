// Times the import of a 50-slide presentation (LibreOffice's PDF conversion
// plus the rendering of 50 PNGs and 50 JPEGs) against
// `soffice --headless --convert-to pdf` of the same deck alone, each with a
// fresh profile as the import uses, alternating, and prints the median ratio.

#include "media/DeckFixtures.h"
#include "platform/slides/SlideConverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Times two jobs on one generated 50-slide deck, a plain LibreOffice conversion to PDF and the
// full slide import, and prints how many times longer the import takes. main builds the deck, runs
// one untimed conversion, then calls anchorSeconds and importSeconds in pairs. Both return
// seconds, or -1 on failure, which ends the bench. The medians are taken over the collected pairs.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

double anchorSeconds(const QString &deck)
{
    QTemporaryDir out;
    QElapsedTimer t;
    t.start();
    if (!DeckFixtures::convert({deck}, QStringLiteral("pdf"), out.path()))
        return -1;
    return t.elapsed() / 1000.0;
}

// The two out values are shares, not running totals: 4.0 s on the clock after the slide count and
// 9.5 s after the PNGs give 4.0 and 5.5. The caller gets the JPEG share by subtracting both from
// the total.
double importSeconds(const QString &deck, double *conversion, double *pngs)
{
    QTemporaryDir data;
    QElapsedTimer t;
    t.start();
    LibreOfficeSlideConverter converter;
    converter.Open(deck);
    const int count = converter.SlideCount();
    *conversion = t.elapsed() / 1000.0;
    const int pngCount = converter.SaveAsPng(data.path());
    *pngs = t.elapsed() / 1000.0 - *conversion;
    QList<SlideConverter::JpegExport> jpegs;
    // Slides are numbered from 1, and 560 x 420 keeps the 4:3 shape of the deck's 25.4 x 19.05
    // pages.
    for (int i = 1; i <= count; ++i)
        jpegs << SlideConverter::JpegExport{i, data.path() + QStringLiteral("/slide%1.jpg").arg(i), 560, 420};
    const int written = converter.ExportJpegs(jpegs);
    const double seconds = t.elapsed() / 1000.0;
    // An import that left slides out would look fast, so it counts as failed.
    if (count != 50 || pngCount != 50 || written != 50) {
        std::fprintf(stderr, "import wrote %d slides, %d PNGs, %d JPEGs\n", count, pngCount, written);
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString fodp = dir.filePath(QStringLiteral("fifty.fodp"));
    DeckFixtures::writeFile(fodp, DeckFixtures::fodp(50, 25.4, 19.05));
    if (!DeckFixtures::convert({fodp}, QStringLiteral("pptx"), dir.path())) {
        std::fprintf(stderr, "LibreOffice could not make the deck\n");
        return 1;
    }
    const QString deck = dir.filePath(QStringLiteral("fifty.pptx"));
    anchorSeconds(deck); // warms the file cache and LibreOffice's libraries

    QList<double> anchors, imports, ratios;
    std::printf("run  soffice alone  import (conversion + PNGs + JPEGs)  ratio\n");
    for (int r = 0; r < runs; ++r) {
        double conversion = 0, pngs = 0;
        double a, i;
        // Odd rounds swap the order, so neither side always profits from what the other has just
        // loaded.
        if (r % 2) {
            i = importSeconds(deck, &conversion, &pngs);
            a = anchorSeconds(deck);
        } else {
            a = anchorSeconds(deck);
            i = importSeconds(deck, &conversion, &pngs);
        }
        if (a <= 0 || i <= 0)
            return 1;
        anchors << a;
        imports << i;
        // The ratio is taken within each pair, so a slow spell that hits both jobs of a round
        // largely cancels out.
        ratios << i / a;
        std::printf("%3d  %10.2f s  %8.2f s (%.2f + %.2f + %.2f)  %10.2f\n", r + 1, a, i, conversion, pngs,
                    i - conversion - pngs, i / a);
        std::fflush(stdout);
    }
    std::printf("median: soffice %.2f s, import %.2f s, ratio %.2f (cores: %d)\n", median(anchors), median(imports),
                median(ratios), QThread::idealThreadCount());
    return 0;
}
