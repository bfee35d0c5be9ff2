#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QString>

namespace tavo {

// The service's address cannot be used: the message names the key and the file.
TAVO_DECLARE_EXCEPTION(ETavoWebConfigException, Exception);

// The address of the central REST service, "TavoWeb.properties" (prefix
// "Web"), read once per run. A missing file leaves every field empty (0).
class TWebConfig {
public:
    static constexpr const char* FileName = "TavoWeb.properties";

    // The process-wide object, created on the first call. Raises EConvertError
    // when Web.Port is not a number from 0 to 65535.
    static const TWebConfig& Instance();
    // Forgets the object so that the next Instance() reads the file again.
    static void Reset();
    static TWebConfig Read(const QString& path);

    // Empty while the settings can address the service; otherwise why not,
    // naming the key and the file: a Web.Port that is no port, an empty
    // Web.Host, a file that cannot be read. Never raises.
    static QString Problem();

    const QString& Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    // Placed before every resource path: AppPath() + "/rest/status".
    const QString& AppPath() const { return m_appPath; }

private:
    QString m_host;
    quint16 m_port = 0;
    QString m_appPath;
};

} // namespace tavo
