#include "platform/x11/HotKey.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// The keysym of a virtual-key code; 0 for a key this table does not know.
KeySym keysymOf(uint32_t key)
{
    if (key >= 'A' && key <= 'Z')
        return XK_a + (key - 'A');
    if (key >= '0' && key <= '9')
        return XK_0 + (key - '0');
    if (key >= HotKeyCodes::KeyF1 && key < HotKeyCodes::KeyF1 + 12)
        return XK_F1 + (key - HotKeyCodes::KeyF1);
    if (key == HotKeyCodes::KeySpace)
        return XK_space;
    if (key == HotKeyCodes::KeySnapshot)
        return XK_Print;
    return 0;
}

uint16_t x11Modifiers(uint32_t modifiers)
{
    uint16_t m = 0;
    if (modifiers & HotKeyCodes::ModAlt)
        m |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyCodes::ModControl)
        m |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyCodes::ModShift)
        m |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyCodes::ModSuper)
        m |= XCB_MOD_MASK_4;
    return m;
}

class X11HotKeySystem : public HotKeySystem, public QAbstractNativeEventFilter {
public:
    X11HotKeySystem()
    {
        if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
            m_display = x11->display();
            m_connection = x11->connection();
        }
        if (m_display) {
            m_root = uint32_t(DefaultRootWindow(m_display));
            m_numLock = numLockMask();
            qGuiApp->installNativeEventFilter(this);
        }
    }

    ~X11HotKeySystem() override
    {
        if (!m_display)
            return;
        qGuiApp->removeNativeEventFilter(this);
        for (const Grab &g : std::as_const(m_grabs))
            ungrab(g);
        xcb_flush(m_connection);
    }

    uint16_t addAtom(const QString &name) override
    {
        // The identifiers are this program's own: nothing outside it reads
        // them, so they need no round trip to the server.
        m_error.clear();
        if (name.isEmpty() || name.size() > 255) {
            m_error = QStringLiteral("The name is empty or longer than 255 characters.");
            return 0;
        }
        if (auto it = m_atoms.find(name); it != m_atoms.end()) {
            ++it->references;
            return it->atom;
        }
        for (uint32_t a = 0xC000; a <= 0xFFFF; ++a) {
            const uint16_t atom = uint16_t(a);
            if (!m_atomNames.contains(atom)) {
                m_atoms.insert(name, {atom, 1});
                m_atomNames.insert(atom, name);
                return atom;
            }
        }
        m_error = QStringLiteral("No identifier is left for another hot key.");
        return 0;
    }

    void deleteAtom(uint16_t atom) override
    {
        const auto it = m_atomNames.find(atom);
        if (it == m_atomNames.end())
            return;
        auto entry = m_atoms.find(*it);
        if (--entry->references == 0) {
            m_atoms.erase(entry);
            m_atomNames.erase(it);
        }
    }

    uint32_t tickCount() override
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return uint32_t(uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u);
    }

    bool registerHotKey(QWidget *window, int32_t id, uint32_t modifiers, uint32_t key) override
    {
        if (!m_display || find(window, id) >= 0)
            return false;
        const KeySym sym = keysymOf(key);
        const KeyCode code = sym ? XKeysymToKeycode(m_display, sym) : 0;
        if (!code)
            return false;
        Grab g{window, id, modifiers, key, code, x11Modifiers(modifiers)};
        // A grab another client holds answers BadAccess; any refused variant
        // gives back the ones already taken.
        int taken = 0;
        for (uint16_t extra : lockVariants()) {
            xcb_void_cookie_t c = xcb_grab_key_checked(m_connection, 1, m_root, g.x11Mods | extra, g.code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *e = xcb_request_check(m_connection, c)) {
                free(e);
                break;
            }
            ++taken;
        }
        if (taken < int(lockVariants().size())) {
            const QList<uint16_t> variants = lockVariants();
            for (int i = 0; i < taken; ++i)
                xcb_ungrab_key(m_connection, g.code, m_root, g.x11Mods | variants[i]);
            xcb_flush(m_connection);
            return false;
        }
        m_grabs << g;
        return true;
    }

    void unregisterHotKey(QWidget *window, int32_t id) override
    {
        const int i = find(window, id);
        if (i < 0)
            return;
        const Grab g = m_grabs.takeAt(i);
        // Another registration of this program may share the combination.
        for (const Grab &other : std::as_const(m_grabs))
            if (other.code == g.code && other.x11Mods == g.x11Mods)
                return;
        ungrab(g);
        xcb_flush(m_connection);
    }

    void hook(QWidget *window, HotKeyListener *listener) override { m_hooks << Hook{window, listener}; }

    void unhook(QWidget *window, HotKeyListener *listener) override
    {
        for (int i = 0; i < m_hooks.size(); ++i)
            if (m_hooks[i].window == window && m_hooks[i].listener == listener) {
                m_hooks.removeAt(i);
                return;
            }
    }

    QString lastErrorText() const override { return m_error; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (key->event != m_root)
            return false;
        const uint16_t mods = key->state & ~uint16_t(XCB_MOD_MASK_LOCK | m_numLock) &
                              (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        bool ours = false;
        for (const Grab &g : std::as_const(m_grabs)) {
            if (g.code != key->detail || g.x11Mods != mods)
                continue;
            ours = true;
            if (type == XCB_KEY_PRESS)
                post(g);
        }
        return ours;
    }

private:
    struct Grab {
        QWidget *window;
        int32_t id;
        uint32_t modifiers, key;
        KeyCode code;
        uint16_t x11Mods;
    };
    struct Hook {
        QWidget *window;
        HotKeyListener *listener;
    };
    struct AtomEntry {
        uint16_t atom;
        int references;
    };

    // The press is handed on from the event loop, not from inside the
    // toolkit's event dispatch, since the handler may hide and show windows
    // and let the loop run. A listener unhooked meanwhile hears nothing.
    void post(const Grab &g)
    {
        for (const Hook &h : std::as_const(m_hooks)) {
            if (h.window != g.window)
                continue;
            QMetaObject::invokeMethod(
                qGuiApp,
                [this, alive = QPointer<QObject>(&m_guard), h, g] {
                    if (!alive)
                        return;
                    for (const Hook &now : std::as_const(m_hooks))
                        if (now.window == h.window && now.listener == h.listener) {
                            h.listener->hotKeyPressed(g.id, g.modifiers, g.key);
                            return;
                        }
                },
                Qt::QueuedConnection);
        }
    }

    QList<uint16_t> lockVariants() const
    {
        return {0, XCB_MOD_MASK_LOCK, m_numLock, uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
    }

    void ungrab(const Grab &g)
    {
        for (uint16_t extra : lockVariants())
            xcb_ungrab_key(m_connection, g.code, m_root, g.x11Mods | extra);
    }

    int find(QWidget *window, int32_t id) const
    {
        for (int i = 0; i < m_grabs.size(); ++i)
            if (m_grabs[i].window == window && m_grabs[i].id == id)
                return i;
        return -1;
    }

    // The modifier bit that Num Lock sets on this server (Mod2 on most).
    uint16_t numLockMask() const
    {
        uint16_t mask = XCB_MOD_MASK_2;
        const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
        XModifierKeymap *map = XGetModifierMapping(m_display);
        if (!map)
            return mask;
        for (int m = 0; m < 8 && numLock; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[m * map->max_keypermod + k] == numLock)
                    mask = uint16_t(1u << m);
        XFreeModifiermap(map);
        return mask;
    }

    Display *m_display = nullptr;
    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint16_t m_numLock = XCB_MOD_MASK_2;
    QList<Grab> m_grabs;
    QList<Hook> m_hooks;
    QHash<QString, AtomEntry> m_atoms;
    QHash<uint16_t, QString> m_atomNames;
    QString m_error;
    QObject m_guard;
};

} // namespace

std::unique_ptr<HotKeySystem> createX11HotKeySystem()
{
    return std::make_unique<X11HotKeySystem>();
}
