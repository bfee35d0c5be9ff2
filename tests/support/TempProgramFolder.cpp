/*
 * A TempProgramFolder resets process-wide singletons and caches, then points ProgramFolder at its
 * own QTemporaryDir. On destruction it resets them again and clears the program folder, so state
 * from one test does not carry into the next. The temporary directory itself is removed when the
 * QTemporaryDir member is destroyed.
 */
#include "support/TempProgramFolder.h"

#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.Server.Config.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.ProgramFolder.h"
#include "framework/Tavo.Termination.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace tavo::test {

TempProgramFolder::TempProgramFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    // The reset runs before set, so nothing cached under the previous folder survives into this
    // one.
    resetProcessState();
    ProgramFolder::set(m_dir.path());
}

TempProgramFolder::~TempProgramFolder()
{
    resetProcessState();
    ProgramFolder::set(QString());
}

void TempProgramFolder::resetProcessState()
{
    TPDVConfig::Reset();
    TWebConfig::Reset();
    TServerConfig::Reset();
    TInternetTest::Reset();
    TPDVPontoVendaBC::ResetInstance();
    TPDVDatabase::Reset();
    Clock::reset();
    TWebLimits::Reset();
    TTavoHttpClient::ResumeTransfers();
    ResetTermination();
    ResetLogger();
}

QString TempProgramFolder::path() const
{
    // Normalised to an absolute path without redundant separators or dot segments.
    return QDir::cleanPath(QDir(m_dir.path()).absolutePath());
}

QString TempProgramFolder::file(const QString& name) const
{
    return QDir(path()).filePath(name);
}

QString TempProgramFolder::write(const QString& name, const QByteArray& text) const
{
    const QString target = file(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    // A short write counts as a failure, just as a failed open does.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        throw std::runtime_error("cannot write " + target.toStdString());
    return target;
}

QByteArray TempProgramFolder::read(const QString& name) const
{
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

} // namespace tavo::test
