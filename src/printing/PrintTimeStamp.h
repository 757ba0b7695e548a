#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace tavix {

// The line at the foot of every printed page: short time, ", ", short date,
// as the locale writes them.
QString printTimeStamp(const QDateTime &when, const QLocale &locale = QLocale());

// The stamp of the present moment, read from the print clock.
QString printTimeStampNow();

// Replaces the clock the print commands read (the system clock by default);
// an empty function restores it.
void setPrintClock(std::function<QDateTime()> clock);

} // namespace tavix
