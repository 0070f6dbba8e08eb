#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
class WindowSystem;

// Keeps `window` above all others while onTop is set; position, size and
// activation are unchanged.
void SetTopMost(WindowSystem &windows, QWidget *window, bool OnTop);

// Offers or withdraws `frm`'s minimise box without moving, resizing or
// activating it.
void SetMinimizeButton(WindowSystem &windows, QWidget *frm, bool enable);

// Lets the event loop run until `window`, just shown, is on the screen and
// drawn there, so that a capture started next records it rather than what
// was behind it. Gives up after `timeoutMs` (a window manager that doesn't
// map the window); true when it was drawn.
bool waitUntilDrawn(QWidget *window, int timeoutMs = 1000);

// Where a window of `window` size stands when centred on the screen whose
// geometry is `screen` (a second monitor has its origin away from 0, 0);
// left of or above that origin when the window is larger than the screen.
QPoint centeredPosition(const QRect &screen, QSize window);

// The two-way choice: a copy of `a` when `flag` is non-zero, else of `b`.
template <class T>
T PickValue(long flag, const T &a, const T &b)
{
    return flag != 0 ? a : b;
}
