#include "platform/x11/WindowHelpers.h"

#include "core/Units.h"
#include "platform/x11/WindowSystem.h"

void SetTopMost(WindowSystem &windows, QWidget *window, bool OnTop)
{
    windows.setTopMost(window, OnTop);
}

void SetMinimizeButton(WindowSystem &windows, QWidget *frm, bool enable)
{
    windows.setMinimizeButton(frm, enable);
}

QPoint centeredPosition(const QRect &screen, QSize window)
{
    // Computed in twips, as the window's position is kept, then back to pixels.
    const float left = (float(pixelsToTwips(screen.width())) - float(pixelsToTwips(window.width()))) / 2.0f;
    const float top = (float(pixelsToTwips(screen.height())) - float(pixelsToTwips(window.height()))) / 2.0f;
    return screen.topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top));
}
