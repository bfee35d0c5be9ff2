/*
 * Reads TavoWeb.properties from the program folder into a process-wide object on the first
 * Instance() call, under a mutex. Reset drops it, and Problem turns a read failure or an empty
 * host into a message.
 */
#include "config/Tavo.Web.Config.h"

#include "framework/Tavo.PropertiesFile.h"
#include "framework/Tavo.ProgramFolder.h"

#include <memory>
#include <mutex>

namespace tavo {
namespace {
std::mutex g_mutex;
std::unique_ptr<TWebConfig> g_instance;
} // namespace

const TWebConfig& TWebConfig::Instance()
{
    std::lock_guard lock(g_mutex);
    if (!g_instance)
        g_instance = std::make_unique<TWebConfig>(Read(ProgramFolder::file(QLatin1String(FileName))));
    return *g_instance;
}

void TWebConfig::Reset()
{
    std::lock_guard lock(g_mutex);
    g_instance.reset();
}

QString TWebConfig::Problem()
{
    // Goes through Instance(), so this call may be the one that first reads the file. Any
    // std::exception it raises, such as a bad port, becomes the answer.
    try {
        if (Instance().Host().trimmed().isEmpty())
            return QStringLiteral("A configuração Web.Host do arquivo %1 está vazia: informe o endereço do servidor web.")
                .arg(ProgramFolder::file(QLatin1String(FileName)));
        return QString();
    } catch (const std::exception& e) {
        return messageOf(e);
    }
}

TWebConfig TWebConfig::Read(const QString& path)
{
    const TPropertiesFile file = TPropertiesFile::Load(path);
    TWebConfig config;
    config.m_host = file.Value(QStringLiteral("Web.Host"));
    // The bounds 0 to 65535 given to IntValue are those of quint16, so the cast keeps the value
    // unchanged.
    config.m_port = static_cast<quint16>(file.IntValue(QStringLiteral("Web.Port"), path, 0, 65535));
    config.m_appPath = file.Value(QStringLiteral("Web.AppPath"));
    return config;
}

} // namespace tavo
