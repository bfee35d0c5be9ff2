#pragma once

#include <QString>

namespace tavo {

// The program's folder: properties files, the local database, the logs,
// downloaded installers and printed logo files all live here.
//
// Where it is (docs/installing.md, "The program's folder"):
// 1. the folder given to set() (tests, tools);
// 2. the folder named by the environment variable TAVO_PDV_HOME;
// 3. for a program installed from a package (its executable under /usr), a
//    folder of the user who runs it: $XDG_DATA_HOME/tavo-pdv, by default
//    ~/.local/share/tavo-pdv, never beside the executable;
// 4. otherwise the executable's folder (a build, or a copied folder).
// A folder chosen by 2 or 3 is created on first use, open to its owner only.
class ProgramFolder {
public:
    // Absolute path, without a trailing separator.
    static QString path();
    // Absolute path of `name` inside the program's folder.
    static QString file(const QString& name);
    // Points the program's folder at `folder` (an empty text returns to the
    // folder the rule chooses).
    static void set(const QString& folder);

    // What the rule looks at.
    struct Situation {
        QString executableFolder;
        QString override;    // TAVO_PDV_HOME
        QString xdgDataHome; // XDG_DATA_HOME
        QString home;        // the user's home folder
    };
    // The folder the rule chooses in `situation` (rules 2 to 4), absolute and
    // clean; `created` tells whether it is one to create when missing.
    static QString choose(const Situation& situation, bool* created = nullptr);
    // An executable in this folder was installed from a package.
    static bool isInstalled(const QString& executableFolder);
};

} // namespace tavo
