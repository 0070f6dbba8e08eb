#include "core/DataFolderLock.h"

#include <QDir>

DataFolderLock::DataFolderLock(const QString &dataFolder)
    : m_folder(dataFolder), m_lock(dataFolder + u'/' + lockFileName())
{
    // A copy that records for hours keeps its lock: only a lock whose
    // process is gone counts as left behind, never an old one.
    m_lock.setStaleLockTime(0);
}

QString DataFolderLock::lockFileName()
{
    return QStringLiteral(".vantorel-recorder.lock");
}

DataFolderLock::Outcome DataFolderLock::tryLock()
{
    if (m_lock.isLocked())
        return Outcome::Held;
    QDir().mkpath(m_folder);
    if (m_lock.tryLock(0))
        return Outcome::Held;
    return m_lock.error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere : Outcome::Unavailable;
}
