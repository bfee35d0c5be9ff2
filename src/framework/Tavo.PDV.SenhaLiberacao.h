#pragma once

#include <QDate>
#include <QString>

namespace tavo {

// The release code of the day: the supervisor's password that unlocks the
// configuration, the reprints and the report maintenance. It is a decimal
// number of eight digits without a leading zero, the same on every terminal
// on one local date, and it changes at local midnight. It is a keyed digest
// of the date (HMAC-SHA256 with a key built into the program), so it cannot
// be worked out from the date alone; supervisors learn it from the command
// `tavo-release-code` or from the central-service simulator's start-up line.

// The code of `date`.
QString ReleaseCode(const QDate& date);

// The code of today on the program's clock.
QString TodaysReleaseCode();

} // namespace tavo
