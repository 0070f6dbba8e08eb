/*
 * Turns pen choices and mouse events into strokes on the slide image. A toolbar key or option
 * button sets the image's pen; a press of button 1 then stores a start point, each accepted move
 * draws a segment from the last point to the new one, and the release ends the stroke. The press
 * state is a string owned elsewhere, and moves draw only while it reads "down".
 */
#include "SlideInk.h"

#include "platform/widgets/CursorFile.h"
#include "SlideDeck.h"
#include "platform/widgets/ImageBox.h"

#include <QWidget>

#include <limits>

namespace {
// Points are stored as qint16, so a coordinate such as 40000 is refused here instead of being
// changed by the later cast.
bool fits16(int v)
{
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
}
} // namespace

SlideInk::SlideInk(ImageBox &slide_img, QWidget &Picture1, SlideDeck &deck, QString &mouse_lb)
    : m_slide_img(slide_img), m_Picture1(Picture1), m_deck(deck), m_mouse_lb(mouse_lb)
{
}

void SlideInk::penPointer()
{
    // A failed load leaves the flag false, so the file is tried again at the next pen choice; a
    // loaded cursor is kept.
    if (!m_drawCursorLoaded) {
        m_drawCursor = programCursor(QStringLiteral("draw.cur"));
        m_drawCursorLoaded = m_drawCursor.has_value();
    }
    // Without its file the pointer stays as it is; the pen still works.
    if (m_drawCursor)
        m_Picture1.setCursor(*m_drawCursor);
}

void SlideInk::defaultPointer()
{
    m_Picture1.unsetCursor();
}

void SlideInk::erase()
{
    // Ink is part of the image, so single strokes cannot be taken back: the whole image is
    // replaced and the slide loaded again.
    m_slide_img.NewImage(747, 420);
    m_deck.updateCaption();
    m_deck.LoadSlide();
}

void SlideInk::pens_TB_ButtonClick(const QString &key)
{
    // Set before the key is looked at, so a width of 4 or 7 from Option11 or Option12 is lost even
    // on "arrow".
    m_slide_img.setPenWidth(MarkerWidth);
    auto choose = [&](quint32 colour) {
        penPointer();
        m_slide_img.setPenColor(colour);
        InkMode = 1;
    };
    if (key == u"arrow") {
        defaultPointer();
        InkMode = 0;
    } else if (key == u"black") {
        choose(Black);
    } else if (key == u"blue") {
        choose(Blue);
    } else if (key == u"red") {
        choose(Red);
    } else if (key == u"eraser") {
        erase();
    }
}

void SlideInk::Option13_Click() { defaultPointer(); }
void SlideInk::Option7_Click() { penPointer(); m_slide_img.setPenColor(Black); }
void SlideInk::Option8_Click() { penPointer(); m_slide_img.setPenColor(Blue); }
void SlideInk::Option9_Click() { penPointer(); m_slide_img.setPenColor(Red); }
void SlideInk::Option10_Click() { m_slide_img.setPenWidth(1); }
void SlideInk::Option11_Click() { m_slide_img.setPenWidth(4); }
void SlideInk::Option12_Click() { m_slide_img.setPenWidth(7); }
void SlideInk::Command10_Click() { erase(); }

void SlideInk::slide_img_MouseDown(int button, int, int x, int y)
{
    if (button != 1 || !fits16(x) || !fits16(y))
        return;
    InkPrevX = qint16(x);
    InkPrevY = qint16(y);
    m_mouse_lb = QStringLiteral("down");
}

void SlideInk::slide_img_MouseMove(int, int x, int y)
{
    if (!markerActive() || m_mouse_lb != u"down" || !fits16(x) || !fits16(y))
        return;
    InkCurX = qint16(x);
    InkCurY = qint16(y);
    m_slide_img.DrawLine(InkCurX, InkCurY, InkPrevX, InkPrevY);
    // The end of this segment starts the next: a press at (10, 10) and moves to (14, 12) and (20,
    // 15) give two joined lines.
    InkPrevX = qint16(x);
    InkPrevY = qint16(y);
}

void SlideInk::slide_img_MouseUp(int button, int, int, int)
{
    if (button == 1)
        m_mouse_lb = QStringLiteral("up");
}
