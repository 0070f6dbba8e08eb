/*
 * Keeps a table of named system-wide hot keys for one window and turns the presses the system
 * reports into HotKeyPress signals. Attach stores the window that RegisterKey and UnregisterKey
 * then work against. Each table entry owns an atom whose value doubles as the hot key's id, so the
 * two are made and released together, and hotKeyPressed finds the name again by that id. Clear
 * empties the table and unhooks the window; the destructor, Attach and the window's own end all go
 * through it.
 */
#include "cRegHotKey.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// The identifiers the system itself sends for its two snapshot keys.
constexpr int32_t IdSnapDesktop = -2;
constexpr int32_t IdSnapWindow = -1;

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
} // namespace

cRegHotKey::cRegHotKey(HotKeySystem &system, QObject *parent) : QObject(parent), m_system(system) {}

cRegHotKey::~cRegHotKey()
{
    Clear();
}

QString cRegHotKey::errorSource()
{
    return programName() + QStringLiteral(".cRegHotKey");
}

void cRegHotKey::Attach(QWidget *hwndA)
{
    // Clearing comes before the null check, so Attach(nullptr) still drops the old keys and
    // window, and attaching the same window again starts with an empty table.
    Clear();
    if (!hwndA)
        return;
    m_window = hwndA;
    m_system.hook(m_window, this);
    // The window's end gives its keys back at once.
    m_windowGone = connect(hwndA, &QObject::destroyed, this, [this] { Clear(); });
}

void cRegHotKey::Clear()
{
    while (!m_keys.isEmpty())
        UnregisterKey(m_keys.first().Name);
    // Detaching comes last because UnregisterKey still needs m_window, which detach() sets to
    // null.
    detach();
}

void cRegHotKey::detach()
{
    if (!m_window)
        return;
    m_system.unhook(m_window, this);
    // Without this, the end of a window attached earlier would clear the keys of its successor.
    disconnect(m_windowGone);
    m_window = nullptr;
}

bool cRegHotKey::isRegistered(const QString &sName) const
{
    for (const Entry &e : m_keys)
        if (e.Name == sName)
            return true;
    return false;
}

void cRegHotKey::RegisterKey(const QString &sName, uint32_t eKey, uint32_t eModifiers)
{
    if (sName.size() > MaxNameLength)
        throw HotKeyError{ErrNameTooLong, errorSource(), QStringLiteral("Key Name too long (max 32 characters).")};
    if (isRegistered(sName))
        throw HotKeyError{ErrNameTaken, errorSource(),
                          QStringLiteral("The Key Name '") + sName + QStringLiteral("' is already registered.")};

    // The tick count makes the name unique across registrations and runs.
    QString atomName = sName + u'_' + programName() + u'_' + QString::number(int32_t(m_system.tickCount()));
    atomName.truncate(MaxAtomNameLength);
    const uint16_t atom = m_system.addAtom(atomName);
    if (atom == 0) {
        QString description = QStringLiteral("Failed to add GlobalAtom");
        const QString systemText = m_system.lastErrorText();
        if (!systemText.isEmpty())
            description += QStringLiteral(" [") + systemText + u']';
        throw HotKeyError{ErrAddAtom, errorSource(), description};
    }
    // The id is the atom read as a signed 16-bit number: 49153 becomes -16383, and the uint16_t
    // cast in UnregisterKey turns it back into 49153.
    const int32_t id = int16_t(atom);
    if (!m_system.registerHotKey(m_window, id, eModifiers, eKey)) {
        // With no entry in the table, nothing would release this atom later.
        m_system.deleteAtom(atom);
        return;
    }
    m_keys.append(Entry{sName, atomName, id, eKey, eModifiers});
}

void cRegHotKey::UnregisterKey(const QString &sName)
{
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].Name != sName)
            continue;
        m_system.unregisterHotKey(m_window, m_keys[i].Id);
        m_system.deleteAtom(uint16_t(m_keys[i].Id));
        // sName may be this very entry's Name, as when Clear passes it, so it must not be read
        // after the removal.
        m_keys.removeAt(i);
        return;
    }
    throw HotKeyError{ErrNotRegistered, errorSource(),
                      QStringLiteral("No hot key registered under the name '") + sName + u'\''};
}

void cRegHotKey::hotKeyPressed(int32_t id, uint32_t modifiers, uint32_t key)
{
    if (id == IdSnapDesktop) {
        emit HotKeyPress(QStringLiteral("Desktop Snapshot"), 0, HotKeyCodes::KeySnapshot);
        return;
    }
    if (id == IdSnapWindow) {
        emit HotKeyPress(QStringLiteral("Window Snapshot"), HotKeyCodes::ModShift, HotKeyCodes::KeySnapshot);
        return;
    }
    for (const Entry &e : std::as_const(m_keys))
        if (e.Id == id) {
            const Entry found = e; // a handler may change the table
            emit HotKeyPress(found.Name, found.Modifiers, found.Key);
            return;
        }
    // An id outside the table is still raised, with the modifiers and key as reported.
    emit HotKeyPress(QStringLiteral("Unknown HotKey"), modifiers, key);
}

void cRegHotKey::RestoreAndActivate(QWidget *hwnd)
{
    if (!hwnd)
        return;
    if (!hwnd->isVisible())
        hwnd->show();
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    if (hwnd->isMinimized())
        hwnd->setWindowState(hwnd->windowState() & ~Qt::WindowMinimized);
    hwnd->raise();
    hwnd->activateWindow();
}
