#pragma once

#include <QCursor>
#include <QString>
#include <QtGlobal>

#include <optional>

class ImageBox;
class QWidget;
class SlideDeck;

// Marking up the slide on the stage: the pen toolbar's markers draw into the
// image held by slide_img, the eraser reloads the clean slide. The pen
// cursor goes on the stage `Picture1`.
class SlideInk {
public:
    // `mouse_lb` is the main window's press-state field ("up" / "down").
    SlideInk(ImageBox &slide_img, QWidget &Picture1, SlideDeck &deck, QString &mouse_lb);

    // 1 while a marker is chosen, 0 after "arrow", nothing at start.
    std::optional<int> InkMode;
    qint16 InkPrevX = 0;
    qint16 InkPrevY = 0;
    qint16 InkCurX = 0;
    qint16 InkCurY = 0;

    bool markerActive() const { return InkMode == 1; }

    // "arrow", "black", "blue", "red", "eraser"; every key sets the width to 2.
    void pens_TB_ButtonClick(const QString &key);

    // The older pen controls of the slides panel.
    void Option13_Click();   // "Arrow"
    void Option7_Click();    // "Black pen"
    void Option8_Click();    // "Blue pen"
    void Option9_Click();    // "Red pen"
    void Option10_Click();   // width 1
    void Option11_Click();   // width 4
    void Option12_Click();   // width 7
    void Command10_Click();  // as the eraser

    void slide_img_MouseDown(int button, int shift, int x, int y);
    void slide_img_MouseMove(int shift, int x, int y);
    void slide_img_MouseUp(int button, int shift, int x, int y);

    // Marker colours as 0x00BBGGRR.
    static constexpr quint32 Black = 0x000000;
    static constexpr quint32 Blue = 0xFF0000;   // RGB(0, 0, 255)
    static constexpr quint32 Red = 0x0000FF;    // RGB(255, 0, 0)
    static constexpr int MarkerWidth = 2;

private:
    void penPointer();
    void defaultPointer();
    void erase();

    ImageBox &m_slide_img;
    QWidget &m_Picture1;
    SlideDeck &m_deck;
    QString &m_mouse_lb;
    std::optional<QCursor> m_drawCursor;
    bool m_drawCursorLoaded = false;
};
