#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace tavix {

// One running program per data folder: two would overwrite each other's
// saves. The lock is a file in the data folder that holds the owner's process
// id and machine; a lock left by a process of this machine that no longer runs
// is taken over. One of another machine (a home folder shared between
// computers, or restored onto a new system), or one that cannot be read,
// cannot be proven alive or dead: the user decides.
class InstanceLock final
{
public:
    enum Outcome {
        Acquired,      // this program holds the lock until the object goes
        HeldElsewhere, // another running program holds it
        Unproven,      // a lock whose holder cannot be checked (see holder())
        Unavailable,   // no lock could be made here (see error())
        Blocked,       // a folder stands where the lock file goes (see error())
    };

    // What a lock file says of its holder. An odd or unreadable lock says nothing.
    struct Holder
    {
        QString hostName;
        qint64 processId = 0;
        bool known() const { return processId > 0; }
    };

    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock of the current data folder, creating the folder when it
    // is missing. Touches no data file.
    [[nodiscard]] Outcome acquire();
    // After Unproven, when the user has chosen to start anyway: removes the
    // lock that was found and takes it. HeldElsewhere when another program
    // took it in between or holds it after all.
    [[nodiscard]] Outcome takeOver();
    bool isHeld() const;
    // Why the lock could not be made, for Unavailable.
    QString error() const { return m_error; }
    // Who holds the lock, for Unproven.
    Holder holder() const { return m_holder; }

    // What a second start tells the user before it ends.
    static QString alreadyRunningText();
    static QString lockFilePath();

private:
    Outcome refused(QLockFile &lock);
    // Removes a lock whose holder, a process of this machine, no longer runs,
    // whatever the lock file's own mode; true when it is gone.
    bool removeLockOfDeadProcess();

    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLockFile> m_found;
    QString m_error;
    Holder m_holder;
};

} // namespace tavix
