#pragma once

#include "core/InstanceLock.h"

#include <QString>

namespace tavix {

// Takes the data folder's lock at start, asking the user about a lock whose
// holder cannot be checked. False when the program must end: another copy
// runs, or the user chose not to start. A lock that cannot be made at all
// lets the program run; its windows say what they cannot read or save.
bool takeStartLock(InstanceLock &lock);

// The question asked about a lock that cannot be proven alive.
QString startAnywayText(const InstanceLock::Holder &holder);

} // namespace tavix
