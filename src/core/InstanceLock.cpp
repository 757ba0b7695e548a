#include "core/InstanceLock.h"

#include "core/DataFolder.h"

#include <QLockFile>

namespace tavix {

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock() = default;

QString InstanceLock::alreadyRunningText()
{
    return QStringLiteral("Tavix is already running.");
}

QString InstanceLock::lockFilePath()
{
    // Not ending in ".txt", so no Topic's record file can ever be this file.
    return dataFilePath(QStringLiteral("tavix.lock"));
}

InstanceLock::Outcome InstanceLock::acquire()
{
    m_error.clear();
    if (isHeld())
        return Acquired;
    if (const FileResult folder = ensureDataFolder(); !folder.ok()) {
        m_error = folder.error();
        return Unavailable;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Age alone never makes a lock stale: only a dead owner does, so a long
    // session keeps its lock.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Acquired;
    }
    switch (lock->error()) {
    case QLockFile::LockFailedError:
        return HeldElsewhere;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("The lock file %1 cannot be created.").arg(lockFilePath());
        return Unavailable;
    default:
        m_error = QStringLiteral("The lock file %1 cannot be used.").arg(lockFilePath());
        return Unavailable;
    }
}

bool InstanceLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace tavix
