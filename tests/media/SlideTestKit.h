#pragma once

// Shared pieces of the slide tests: slide images written straight into the
// data folder, and the widgets of the slides surface and panel.

#include "core/ProgramState.h"
#include "media/SlideDeck.h"
#include "media/SlideInk.h"
#include "media/SlideTimingLog.h"
#include "media/SlidesPanel.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ImageBox.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <memory>

namespace SlideTestKit {

inline QColor slideColor(int n)
{
    return QColor((n * 53) % 200 + 30, (n * 97) % 200 + 30, (n * 151) % 200 + 30);
}

// The import's file names: "Slide" + n + ".PNG" and "slide" + n + ".jpg".
inline void writeSlides(const QString &folder, int count, bool png = true, bool jpg = true)
{
    QDir().mkpath(folder);
    for (int n = 1; n <= count; ++n) {
        QImage img(960, 720, QImage::Format_RGB32);
        img.fill(slideColor(n));
        if (png)
            img.save(folder + QStringLiteral("/Slide%1.PNG").arg(n), "PNG");
        if (jpg)
            img.scaled(560, 420).save(folder + QStringLiteral("/slide%1.jpg").arg(n), "JPEG", 95);
    }
}

inline bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour in the middle of an image box's image, or invalid when it holds none.
inline QColor centre(const ImageBox &box)
{
    const QImage &img = box.image();
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}

// A box that shows no slide: no image, or a white one.
inline bool blank(const ImageBox &box)
{
    const QImage &img = box.image();
    if (img.isNull())
        return true;
    for (QPoint p : {QPoint(img.width() / 10, img.height() / 10), QPoint(img.width() / 2, img.height() / 2),
                     QPoint(img.width() * 9 / 10, img.height() * 9 / 10)}) {
        if (img.pixelColor(p) != QColor(Qt::white))
            return false;
    }
    return true;
}

// The stage with its slide surface, the slides panel and the subsystems,
// wired as the main window wires them.
struct Stage {
    ProgramState state;
    QWidget Picture1;
    QWidget *slide_img_back;
    ImageBox *slide_img;
    QWidget Pic_notes;
    SlidesPanel panel;
    QString mouse_lb = QStringLiteral("up");
    QStringList panel2;
    SlideTimingLog log{state};
    std::unique_ptr<SlideDeck> deck;
    std::unique_ptr<SlideInk> ink;

    Stage()
    {
        Picture1.resize(747, 420);
        slide_img_back = new QWidget(&Picture1);
        slide_img_back->setGeometry(0, 0, 747, 420);
        slide_img = new ImageBox(slide_img_back);
        slide_img->setObjectName(QStringLiteral("slide_img"));
        slide_img->setGeometry(0, 0, 747, 420);
        Pic_notes.setObjectName(QStringLiteral("Pic_notes"));
        Pic_notes.setFixedSize(240, 193);
        panel = buildSlidesPanel(Pic_notes);
        deck = std::make_unique<SlideDeck>(state, *slide_img, *panel.slide_img_N, *slide_img_back, log,
                                           [this](const QString &text) { panel2 << text; });
        ink = std::make_unique<SlideInk>(*slide_img, Picture1, *deck, mouse_lb);
        connectSlideInk(panel, *slide_img, *ink);
    }

    void show(const QString &current, const QString &count)
    {
        state.CurrentSlide = current;
        state.SlideCount = count;
        deck->LoadSlide();
    }
};

} // namespace SlideTestKit
