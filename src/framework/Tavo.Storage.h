#pragma once

// What the operator reads when the disk or the folder of a local file lets
// the program down: where, and that nothing stored was lost.

#include <QString>

namespace tavo {

// The disk of database `file` is full: where (file and folder), that the
// last operation was not stored and nothing stored before was lost; the
// engine's detail after it.
QString DiskFullText(const QString& file, const QString& detail);
// Whether a failure's message is (or holds) that text.
bool IsDiskFullText(const QString& message);

// The folder of `file`, or `file` itself, when this process may not write it
// (permissions, a read-only file system); empty when both can be written (a
// missing file counts as writable when its folder is). In native form.
QString UnwritableLocation(const QString& file);

} // namespace tavo
