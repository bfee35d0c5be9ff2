#pragma once

#include <QString>

namespace tavo {

// The program's folder: properties files, the local database, the logs,
// downloaded installers and printed logo files all live here. It is the
// executable's folder unless a test or the demo points it elsewhere.
class ProgramFolder {
public:
    // Absolute path, without a trailing separator.
    static QString path();
    // Absolute path of `name` inside the program's folder.
    static QString file(const QString& name);
    // Points the program's folder at `folder` (an empty text returns to the
    // executable's folder).
    static void set(const QString& folder);
};

} // namespace tavo
