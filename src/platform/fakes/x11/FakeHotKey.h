/*
 * Lets hot-key code run without a real window system: registrations, atoms and the clock are plain
 * public fields that the caller sets and reads. A registration ties a window and an id to a
 * combination, a hook ties a window to a listener, and press() joins the two through deliver(). A
 * press therefore reaches a listener only if its window has both registered the combination and
 * been hooked.
 */
#pragma once

#include "platform/x11/HotKey.h"

#include <QList>
#include <QSet>
#include <QStringList>

// A hot-key system in memory: it keeps every call, gives atoms from 0xC000
// up, refuses combinations listed in `heldElsewhere` (another program's),
// and press() delivers a press as the system would.
class FakeHotKeySystem : public HotKeySystem {
public:
    struct Registration {
        QWidget *window;
        int32_t id;
        uint32_t modifiers, key;
    };

    QStringList calls;
    QList<Registration> registered;
    QSet<QPair<uint32_t, uint32_t>> heldElsewhere; // (modifiers, key)
    QSet<uint16_t> liveAtoms;
    // While true, addAtom still logs the call but returns 0 and reserves nothing.
    bool atomsRefused = false;
    // Set from outside; a refused registration does not change it.
    QString errorText;
    uint32_t ticks = 1000;
    QList<QPair<QWidget *, HotKeyListener *>> hooks;

    uint16_t addAtom(const QString &name) override
    {
        calls << QStringLiteral("addAtom ") + name;
        if (atomsRefused)
            return 0;
        // The lowest free number is taken, so numbers come back: with 0xC000 and 0xC001 live,
        // deleting 0xC000 makes the next atom 0xC000 again.
        uint16_t atom = 0xC000;
        while (liveAtoms.contains(atom))
            ++atom;
        liveAtoms.insert(atom);
        return atom;
    }
    void deleteAtom(uint16_t atom) override
    {
        // Base 16 without a prefix: atom 0xC000 is logged as "deleteAtom c000".
        calls << QStringLiteral("deleteAtom %1").arg(atom, 0, 16);
        liveAtoms.remove(atom);
    }
    uint32_t tickCount() override { return ticks; }

    bool registerHotKey(QWidget *window, int32_t id, uint32_t modifiers, uint32_t key) override
    {
        // Logged before the checks, so refused attempts show up too.
        calls << QStringLiteral("register %1 %2 %3").arg(id).arg(modifiers).arg(key);
        if (heldElsewhere.contains({modifiers, key}))
            return false;
        for (const Registration &r : std::as_const(registered))
            if (r.modifiers == modifiers && r.key == key)
                return false;
        registered << Registration{window, id, modifiers, key};
        return true;
    }
    void unregisterHotKey(QWidget *window, int32_t id) override
    {
        calls << QStringLiteral("unregister %1").arg(id);
        for (int i = 0; i < registered.size(); ++i)
            if (registered[i].window == window && registered[i].id == id) {
                registered.removeAt(i);
                return;
            }
    }
    void hook(QWidget *window, HotKeyListener *listener) override
    {
        calls << QStringLiteral("hook");
        hooks.append({window, listener});
    }
    void unhook(QWidget *window, HotKeyListener *listener) override
    {
        calls << QStringLiteral("unhook");
        // Takes out one matching pair; a pair hooked twice needs two calls.
        hooks.removeOne({window, listener});
    }
    QString lastErrorText() const override { return errorText; }

    // A press of the combination, to whichever window registered it.
    bool press(uint32_t modifiers, uint32_t key)
    {
        for (const Registration &r : std::as_const(registered))
            if (r.modifiers == modifiers && r.key == key) {
                // The loop is left right after delivery, so a listener may change the
                // registrations from its callback.
                deliver(r.window, r.id, modifiers, key);
                return true;
            }
        return false;
    }
    // A message with any identifier, as the system may send one.
    void deliver(QWidget *window, int32_t id, uint32_t modifiers, uint32_t key)
    {
        // Iterating a copy lets a listener hook or unhook while it is called; one unhooked midway
        // is still called this round.
        const auto now = hooks;
        for (const auto &h : now)
            if (h.first == window)
                h.second->hotKeyPressed(id, modifiers, key);
    }
};
