#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Turns a presentation into slide images, in the steps the slide import
// takes: open the presentation read-only without a window, count its slides,
// save every slide as a PNG, export chosen slides as JPEGs. One object serves
// one import and is dropped when the import ends.
class SlideConverter {
public:
    virtual ~SlideConverter() = default;

    // False when the file cannot be read at all (missing, unreadable, empty).
    virtual bool Open(const QString &presentationPath) = 0;

    // The number of slides; 0 when the presentation could not be opened or
    // converted (not a presentation, password-protected, converter missing
    // or too slow).
    virtual int SlideCount() = 0;

    // Writes slide n as "Slide" + n + ".PNG" into `folder` for every slide, at
    // 96 dots per inch of the slide's page size. Returns how many were written.
    virtual int SaveAsPng(const QString &folder) = 0;

    struct JpegExport {
        int slide = 0;   // 1-based
        QString path;
        int width = 0;
        int height = 0;
    };
    // Writes each listed slide as a JPEG of exactly width x height pixels at
    // its path. A slide that fails is skipped. Returns how many were written.
    virtual int ExportJpegs(const QList<JpegExport> &exports) = 0;
};

using SlideConverterFactory = std::function<std::unique_ptr<SlideConverter>()>;

// LibreOffice converts the presentation to PDF (its PNG export writes only the
// first slide); Poppler renders the pages on all cores. Each object runs its
// own `soffice` with a private throw-away profile, in its own process group,
// and kills the whole group when the time limit passes. While it waits, the
// calling thread's event loop keeps running (repaints and timers; user input
// waits until the import is over).
class LibreOfficeSlideConverter : public SlideConverter {
public:
    struct Options {
        QString soffice = QStringLiteral("soffice");
        int timeoutMs = 120000;
    };
    LibreOfficeSlideConverter();                 // soffice from PATH, the import time-out setting
    explicit LibreOfficeSlideConverter(Options options);
    ~LibreOfficeSlideConverter() override;

    bool Open(const QString &presentationPath) override;
    int SlideCount() override;
    int SaveAsPng(const QString &folder) override;
    int ExportJpegs(const QList<JpegExport> &exports) override;

    // What went wrong, for the log; empty after success.
    QString errorText() const { return m_error; }
    // The PDF LibreOffice wrote; empty before SlideCount or after a failure.
    QString pdfPath() const { return m_pdf; }

    static SlideConverterFactory factory();

private:
    bool convert();

    struct Private;
    std::unique_ptr<Private> d;
    Options m_options;
    QString m_input;
    QString m_pdf;
    QString m_error;
    int m_pageCount = 0;
    bool m_converted = false;
};
