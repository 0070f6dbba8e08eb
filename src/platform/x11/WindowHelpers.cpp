#include "platform/x11/WindowHelpers.h"

#include "core/Units.h"
#include "platform/x11/WindowSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

void SetTopMost(WindowSystem &windows, QWidget *window, bool OnTop)
{
    windows.setTopMost(window, OnTop);
}

void SetMinimizeButton(WindowSystem &windows, QWidget *frm, bool enable)
{
    windows.setMinimizeButton(frm, enable);
}

bool waitUntilDrawn(QWidget *window, int timeoutMs)
{
    if (!window || !window->isVisible())
        return false;
    auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait below, which otherwise sleeps until the next event.
    QTimer tick;
    tick.start(5);
    while (!exposed() && !deadline.hasExpired() && window->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!exposed())
        return false;
    window->repaint();
    // Once the server answers, it has drawn everything sent before.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr)
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

QPoint centeredPosition(const QRect &screen, QSize window)
{
    // Computed in twips, as the window's position is kept, then back to pixels.
    const float left = (float(pixelsToTwips(screen.width())) - float(pixelsToTwips(window.width()))) / 2.0f;
    const float top = (float(pixelsToTwips(screen.height())) - float(pixelsToTwips(window.height()))) / 2.0f;
    return screen.topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top));
}
