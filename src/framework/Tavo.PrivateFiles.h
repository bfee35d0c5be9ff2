#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace tavo {

// The terminal's data (the local database with buyers' names, CPF, phones and
// e-mails, the settings with the venue database's password and the access
// key, the logs) is protected at rest by file modes: every file and folder
// the program creates or rewrites belongs to its own user only, 0600 for
// files and 0700 for folders (an installer it downloads keeps its owner's
// execute bit). The key of the database file does not protect it: it is the
// same in every installation.
namespace privatefiles {

inline constexpr QFileDevice::Permissions FileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;
inline constexpr QFileDevice::Permissions FolderMode =
    FileMode | QFileDevice::ExeOwner | QFileDevice::ExeUser;
inline constexpr QFileDevice::Permissions ProgramMode = FolderMode;

// Files and folders the process creates from now on are its user's only,
// whatever the code that creates them (the process's creation mask 077).
void RestrictNewFiles();

// Makes the folder `path` with its missing parents, each new one 0700 from
// the start (an existing folder is left as it is: the start tightens the
// program's folders and logs it). False when it cannot be made.
bool MakeFolder(const QString& path);

// Sets 0600 on a file being written (a QFile or a QSaveFile before its
// commit, so that the file never exists with a wider mode).
bool Restrict(QFileDevice& file);
// Sets 0600 on the file at `path` (0700 for a folder).
bool Restrict(const QString& path);

// Takes the group's and others' access from `path` when it has any (the
// owner's bits stay); a missing path is left alone. Answers the earlier mode
// as an octal text ("0644") when it had to change it, empty otherwise.
QString Tighten(const QString& path);

// Tightens the folder `path` and everything in it (see Tighten); answers
// each changed path with its earlier mode, "path (0644)".
QStringList TightenTree(const QString& path);

} // namespace privatefiles
} // namespace tavo
