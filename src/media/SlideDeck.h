#pragma once

#include <QString>

#include <functional>

class ImageBox;
class QWidget;
class SlideTimingLog;
struct ProgramState;

// The slides on the stage: the current slide on `slide_img`, the next one on
// the preview `slide_img_N`, both fitted to `slide_img_back`, and paging with
// the navigation toolbar. SlideCount and CurrentSlide live in ProgramState;
// the caption "Slide " + CurrentSlide + "/" + SlideCount is kept here.
class SlideDeck {
public:
    // `showCaption` writes status-bar panel 2.
    SlideDeck(ProgramState &state, ImageBox &slide_img, ImageBox &slide_img_N, QWidget &slide_img_back,
              SlideTimingLog &timingLog, std::function<void(const QString &)> showCaption);

    QString SlideCaption;   // empty until something shows a slide

    // Shows CurrentSlide on slide_img and its successor on slide_img_N (PNG
    // when the current PNG exists, else the JPEGs), then ResizeSlide. A box
    // whose slide is missing, or lies outside 1 .. SlideCount, is left blank,
    // as any failed load leaves it.
    void LoadSlide();

    // Fits the slide to slide_img_back and the preview to 16:9 of its height.
    void ResizeSlide();

    // "first", "pre", "next", "last"; other keys do nothing.
    void navigation_TB_ButtonClick(const QString &key);

    // SlideCaption := "Slide " + CurrentSlide + "/" + SlideCount.
    void updateCaption();

    ImageBox &slideImage() { return m_slide_img; }

    // The path of slide image `name` in the data folder, matched without
    // regard to letter case; empty when there is none.
    static QString slideFile(const QString &name);

private:
    ProgramState &m_state;
    ImageBox &m_slide_img;
    ImageBox &m_slide_img_N;
    QWidget &m_slide_img_back;
    SlideTimingLog &m_timingLog;
    std::function<void(const QString &)> m_showCaption;
};
