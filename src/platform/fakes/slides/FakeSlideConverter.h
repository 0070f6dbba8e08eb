/*
 * Plays a slide conversion without an office program: a successful Open has to come first, and
 * until then the slide count and both exports answer 0. Each converter keeps its own copy of the
 * script, while the record is shared, so its tallies add up over all converters of a factory and
 * outlive them.
 */
#pragma once

#include "platform/slides/SlideConverter.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSize>

#include <functional>
#include <memory>

// Stands in for LibreOffice: "converts" any readable file into `slides`
// plain slides, each filled with slideColor(n), and records what it was asked.
class FakeSlideConverter : public SlideConverter {
public:
    struct Script {
        int slides = 3;
        QSize pageSize{960, 720};
        bool pngFails = false;       // SaveAsPng writes nothing
        QSet<int> failingJpegs;      // slides whose JPEG export fails
        std::function<void()> duringConversion; // runs inside SlideCount
    };
    struct Record {
        QStringList opened;
        // Goes up at a converter's first SlideCount, even if no file is open.
        int conversions = 0;
        int converters = 0;
    };

    FakeSlideConverter(Script script, std::shared_ptr<Record> record)
        : m_script(std::move(script)), m_record(std::move(record))
    {
        ++m_record->converters;
    }

    // Slide 1 gives (83, 127, 181) and slide 2 gives (136, 224, 132). For positive n each channel
    // stays within 30 to 229, and the colours repeat only after 200 slides.
    static QColor slideColor(int n) { return QColor((n * 53) % 200 + 30, (n * 97) % 200 + 30, (n * 151) % 200 + 30); }

    static SlideConverterFactory factory(Script script, std::shared_ptr<Record> record)
    {
        return [script, record] { return std::make_unique<FakeSlideConverter>(script, record); };
    }

    bool Open(const QString &path) override
    {
        m_record->opened << path;
        const QFileInfo info(path);
        // A directory, a missing file or an empty file does not open, and a failed Open also ends
        // an earlier successful one.
        m_open = info.isFile() && info.size() > 0;
        return m_open;
    }

    int SlideCount() override
    {
        if (!m_counted) {
            // Set before the callback runs, so a SlideCount call from inside it neither counts
            // again nor recurses.
            m_counted = true;
            ++m_record->conversions;
            if (m_script.duringConversion)
                m_script.duringConversion();
        }
        return m_open ? m_script.slides : 0;
    }

    int SaveAsPng(const QString &folder) override
    {
        if (!m_open || m_script.pngFails)
            return 0;
        int written = 0;
        // save() returns a bool, so each file written adds 1 to the result.
        for (int n = 1; n <= m_script.slides; ++n)
            written += image(n, m_script.pageSize).save(folder + QStringLiteral("/Slide") + QString::number(n) + QStringLiteral(".PNG"), "PNG");
        return written;
    }

    int ExportJpegs(const QList<JpegExport> &exports) override
    {
        int written = 0;
        for (const JpegExport &e : exports) {
            // A skipped slide only lowers the result; the rest are still written. With three
            // slides and 3 in failingJpegs, asking for 0, 2 and 3 returns 1.
            if (!m_open || e.slide < 1 || e.slide > m_script.slides || m_script.failingJpegs.contains(e.slide))
                continue;
            written += image(e.slide, QSize(e.width, e.height)).save(e.path, "JPEG");
        }
        return written;
    }

private:
    static QImage image(int n, QSize size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(slideColor(n));
        return img;
    }

    Script m_script;
    std::shared_ptr<Record> m_record;
    bool m_open = false;
    bool m_counted = false;
};
