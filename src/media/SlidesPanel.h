#pragma once

#include "platform/widgets/ImageBox.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;
class SlideInk;
class asxToolbar;

// The preview box: an image box that shows its whole image scaled into the
// box, so that a stage-sized slide fits the small frame.
class PreviewImageBox : public ImageBox {
    Q_OBJECT
public:
    explicit PreviewImageBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The widgets of the slides panel `Pic_notes` (240 x 193 pixels).
struct SlidesPanel {
    asxToolbar *pens_TB = nullptr;        // along the top edge
    QGroupBox *nextSlideFrame = nullptr;  // " Next Slide "
    ImageBox *slide_img_N = nullptr;      // the preview inside the frame
    // Older pen controls below the panel's visible area.
    QRadioButton *Option13 = nullptr;     // "Arrow" (selected)
    QRadioButton *Option7 = nullptr;      // "Black pen"
    QRadioButton *Option8 = nullptr;      // "Blue pen"
    QRadioButton *Option9 = nullptr;      // "Red pen"
    QPushButton *Command10 = nullptr;
    QRadioButton *Option10 = nullptr;     // "----"
    QRadioButton *Option11 = nullptr;     // "---" (selected)
    QRadioButton *Option12 = nullptr;     // "---"
};

// Fills the empty `Pic_notes` with the pen toolbar, the " Next Slide " frame
// holding `slide_img_N`, and the older pen controls.
SlidesPanel buildSlidesPanel(QWidget &Pic_notes);

// Gives the empty navigation toolbar its five entries: First, Previous, a
// separator, Next, Last.
void buildNavigationToolbar(asxToolbar &navigation_TB);

// Connects the older pen controls and the stroke events of `slide_img` to
// `ink`. The two toolbars' ButtonClick go through the main window's
// handlers.
void connectSlideInk(const SlidesPanel &panel, ImageBox &slide_img, SlideInk &ink);
