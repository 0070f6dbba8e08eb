#pragma once

class QWidget;

// What the program asks of the window manager for its top-level windows.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Keeps the window above all others, or returns it to the normal band.
    virtual void setTopMost(QWidget *window, bool onTop) = 0;
    // Offers or withdraws the minimise function and its title-bar button;
    // while it is withdrawn the window can't be minimised or rolled up.
    virtual void setMinimizeButton(QWidget *window, bool enable) = 0;
    // Offers or withdraws the window menu's "Move".
    virtual void setMoveAllowed(QWidget *window, bool allowed) = 0;
};

// X11: _NET_WM_STATE_ABOVE for always-on-top, _MOTIF_WM_HINTS for the
// minimise and move functions. Set on the window directly, so its flags (and
// thus its place and visibility) never change; re-applied whenever the window
// is mapped again, since the toolkit rewrites both properties then. A window
// manager that minimises or shades the window in spite of the hints is undone
// as soon as it says so in WM_STATE or _NET_WM_STATE.
class X11WindowSystem : public WindowSystem {
public:
    void setTopMost(QWidget *window, bool onTop) override;
    void setMinimizeButton(QWidget *window, bool enable) override;
    void setMoveAllowed(QWidget *window, bool allowed) override;

    // Motif hint bits, as the window manager reads them.
    enum : unsigned long {
        HintsFunctions = 1, HintsDecorations = 2,
        FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32,
        DecorBorder = 2, DecorResizeH = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64,
    };
};
