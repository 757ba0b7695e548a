#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace tavix {

// One running program per data folder: two would overwrite each other's
// saves. The lock is a file in the data folder that holds the owner's process
// id; a lock left by a process that no longer runs is taken over.
class InstanceLock final
{
public:
    enum Outcome {
        Acquired,      // this program holds the lock until the object goes
        HeldElsewhere, // another running program holds it
        Unavailable,   // no lock could be made here (see error())
    };

    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock of the current data folder, creating the folder when it
    // is missing. Touches no data file.
    [[nodiscard]] Outcome acquire();
    bool isHeld() const;
    // Why the lock could not be made, for Unavailable.
    QString error() const { return m_error; }

    // What a second start tells the user before it ends.
    static QString alreadyRunningText();
    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};

} // namespace tavix
