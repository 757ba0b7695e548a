#pragma once

#include <QStringView>

namespace tavix {

// The number at the start of a text, as an integer; 0 when there is none.
// Blanks before it and a sign are read, a fraction is cut off, and a value
// beyond an int is held at its limit.
int valueOf(QStringView text);

} // namespace tavix
