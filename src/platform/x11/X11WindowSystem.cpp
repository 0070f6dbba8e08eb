#include "platform/x11/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

// A window manager that follows the EWMH names itself on the root window.
bool windowManagerRuns(xcb_connection_t *c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    auto cookie = xcb_get_property(c, 0, rootOf(c), check, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    const bool runs = reply && xcb_get_property_value_length(reply) >= 4;
    free(reply);
    return runs;
}

std::vector<xcb_atom_t> atomList(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return atoms;
}

bool isMapped(xcb_connection_t *c, xcb_window_t w)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    free(reply);
    return mapped;
}

bool contains(const std::vector<xcb_atom_t> &atoms, xcb_atom_t a)
{
    return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

// The ICCCM state the window manager gives a window: 1 normal, 3 iconic,
// 0 withdrawn or not yet managed.
uint32_t wmState(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property)
{
    auto cookie = xcb_get_property(c, 0, w, property, property, 0, 2);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
    uint32_t state = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        state = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    free(reply);
    return state;
}

void sendToRoot(xcb_connection_t *c, xcb_window_t w, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    int i = 0;
    for (uint32_t d : data)
        ev.data.data32[i++] = d;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
}

// What the program wants of one window; kept on the widget so that it can be
// written again each time the window is mapped.
class WindowWishes : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WindowWishes(QWidget *w) : QObject(w), widget(w) { setObjectName(QLatin1String(Name)); }

    static constexpr const char *Name = "vantorel-window-wishes";

    QPointer<QWidget> widget;
    bool onTop = false;
    bool onTopSet = false;
    bool minimize = true;
    bool move = true;
    bool hintsSet = false;
    bool askWhenExposed = false;
    bool guarding = false;
    QPointer<QWindow> watched;
    xcb_atom_t wmStateAtom = XCB_ATOM_NONE, netWmState = XCB_ATOM_NONE, shadedAtom = XCB_ATOM_NONE,
               hiddenAtom = XCB_ATOM_NONE;

    static WindowWishes *of(QWidget *w)
    {
        w->winId();
        WindowWishes *wishes = nullptr;
        for (QObject *child : w->children()) {
            if (child->objectName() == QLatin1String(Name))
                wishes = dynamic_cast<WindowWishes *>(child);
        }
        if (!wishes)
            wishes = new WindowWishes(w);
        wishes->watch();
        return wishes;
    }

    void watch()
    {
        QWindow *handle = widget ? widget->windowHandle() : nullptr;
        if (!handle || handle == watched)
            return;
        watched = handle;
        handle->installEventFilter(this);
        QObject::connect(handle, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                return;
            applyAll();
            askWhenExposed = true;
        });
    }

    // A window hidden and shown again at once may be withdrawn by the window
    // manager only after the state was written for the new map, which then
    // loses it. Once the window shows, the window manager owns it: asked then,
    // it keeps the window on top.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched && event->type() == QEvent::Expose && askWhenExposed && watched->isExposed()) {
            askWhenExposed = false;
            if (onTopSet)
                applyOnTop();
        }
        return false;
    }

    void applyAll()
    {
        if (hintsSet)
            applyHints();
        if (onTopSet)
            applyOnTop();
    }

    // Some window managers (openbox among them) keep offering minimise and
    // shade whatever the hints say. While the minimise box is withdrawn the
    // window is given back at once: minimised or rolled up, it would leave
    // the screen behind it in the recording.
    void guardAgainstHiding(bool on)
    {
        if (on == guarding)
            return;
        guarding = on;
        if (on) {
            if (xcb_connection_t *c = connection(); c && wmStateAtom == XCB_ATOM_NONE) {
                wmStateAtom = atom(c, "WM_STATE");
                netWmState = atom(c, "_NET_WM_STATE");
                shadedAtom = atom(c, "_NET_WM_STATE_SHADED");
                hiddenAtom = atom(c, "_NET_WM_STATE_HIDDEN");
            }
            qGuiApp->installNativeEventFilter(this);
            undoHiding();
        } else {
            qGuiApp->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !widget)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == xcb_window_t(widget->winId())
            && (notify->atom == wmStateAtom || notify->atom == netWmState))
            undoHiding();
        return false;
    }

    void undoHiding()
    {
        xcb_connection_t *c = connection();
        // A window the program hid itself (screen recording) stays hidden.
        if (!c || !widget || !widget->isVisible())
            return;
        const auto w = xcb_window_t(widget->winId());
        const std::vector<xcb_atom_t> states = atomList(c, w, netWmState);
        const bool shaded = contains(states, shadedAtom);
        if (shaded)
            sendToRoot(c, w, netWmState, {0 /* remove */, shadedAtom, 0, 1 /* a normal application */});
        // Mapping an iconic window asks for it in its normal state again
        // (openbox also names a shaded window iconic).
        if (contains(states, hiddenAtom) || (!shaded && wmState(c, w, wmStateAtom) == 3))
            xcb_map_window(c, w);
        xcb_flush(c);
    }

    void applyHints()
    {
        xcb_connection_t *c = connection();
        if (!c || !widget)
            return;
        const auto w = xcb_window_t(widget->winId());
        unsigned long functions = X11WindowSystem::FuncClose;
        unsigned long decorations = X11WindowSystem::DecorBorder | X11WindowSystem::DecorTitle | X11WindowSystem::DecorMenu;
        const Qt::WindowFlags flags = widget->windowFlags();
        const bool resizable = widget->minimumSize() != widget->maximumSize();
        if (resizable) {
            functions |= X11WindowSystem::FuncResize;
            decorations |= X11WindowSystem::DecorResizeH;
            if (flags & Qt::WindowMaximizeButtonHint) {
                functions |= X11WindowSystem::FuncMaximize;
                decorations |= X11WindowSystem::DecorMaximize;
            }
        }
        if (move)
            functions |= X11WindowSystem::FuncMove;
        if (minimize) {
            functions |= X11WindowSystem::FuncMinimize;
            decorations |= X11WindowSystem::DecorMinimize;
        }
        const uint32_t hints[5] = {uint32_t(X11WindowSystem::HintsFunctions | X11WindowSystem::HintsDecorations),
                                   uint32_t(functions), uint32_t(decorations), 0, 0};
        const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
        xcb_flush(c);
    }

    void applyOnTop()
    {
        xcb_connection_t *c = connection();
        if (!c || !widget)
            return;
        const auto w = xcb_window_t(widget->winId());
        const xcb_atom_t state = atom(c, "_NET_WM_STATE");
        const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
        // The widget says visible before the toolkit maps the window (its
        // show signal comes first): only the server knows. A window not yet
        // mapped is not the window manager's; it reads the property at the map.
        if (isMapped(c, w) && windowManagerRuns(c)) {
            // A mapped window asks the window manager, which owns the property.
            sendToRoot(c, w, state, {onTop ? 1u : 0u /* add / remove */, above, 0, 1 /* a normal application */});
        } else {
            std::vector<xcb_atom_t> atoms = atomList(c, w, state);
            std::erase(atoms, above);
            if (onTop)
                atoms.push_back(above);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                                uint32_t(atoms.size()), atoms.data());
        }
        xcb_flush(c);
    }
};

} // namespace

void X11WindowSystem::setTopMost(QWidget *window, bool onTop)
{
    if (!window || !connection())
        return;
    WindowWishes *wishes = WindowWishes::of(window->window());
    wishes->onTop = onTop;
    wishes->onTopSet = true;
    wishes->applyOnTop();
}

void X11WindowSystem::setMinimizeButton(QWidget *window, bool enable)
{
    if (!window || !connection())
        return;
    WindowWishes *wishes = WindowWishes::of(window->window());
    wishes->minimize = enable;
    wishes->hintsSet = true;
    wishes->applyHints();
    wishes->guardAgainstHiding(!enable);
}

void X11WindowSystem::setMoveAllowed(QWidget *window, bool allowed)
{
    if (!window || !connection())
        return;
    WindowWishes *wishes = WindowWishes::of(window->window());
    wishes->move = allowed;
    wishes->hintsSet = true;
    wishes->applyHints();
}
