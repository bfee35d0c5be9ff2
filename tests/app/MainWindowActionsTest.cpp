/*
 * Checks the main window's guards, the checks an action runs before it opens anything. Each test
 * writes the terminal's properties file, seeds point of sale 1 with a situation and a box-office
 * flag, triggers one action on a fresh window and compares the messages shown. The platform
 * overrides set in SetUp report "Termica68" as the only installed printer. They also record every
 * address or program the window would open in m_opened, so nothing really starts. The last test
 * reads the question the window asks instead of the messages.
 */
#include "app/Tavo.PDV.Principal.View.h"
#include "config/Tavo.PDV.Config.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.ProgramFolder.h"
#include "reports/Tavo.PDV.Relatorio.View.h"
#include "support/LocalDatabaseFixture.h"
#include "support/InternetSwitch.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "ui/Tavo.Platform.h"

#include <QAction>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>

using namespace tavo;

namespace {

// The main window's guards: each case sets up the terminal, triggers one
// action and compares the messages the operator sees.
class MainWindowActions : public test::LocalDatabaseFixture {
protected:
    // Override order is: the installed printer list, the address opener, then the program starter.
    // Each opener records its argument and reports success.
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica68")}; },
                                 [this](const QString& address) {
                                     m_opened << address;
                                     return true;
                                 },
                                 [this](const QString& path, const QStringList&) {
                                     m_opened << path;
                                     return true;
                                 }});
    }
    void TearDown() override
    {
        TPlatform::ResetOverrides();
        LocalDatabaseFixture::TearDown();
    }

    // Writes the properties and seeds point of sale 1 with a fixed key, the box-office flag and
    // the situation. ASSERT_TRUE here returns only from configure, not from the calling test, so a
    // failed open still lets the test run on.
    void configure(const QByteArray& properties, const QString& situacao = QStringLiteral("Ativo"),
                   bool bilheteria = false)
    {
        QFile file(ProgramFolder::file(QStringLiteral("TavoPDV.properties")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(properties);
        test::SeedPontoVenda(1, QStringLiteral("0123456789abcdef0123456789abcdef"), bilheteria, situacao);
    }

    void setInternet(bool reachable) { m_internet.set(reachable); }

    // A new window and a new message capture for every call, so no state or message carries over
    // from one trigger to the next. The texts returned are those shown while this window lived.
    QStringList trigger(const char* action)
    {
        test::ScopedScriptedMessages messages;
        TPDVPrincipalView window;
        window.Action(QString::fromLatin1(action))->trigger();
        return messages->texts();
    }

    QStringList m_opened;
    test::InternetSwitch m_internet;
};

// The table fixes the order of the guards and their case rules. An empty printer is reported
// before an unknown one, and both are reported before an inactive terminal. "termica68" passes the
// printer check against the installed "Termica68" and then fails as inactive. This shows the
// printer match ignores case, while the situation "ativo" and an empty situation both count as
// inactive. Reports and configuration report inactivity with an empty printer. On an active
// terminal, Promoters still refuses a point of sale not set up for promoters.
TEST_F(MainWindowActions, PrinterAndActiveGuardsComeInOrder)
{
    const struct {
        const char* action;
        const char* printer;
        const char* situacao;
        const char* message;
    } cases[] = {
        {"ActVendaIngressos", "", "Ativo", "ATENÇÃO! A impressora não foi configurada. Impossível fazer vendas!"},
        {"ActVendaIngressos", "Outra", "Ativo",
         "ATENÇÃO! A impressora informada nas configurações não existe. Impossível fazer vendas!"},
        {"ActVendaIngressos", "termica68", "ativo",
         "ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível fazer vendas!"},
        {"ActVendaCamarotes", "", "Ativo", "ATENÇÃO! A impressora não foi configurada. Impossível vender camarotes!"},
        {"ActReImpressao", "Outra", "Ativo",
         "ATENÇÃO! A impressora informada nas configurações não existe. Impossível fazer reimpressões!"},
        {"ActCaixa", "", "Ativo", "ATENÇÃO! A impressora não foi configurada. Impossível fazer fluxo de caixa!"},
        {"ActCaixa", "Termica68", "", "ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível fazer fluxo de caixa!"},
        {"ActRelatorio", "", "Inativo", "ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível tirar relatórios!"},
        {"ActPromoters", "", "Inativo",
         "ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível gerenciar promoters!"},
        {"ActPromoters", "", "Ativo", "ATENÇÃO! O seu ponto de venda não está configurado para gerenciar promoters!"},
        {"ActConfiguracao", "", "Inativo",
         "ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível realizar configurações!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Each case gets its own program folder, so one case's properties file never reaches the
        // next.
        test::TempProgramFolder folder;
        configure(QByteArray("PDV.Printer=") + c.printer + "\n", QString::fromUtf8(c.situacao));
        EXPECT_EQ(trigger(c.action), QStringList{QString::fromUtf8(c.message)});
    }
}

TEST_F(MainWindowActions, TurnstileModeSkipsThePrinterAndReportsAnUnreachableController)
{
    // Listening and then closing yields a local port known to be free, so connecting to the
    // turnstile controller there fails at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 closed = probe.serverPort();
    probe.close();
    configure(QStringLiteral("PDV.Printer=\nPDV.CatracaAtiva=Sim\nPDV.CatracaHost=127.0.0.1\nPDV.CatracaPorta=%1\n")
                  .arg(closed)
                  .toUtf8());
    const QString expected = QStringLiteral("Ocorreu um problema ao tentar conexão com a catraca: Não foi possível "
                                            "estabelecer uma comunicação com a catraca!");
    // With the turnstile on, the empty printer raises no printer message; the controller check
    // fails instead, for both sale and reprint.
    EXPECT_EQ(trigger("ActVendaIngressos"), QStringList{expected}) << "no printer message in turnstile mode";
    EXPECT_EQ(trigger("ActReImpressao"), QStringList{expected});
    EXPECT_EQ(trigger("ActVendaCamarotes"),
              QStringList{QStringLiteral("ATENÇÃO! Seu ponto de venda está configurado para usar controle de catraca. "
                                         "Impossível vender camarotes.")});
}

TEST_F(MainWindowActions, BoxOfficeWithoutServerDatabaseCannotSell)
{
    // A box-office terminal with only the printer configured lacks the local server database
    // setting, which refuses the sale.
    configure("PDV.Printer=Termica68\n", QStringLiteral("Ativo"), true);
    EXPECT_EQ(trigger("ActVendaIngressos"),
              QStringList{QStringLiteral("ATENÇÃO! O seu ponto de venda é do tipo bilheteria, mas a configuração com o "
                                         "banco de dados do servidor local não foi feita. Impossível fazer vendas!")});
}

TEST_F(MainWindowActions, CashScreenSkipsThePrinterWhenCashPrintsOnInkjet)
{
    // With cash printing set to inkjet, an empty printer no longer blocks the cash screen.
    configure("PDV.Printer=\nPDV.CaixaImpressaoJatoTinta=Sim\n");
    EXPECT_TRUE(trigger("ActCaixa").isEmpty());
}

TEST_F(MainWindowActions, CashActionOpensTheCashScreenOnce)
{
    configure("PDV.Printer=Termica68\n");
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActCaixa"))->trigger();
    TPDVCaixaView* screen = window.FindMDIChild<TPDVCaixaView>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Fluxo de Caixa"));
    // The second trigger must bring the same screen back, not open another window or show a
    // message.
    window.Action(QStringLiteral("ActCaixa"))->trigger();
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.FindMDIChild<TPDVCaixaView>(), screen);
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(MainWindowActions, TicketSaleOpensOneMaximizedSaleScreen)
{
    // The lowercase printer name is accepted against the installed "Termica68".
    configure("PDV.Printer=termica68\n");
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActVendaIngressos"))->trigger();
    window.Action(QStringLiteral("ActVendaIngressos"))->trigger();
    EXPECT_TRUE(messages->texts().isEmpty());
    ASSERT_EQ(window.MdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = window.MdiArea()->subWindowList().front();
    EXPECT_STREQ(sub->widget()->metaObject()->className(), "tavo::TPDVVendaView");
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Venda de Ingressos"));
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(window.IsScreenOpen("tavo::TPDVVendaView"));
}

TEST_F(MainWindowActions, ReportsOnTheReceiptPrinterNeedItInstalled)
{
    // With reports on the receipt printer, a printer that is not installed refuses the reports.
    configure("PDV.Printer=Outra\nPDV.RelatoriosImpressaoTermica=Sim\n");
    EXPECT_EQ(trigger("ActRelatorio"),
              QStringList{QStringLiteral("ATENÇÃO! O sistema está configurado para fazer a impressão dos relatórios em "
                                         "impressora térmica. Em virtude disso a impressora deve estar instalada na "
                                         "máquina e configurada no sistema.")});
}

TEST_F(MainWindowActions, ReportsOpenOneMaximizedReportsScreen)
{
    configure("PDV.Printer=termica68\nPDV.RelatoriosImpressaoTermica=Sim\n");
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActRelatorio"))->trigger();
    window.Action(QStringLiteral("ActRelatorio"))->trigger();
    EXPECT_TRUE(messages->texts().isEmpty());
    ASSERT_EQ(window.MdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = window.MdiArea()->subWindowList().front();
    EXPECT_NE(qobject_cast<TPDVRelatorioView*>(sub->widget()), nullptr);
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Relatórios"));
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(window.FindMDIChild<TPDVRelatorioView>(), sub->widget());
}

TEST_F(MainWindowActions, AddressesNeedInternetAndAConfiguredAddress)
{
    // Internet is checked before the address: offline gives the connection message even though the
    // website is empty. Online, the empty website gets its own message, while the configured
    // contact link is opened without any message.
    configure("PDV.WebSite=\nPDV.LinkContato=https://tavo.example/contato\n");
    setInternet(false);
    EXPECT_EQ(trigger("ActWebSite"),
              QStringList{QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!")});
    setInternet(true);
    EXPECT_EQ(trigger("ActWebSite"), QStringList{QStringLiteral("Nenhuma informação de WebSite foi configurada!")});
    EXPECT_TRUE(trigger("ActFaleConosco").isEmpty());
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("https://tavo.example/contato")});
}

TEST_F(MainWindowActions, RemoteSupportStartsTheProgramItsSettingNames)
{
    // PDV.AcessoRemoto: absent means the Linux default, a relative path lives
    // in the program's folder, an absolute one is taken as it stands.
    QTemporaryDir elsewhere;
    const QString absolute = elsewhere.filePath(QStringLiteral("anydesk"));
    const struct {
        QByteArray setting;
        QString path;
    } cases[] = {
        {"", QStringLiteral("/usr/bin/teamviewer")},
        {"PDV.AcessoRemoto=\n", QStringLiteral("/usr/bin/teamviewer")},
        {"PDV.AcessoRemoto= suporte/teamviewer \n", ProgramFolder::file(QStringLiteral("suporte/teamviewer"))},
        {"PDV.AcessoRemoto=" + absolute.toUtf8() + "\n", absolute},
    };
    configure("");
    // Rewrites the properties and resets the config, so the next trigger reads the new setting.
    const auto settings = [this](const QByteArray& text) {
        programFolder().write(QStringLiteral("TavoPDV.properties"), text);
        TPDVConfig::Reset();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        settings(c.setting);
        m_opened.clear();
        // The missing-program message is checked only when the path is not the default or the
        // default does not exist on the machine running the test. This way an installed default
        // does not fail the case.
        if (c.path != QStringLiteral("/usr/bin/teamviewer") || !QFileInfo::exists(c.path)) {
            EXPECT_EQ(trigger("ActAcessoRemoto"),
                      QStringList{QStringLiteral("O aplicativo ") + c.path + QStringLiteral(" não foi localizado!")});
            EXPECT_TRUE(m_opened.isEmpty());
        }
        // Files are never created under /usr, so the default-path cases stop here.
        if (c.path.startsWith(QStringLiteral("/usr/")))
            continue;
        // Creates the "suporte" folder for the relative case. An empty file is enough, since
        // starting goes to the override and the file is never run.
        QDir().mkpath(QFileInfo(c.path).path());
        QFile program(c.path);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        EXPECT_TRUE(trigger("ActAcessoRemoto").isEmpty());
        EXPECT_EQ(m_opened, QStringList{c.path});
    }
    // The Windows tool in the program's folder is not what Linux starts.
    programFolder().write(QStringLiteral("TeamViewerQS_pt.exe"), "MZ");
    settings("PDV.AcessoRemoto=nada/aqui\n");
    m_opened.clear();
    EXPECT_EQ(trigger("ActAcessoRemoto").size(), 1);
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(MainWindowActions, RemoteSupportThatCannotStartIsReported)
{
    configure("PDV.AcessoRemoto=suporte\n");
    programFolder().write(QStringLiteral("suporte"), "#!/bin/sh\n");
    // Replaces the program starter with one that always fails, so the existing file reaches the
    // "cannot start" message.
    TPlatform::SetOverrides({[] { return QStringList{QStringLiteral("Termica68")}; }, {},
                             [](const QString&, const QStringList&) { return false; }});
    EXPECT_EQ(trigger("ActAcessoRemoto"),
              QStringList{QStringLiteral("Não foi possível iniciar o aplicativo ") +
                          ProgramFolder::file(QStringLiteral("suporte")) +
                          QStringLiteral(". Verifique se ele pode ser executado por este usuário.")});
}

TEST_F(MainWindowActions, SynchronizingAnsweredNoDoesNothing)
{
    configure("");
    test::ScopedScriptedMessages messages;
    // The queued No answers the confirmation. The test checks that the question defaults to No and
    // that nothing else is shown.
    messages->answerNo();
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActSincronizarDados"))->trigger();
    ASSERT_EQ(messages->questions().size(), 1u);
    EXPECT_EQ(messages->questions()[0].Text, QStringLiteral("ATENÇÃO! Tem certeza que deseja sincronizar os dados?"));
    EXPECT_EQ(messages->questions()[0].DefaultButton, TAnswer::No);
    EXPECT_TRUE(messages->texts().isEmpty());
}

} // namespace
