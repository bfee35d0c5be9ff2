/*
 * Tests how TWebConfig and TServerConfig read their properties files from a temporary program
 * folder. TWebConfig::Instance parses Web.Host, Web.Port and Web.AppPath, and throws EConvertError
 * naming Web.Port when the port is not a 16-bit number. TWebConfig::Reset is called before each
 * rewrite of the file so that the next call reads the new text. TWebConfig::Problem describes a
 * host or port that addresses no service, and TWebSettings::FromConfig throws
 * ETavoWebConfigException with that same text. Missing files give empty fields and are not
 * created.
 */
#include "config/Tavo.Server.Config.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Helpful.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(TWebConfigTest, ReadsHostPortAndPathAndNeverWritesTheFile)
{
    test::TempProgramFolder folder;
    // A key outside the Web group must not disturb the Web values, and the final read shows the
    // file's bytes are unchanged.
    const QByteArray text = "Web.Host=api.tavo.example\nWeb.Port=8080\nWeb.AppPath=/tavo\nPDV.Printer=ignorada\n";
    folder.write(QStringLiteral("TavoWeb.properties"), text);

    const auto& web = TWebConfig::Instance();
    EXPECT_EQ(web.Host(), QStringLiteral("api.tavo.example"));
    EXPECT_EQ(web.Port(), 8080);
    EXPECT_EQ(web.AppPath(), QStringLiteral("/tavo"));
    EXPECT_EQ(folder.read(QStringLiteral("TavoWeb.properties")), text);
}

TEST(TWebConfigTest, MissingFilesLeaveEmptyFieldsAndCreateNothing)
{
    test::TempProgramFolder folder;
    // With no files, Host is empty and Port is 0, and reading creates neither file.
    EXPECT_EQ(TWebConfig::Instance().Host(), QString());
    EXPECT_EQ(TWebConfig::Instance().Port(), 0);
    EXPECT_EQ(TServerConfig::Instance().Database(), QString());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("TavoWeb.properties"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("TavoServer.properties"))));
}

TEST(TWebConfigTest, PortThatIsNotA16BitNumberFailsNamingTheKey)
{
    test::TempProgramFolder folder;
    // 'http' is not a number, 65536 is one past the 16-bit maximum of 65535, and -1 is below zero,
    // so each must be rejected.
    for (const QByteArray& value : {QByteArray("http"), QByteArray("65536"), QByteArray("-1")}) {
        // Without Reset, Instance would keep the values read for the previous case.
        TWebConfig::Reset();
        folder.write(QStringLiteral("TavoWeb.properties"), "Web.Port=" + value + "\n");
        try {
            TWebConfig::Instance();
            ADD_FAILURE() << "no exception for " << value.constData();
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Web.Port")));
        }
    }
}

TEST(TWebConfigTest, SettingsThatAddressNoServiceNameTheKeyToCorrect)
{
    test::TempProgramFolder folder;
    const QString file = folder.file(QStringLiteral("TavoWeb.properties"));
    // Each case pairs a file text with the exact Problem sentence expected, where an empty problem
    // means the settings are usable. A host made only of spaces counts as empty, and 'oito' and
    // 70000 are both reported as not a valid integer.
    const struct {
        QByteArray text;
        QString problem;
    } cases[] = {
        {"Web.Host=\nWeb.Port=8080\n",
         QStringLiteral("A configuração Web.Host do arquivo %1 está vazia: informe o endereço do servidor web.").arg(file)},
        {"Web.Host=   \nWeb.Port=8080\n",
         QStringLiteral("A configuração Web.Host do arquivo %1 está vazia: informe o endereço do servidor web.").arg(file)},
        {"Web.Host=api.tavo.example\nWeb.Port=oito\n",
         QStringLiteral("O valor 'oito' da configuração Web.Port no arquivo %1 não é um número inteiro válido.").arg(file)},
        {"Web.Host=api.tavo.example\nWeb.Port=70000\n",
         QStringLiteral("O valor '70000' da configuração Web.Port no arquivo %1 não é um número inteiro válido.").arg(file)},
        {"Web.Host=api.tavo.example\nWeb.Port=8080\n", QString()},
        {"Web.Host=https://api.tavo.example\n", QString()}, // no port: the scheme's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TWebConfig::Reset();
        folder.write(QStringLiteral("TavoWeb.properties"), c.text);
        // Problem is checked without making any request, and it is compared to the whole sentence,
        // file path included.
        EXPECT_EQ(TWebConfig::Problem(), c.problem);
        if (c.problem.isEmpty()) {
            EXPECT_NO_THROW(TWebSettings::FromConfig());
            continue;
        }
        // Every request of the program fails with it instead of reading as "offline".
        try {
            TWebSettings::FromConfig();
            ADD_FAILURE() << "settings without a service were used";
        } catch (const ETavoWebConfigException& e) {
            // The exception carries exactly the Problem text, so the operator is told which key to
            // correct.
            EXPECT_EQ(e.message(), c.problem);
        }
    }
}

TEST(TServerConfigTest, ReadsTheDatabasePath)
{
    test::TempProgramFolder folder;
    folder.write(QStringLiteral("TavoServer.properties"),
                 "Server.Database=/srv/firebird/ARENA.FDB\nServer.AppName=Arena\n");
    // Server.Database comes back exactly as written, full path included.
    EXPECT_EQ(TServerConfig::Instance().Database(), QStringLiteral("/srv/firebird/ARENA.FDB"));
    EXPECT_EQ(TServerConfig::Instance().AppName(), QStringLiteral("Arena"));
}

} // namespace
} // namespace tavo
