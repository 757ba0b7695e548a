/*
 * Takes the data folder's lock when the program starts. A lock whose holder cannot be proven alive
 * is taken over only if the user confirms the question built by startAnywayText. The outcomes that
 * stop the program are reported in a message box.
 */
#include "app/StartLock.h"

#include "widgets/Seams.h"

namespace tavix {

QString startAnywayText(const InstanceLock::Holder &holder)
{
    // A known holder is named by host, with "(no name)" for an empty host name, and by process;
    // otherwise only the lock file's path can be shown.
    const QString held =
        holder.known()
            ? QStringLiteral("Tavix may still be running on the computer \"%1\" as process %2.")
                  .arg(holder.hostName.isEmpty() ? QStringLiteral("(no name)") : holder.hostName)
                  .arg(holder.processId)
            : QStringLiteral("Tavix may still be running: its lock file \"%1\" does not say "
                             "where.")
                  .arg(InstanceLock::lockFilePath());
    return held + QStringLiteral("  If it is, starting here too would let the two overwrite each "
                                 "other's changes.  Are you sure that you want to start Tavix "
                                 "anyway?");
}

bool takeStartLock(InstanceLock &lock)
{
    InstanceLock::Outcome outcome = lock.acquire();
    if (outcome == InstanceLock::Unproven) {
        if (!seams::messageBoxes().confirm(startAnywayText(lock.holder())))
            return false;
        // The take-over's outcome replaces the first one and goes through the same checks below,
        // so a take-over that ends Blocked or HeldElsewhere still stops the program.
        outcome = lock.takeOver();
    }
    if (outcome == InstanceLock::Blocked) {
        seams::messageBoxes().message(lock.error());
        return false;
    }
    if (outcome == InstanceLock::HeldElsewhere) {
        seams::messageBoxes().message(InstanceLock::alreadyRunningText());
        return false;
    }
    // Every other outcome lets the program go on.
    return true;
}

} // namespace tavix
