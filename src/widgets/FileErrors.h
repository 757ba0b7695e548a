#pragma once

#include <QString>

namespace tavix {

// Tells the user that a file could not be saved, and why.
void reportSaveError(const QString &path, const QString &error);
// Tells the user that a file could not be read and will not be overwritten.
void reportReadError(const QString &path, const QString &error);

} // namespace tavix
