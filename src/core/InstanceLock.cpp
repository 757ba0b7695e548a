#include "core/InstanceLock.h"

#include "core/DataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavix {

namespace {

// Whether the lock's machine is this one, judged as QLockFile judges it when
// it looks for a dead holder: by the machine id the lock records, or else by
// the host name. A reinstalled system keeps its host name but not its id.
bool isThisMachine(const QString &path, const QString &hostName)
{
    bool same = hostName.isEmpty() || hostName == QSysInfo::machineHostName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return same;
    // pid, program, host name, machine id, boot id: one to a line; older
    // locks have the first three only.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    const QByteArray machineId = lines.size() > 3 ? lines.at(3).trimmed() : QByteArray();
    const QByteArray ours = QSysInfo::machineUniqueId();
    if (!machineId.isEmpty() && !ours.isEmpty())
        same = machineId == ours;
    return same;
}

} // namespace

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
    if (QFileInfo(lockFilePath()).isDir()) {
        m_error = QStringLiteral("The lock file %1 is a folder, so Tavix cannot start. Remove "
                                 "or rename that folder.")
                      .arg(lockFilePath());
        return Blocked;
    }
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Age alone never makes a lock stale: only a dead owner does, so a long
    // session keeps its lock.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Acquired;
    }
    // QLockFile opens a stale lock for writing before it removes it; one the
    // user may not write (left by a program run as root) would lock them out
    // for good, though removing it takes only the folder's permission.
    if (lock->error() == QLockFile::LockFailedError && removeLockOfDeadProcess() &&
        lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Acquired;
    }
    const Outcome outcome = refused(*lock);
    if (outcome == Unproven)
        m_found = std::move(lock);
    return outcome;
}

InstanceLock::Outcome InstanceLock::takeOver()
{
    if (isHeld())
        return Acquired;
    if (!m_found)
        return acquire();
    std::unique_ptr<QLockFile> lock = std::move(m_found);
    // A holder of this machine that still runs keeps its lock: the removal
    // fails while it holds it, and the next try then finds it alive.
    lock->removeStaleLockFile();
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Acquired;
    }
    return refused(*lock) == Unavailable ? Unavailable : HeldElsewhere;
}

InstanceLock::Outcome InstanceLock::refused(QLockFile &lock)
{
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        // QLockFile has already taken over a lock of this machine whose
        // process is gone; what is left of this machine is alive.
        m_holder = {};
        QString hostName;
        qint64 processId = 0;
        if (lock.getLockInfo(&processId, &hostName, nullptr) &&
            isThisMachine(lockFilePath(), hostName))
            return HeldElsewhere;
        if (processId > 0)
            m_holder = {hostName, processId};
        return Unproven;
    }
    case QLockFile::PermissionError:
        m_error = QStringLiteral("The lock file %1 cannot be created.").arg(lockFilePath());
        return Unavailable;
    default:
        m_error = QStringLiteral("The lock file %1 cannot be used.").arg(lockFilePath());
        return Unavailable;
    }
}

bool InstanceLock::removeLockOfDeadProcess()
{
    // One remover at a time, as QLockFile does: two copies started together
    // must not both find the same dead holder and remove each other's lock.
    QLockFile removing(lockFilePath() + QStringLiteral(".rmlock"));
    removing.setStaleLockTime(0);
    if (!removing.tryLock(0))
        return false;
    const QByteArray path = QFile::encodeName(lockFilePath());
    // Read through a descriptor that stays open, so that the file looked at
    // is the file removed: a lock made anew in between is someone's live one.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    char text[4096];
    const ssize_t size = ::read(fd, text, sizeof text);
    if (size <= 0)
        return false;
    // pid, program, host name, machine id, boot id: one to a line.
    const QList<QByteArray> lines = QByteArray(text, size).split('\n');
    bool number = false;
    const qint64 processId = lines.value(0).trimmed().toLongLong(&number);
    const QString hostName = QString::fromUtf8(lines.value(2).trimmed());
    if (!number || processId <= 0 || !isThisMachine(lockFilePath(), hostName))
        return false;
    // A process of another user that still runs answers EPERM: alive.
    if (::kill(pid_t(processId), 0) == 0 || errno != ESRCH)
        return false;
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(fd, &opened) != 0 || ::lstat(path.constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return false;
    return ::unlink(path.constData()) == 0;
}

bool InstanceLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace tavix
