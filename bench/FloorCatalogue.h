#pragma once

#include <QString>
#include <string>

namespace bench {

// The floor of a catalogue download and merge: libcurl, QJsonDocument and the
// SQLCipher C API, no layer of the project in between. Same result as the
// project's merge for the generated catalogues: every published row stored,
// unchanged rows left alone, changed rows rewritten, copies no longer listed
// deleted, rows no longer published marked excluded, in one transaction.
void FloorCatalogueMerge(const QString& databasePath, const std::string& url);

} // namespace bench
