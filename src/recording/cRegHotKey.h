#pragma once

#include "platform/x11/HotKey.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

// An error raised by cRegHotKey: its number, the source (the program's name
// + ".cRegHotKey") and the description.
struct HotKeyError {
    uint32_t Number;
    QString Source;
    QString Description;
};

// The system-wide hot keys of one window, by name: registered and
// unregistered here, their presses raised as HotKeyPress. The end of the
// object (or of its window) gives every key back to the system.
class cRegHotKey : public QObject, private HotKeyListener {
    Q_OBJECT
public:
    enum : uint32_t {
        ErrNotRegistered = 0x80040419,
        ErrAddAtom = 0x8004041A,
        ErrNameTooLong = 0x8004041B,
        ErrNameTaken = 0x8004041C,
    };
    static constexpr int MaxNameLength = 32;
    static constexpr int MaxAtomNameLength = 254;

    struct Entry {
        QString Name;
        QString AtomName;
        int32_t Id;
        uint32_t Key;
        uint32_t Modifiers;
    };

    explicit cRegHotKey(HotKeySystem &system, QObject *parent = nullptr);
    ~cRegHotKey() override;

    void Attach(QWidget *hwndA);
    void Clear();
    // Throws HotKeyError. A combination the system refuses (another program
    // holds it) is not an error: the key is simply not recorded, which
    // isRegistered() tells.
    void RegisterKey(const QString &sName, uint32_t eKey, uint32_t eModifiers);
    // Throws HotKeyError.
    void UnregisterKey(const QString &sName);
    static void RestoreAndActivate(QWidget *hwnd);

    const QList<Entry> &keys() const { return m_keys; }
    int count() const { return int(m_keys.size()); }
    bool isRegistered(const QString &sName) const;
    QWidget *window() const { return m_window; }

    // The source text of this class's errors.
    static QString errorSource();

signals:
    void HotKeyPress(const QString &sName, uint32_t eModifiers, uint32_t eKey);

private:
    void hotKeyPressed(int32_t id, uint32_t modifiers, uint32_t key) override;
    void detach();

    HotKeySystem &m_system;
    QList<Entry> m_keys;
    QWidget *m_window = nullptr; // identity only: it may be going away
    QMetaObject::Connection m_windowGone;
};
