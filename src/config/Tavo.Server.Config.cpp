/*
 * Reads TavoServer.properties from the program folder into a process-wide object on the first
 * Instance() call, under a mutex. Reset drops the object so the next call reads the file again.
 */
#include "config/Tavo.Server.Config.h"

#include "framework/Tavo.PropertiesFile.h"
#include "framework/Tavo.ProgramFolder.h"

#include <memory>
#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
std::unique_ptr<TServerConfig> g_instance;
} // namespace

const TServerConfig& TServerConfig::Instance()
{
    std::lock_guard lock(g_mutex);
    // The file is read while the lock is held, so two first callers never read it twice. If the
    // read raises, g_instance stays empty and the next call tries again.
    if (!g_instance)
        g_instance = std::make_unique<TServerConfig>(Read(ProgramFolder::file(QLatin1String(FileName))));
    return *g_instance;
}

void TServerConfig::Reset()
{
    std::lock_guard lock(g_mutex);
    // A reference returned by an earlier Instance() no longer refers to a live object after this.
    g_instance.reset();
}

TServerConfig TServerConfig::Read(const QString& path)
{
    const TPropertiesFile file = TPropertiesFile::Load(path);
    TServerConfig config;
    config.m_database = file.Value(QStringLiteral("Server.Database"));
    config.m_statusBar = file.Value(QStringLiteral("Server.StatusBar"));
    config.m_webSite = file.Value(QStringLiteral("Server.WebSite"));
    config.m_linkContato = file.Value(QStringLiteral("Server.LinkContato"));
    config.m_appName = file.Value(QStringLiteral("Server.AppName"));
    config.m_appLogo = file.Value(QStringLiteral("Server.AppLogo"));
    return config;
}

} // namespace tavo
