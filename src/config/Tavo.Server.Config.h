#pragma once

#include <QString>

namespace tavo {

// The venue's local server database of box-office terminals,
// "TavoServer.properties" (prefix "Server"), read once per run. A missing file
// leaves every field empty.
class TServerConfig {
public:
    static constexpr const char* FileName = "TavoServer.properties";

    static const TServerConfig& Instance();
    // Forgets the object so that the next Instance() reads the file again.
    static void Reset();
    static TServerConfig Read(const QString& path);

    // Path of the local server database file; empty means not configured.
    const QString& Database() const { return m_database; }
    // Declared and kept in the file; the terminal does not use them.
    const QString& StatusBar() const { return m_statusBar; }
    const QString& WebSite() const { return m_webSite; }
    const QString& LinkContato() const { return m_linkContato; }
    const QString& AppName() const { return m_appName; }
    const QString& AppLogo() const { return m_appLogo; }

private:
    QString m_database;
    QString m_statusBar;
    QString m_webSite;
    QString m_linkContato;
    QString m_appName;
    QString m_appLogo;
};

} // namespace tavo
