#pragma once

// Reading back what a test left in the local database and the log.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tavo::test {

// The first column of the first row, as an integer (a COUNT).
int Count(const QString& sql, const QVariantList& values = {});
// The first column of every row, as texts.
QStringList Column(const QString& sql, const QVariantList& values = {});
// Messages of the error lines of the log in `folder`.
QStringList LoggedErrors(const QString& folder);

} // namespace tavo::test
