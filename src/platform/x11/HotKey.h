#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

// Hot-key modifiers and keys in the recorder's own terms: the modifier flags
// Alt 1, Ctrl 2, Shift 4, Super 8, and keys by their virtual-key code (the
// letters and digits by their upper-case ASCII code, F1..F12 from 0x70,
// space 32, Print Screen 44).
namespace HotKeyCodes {
enum : uint32_t { ModAlt = 1, ModControl = 2, ModShift = 4, ModSuper = 8 };
enum : uint32_t { KeySpace = 32, KeySnapshot = 44, KeyF1 = 0x70 };
}

// Receives the presses of the hot keys registered for one window.
class HotKeyListener {
public:
    virtual ~HotKeyListener() = default;
    // `id` is the identifier the key was registered under; `modifiers` and
    // `key` are those of the press.
    virtual void hotKeyPressed(int32_t id, uint32_t modifiers, uint32_t key) = 0;
};

// System-wide hot keys: a key combination taken from every other program and
// reported to the window that registered it, whichever program has the
// keyboard.
class HotKeySystem {
public:
    virtual ~HotKeySystem() = default;

    // A process-wide 16-bit identifier for a registration's name, from
    // 0xC000 up; 0 when none can be given, with the reason in lastErrorText().
    virtual uint16_t addAtom(const QString &name) = 0;
    virtual void deleteAtom(uint16_t atom) = 0;
    // Milliseconds since the system started, wrapping at 2^32.
    virtual uint32_t tickCount() = 0;

    // Takes the combination for `window` under `id`. False when the system
    // refuses: another program holds it, or the key has no place on this
    // keyboard.
    virtual bool registerHotKey(QWidget *window, int32_t id, uint32_t modifiers, uint32_t key) = 0;
    virtual void unregisterHotKey(QWidget *window, int32_t id) = 0;

    // From hook to unhook, every press of a key registered for `window`
    // reaches `listener`.
    virtual void hook(QWidget *window, HotKeyListener *listener) = 0;
    virtual void unhook(QWidget *window, HotKeyListener *listener) = 0;

    // Why the last call failed, in the system's words; empty when it has none.
    virtual QString lastErrorText() const = 0;
};

// X11: a passive grab on the root window (with the Num Lock and Caps Lock
// variants, so the key works whatever their state), the presses read by a
// native event filter on the toolkit's own connection. Needs a running
// QGuiApplication on the xcb platform; elsewhere every registration is
// refused.
std::unique_ptr<HotKeySystem> createX11HotKeySystem();
