#pragma once

// Presentations made here for the tests and the benchmark: a flat ODF
// presentation written as text, one coloured page per slide with its number,
// then converted by LibreOffice into the formats the recorder opens.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace DeckFixtures {

inline QColor slideColor(int n)
{
    return QColor((n * 53) % 200 + 30, (n * 97) % 200 + 30, (n * 151) % 200 + 30);
}

// Where to read a slide's colour: away from its number at the top left.
inline QPoint colourSpot(const QSize &size)
{
    return QPoint(size.width() / 10, size.height() * 17 / 20);
}

// A flat ODF presentation of `slides` pages of widthCm x heightCm; the
// pages numbered in `hidden` are hidden in the show (PowerPoint's show="0").
inline QByteArray fodp(int slides, double widthCm, double heightCm, const QList<int> &hidden = {})
{
    const QString w = QString::number(widthCm, 'f', 3) + QStringLiteral("cm");
    const QString h = QString::number(heightCm, 'f', 3) + QStringLiteral("cm");
    QString styles, pages;
    for (int n = 1; n <= slides; ++n) {
        styles += QStringLiteral(
                      "<style:style style:name=\"dp%1\" style:family=\"drawing-page\"><style:drawing-page-properties "
                      "draw:background-size=\"full\" draw:fill=\"solid\" draw:fill-color=\"%2\"%3/></style:style>\n")
                      .arg(n)
                      .arg(slideColor(n).name())
                      .arg(hidden.contains(n) ? QStringLiteral(" presentation:visibility=\"hidden\"") : QString());
        pages += QStringLiteral(
                     "<draw:page draw:name=\"page%1\" draw:style-name=\"dp%1\" draw:master-page-name=\"Plain\">"
                     "<draw:frame draw:text-style-name=\"number\" svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"12cm\" "
                     "svg:height=\"3cm\"><draw:text-box><text:p text:style-name=\"number\">Slide %1</text:p>"
                     "</draw:text-box></draw:frame></draw:page>\n")
                     .arg(n);
    }
    styles += QStringLiteral("<style:style style:name=\"number\" style:family=\"paragraph\"><style:text-properties "
                             "fo:font-size=\"40pt\" fo:color=\"#ffffff\"/></style:style>\n");
    const QString doc = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
        "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
        "<office:styles/>\n<office:automatic-styles>\n"
        "<style:page-layout style:name=\"Layout\"><style:page-layout-properties fo:margin-top=\"0cm\" "
        "fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\" fo:page-width=\"%1\" "
        "fo:page-height=\"%2\" style:print-orientation=\"landscape\"/></style:page-layout>\n%3"
        "</office:automatic-styles>\n<office:master-styles><style:master-page style:name=\"Plain\" "
        "style:page-layout-name=\"Layout\"/></office:master-styles>\n"
        "<office:body><office:presentation>\n%4</office:presentation></office:body></office:document>\n")
                              .arg(w, h, styles, pages);
    return doc.toUtf8();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Converts `inputs` with LibreOffice into `format` ("pptx", "ppt", "pps",
// "pdf") in `outDir`, with a profile of its own. True when every output exists.
inline bool convert(const QStringList &inputs, const QString &format, const QString &outDir, QString *log = nullptr)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return false;
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                     QStringLiteral("--outdir"), outDir};
    args += inputs;
    p.start(soffice, args);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (log)
        *log = QString::fromLocal8Bit(p.readAll());
    for (const QString &in : inputs) {
        if (!QFileInfo::exists(outDir + u'/' + QFileInfo(in).completeBaseName() + u'.' + format.section(u':', 0, 0)))
            return false;
    }
    return true;
}

// A 4:3 deck of `slides` one-colour slides as a .pptx in `dir`, named `name`
// + ".pptx" (the path; empty when LibreOffice could not make it).
inline QString pptxDeck(const QString &dir, const QString &name, int slides, QString *log = nullptr)
{
    const QString source = dir + u'/' + name + QStringLiteral(".fodp");
    if (!writeFile(source, fodp(slides, 25.4, 19.05)) || !convert({source}, QStringLiteral("pptx"), dir, log))
        return {};
    return dir + u'/' + name + QStringLiteral(".pptx");
}

} // namespace DeckFixtures
