#include "framework/Tavo.Storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace tavo {

namespace {
const QString kDiskFullStart = QStringLiteral("O disco onde fica o banco de dados \"");
}

QString DiskFullText(const QString& file, const QString& detail)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    return kDiskFullStart + QStringLiteral("%1\" (pasta \"%2\") está cheio: a última operação não foi gravada e nada do "
                                           "que já estava gravado foi perdido. Libere espaço nesse disco e repita a "
                                           "operação. Detalhe: %3")
                                .arg(QDir::toNativeSeparators(file), folder, detail);
}

bool IsDiskFullText(const QString& message) { return message.contains(kDiskFullStart); }

QString UnwritableLocation(const QString& file)
{
    // access() answers for this process, also on a read-only file system,
    // where the permission bits still say "writable" (and for the
    // administrator, whom permission bits do not stop).
    const QString folder = QFileInfo(file).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QDir::toNativeSeparators(folder);
    if (QFileInfo::exists(file) && ::access(QFile::encodeName(file).constData(), W_OK) != 0)
        return QDir::toNativeSeparators(file);
    return {};
}

} // namespace tavo
