#pragma once

#include <QStringList>

namespace tavo {

// At start: the program's files and folders in its folder (the local
// database and its journals, the properties files, the logs with their
// folder and rotated copies, the folder "Temp" with what is in it, the
// printed logo) that an earlier version or a copy left open to other
// accounts are tightened to the program's user only (framework/
// Tavo.PrivateFiles.h). Each change is logged; answers the changed paths with
// their earlier modes. Never raises.
QStringList ProtectProgramFolder();

} // namespace tavo
