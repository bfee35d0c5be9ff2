// A newcomer's first day, end to end, with the shipped program: it starts in
// an empty folder against the central-service simulator, is bound with the
// point of sale's access key, the supervisor picks the ticket with its QR
// code in "Configurações", the cashier opens the cash register and sells two
// tickets that print on a CUPS-PDF queue. Everything is done through the
// program's windows by object name (its test driver); what the operator, the
// service and the door would see is checked afterwards: the rows in the
// encrypted database, the uploads at the simulator and every printed copy.
#include "DrivenTerminal.h"

using namespace tavo;
using namespace tavo::test::e2e;
using ::testing::HasSubstr;

namespace {

class NewcomerSale : public DrivenTerminal {};

} // namespace

TEST_F(NewcomerSale, BindsOpensTheCashRegisterSellsTwoTicketsAndPrintsThemWithTheirCodes)
{
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);
    ASSERT_NO_FATAL_FAILURE(Start(queue.name()));
    ASSERT_NO_FATAL_FAILURE(Bind());
    ASSERT_NO_FATAL_FAILURE(ChooseQrTicket());
    ASSERT_NO_FATAL_FAILURE(OpenCash());
    EXPECT_TRUE(queue.pdfs().isEmpty()) << "nothing is printed at an opening";
    ASSERT_NO_FATAL_FAILURE(SellTickets(2));
    ASSERT_NO_FATAL_FAILURE(Quit());

    // The program is gone: its encrypted database is read with the terminal's own key.
    EXPECT_EQ(Column(QStringLiteral("SELECT POV_ID || '/' || POV_APIKEY FROM PONTO_VENDA")),
              QStringList{QStringLiteral("11/") + Key});
    const auto stored = TPDVImpressaoDAO().FindTemplate(ImpressaoIngressoTemplate);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(layoutFromJson(*stored) == BuildRBImpressaoQrCode(ImpressaoWebAddress()));

    // Two sale rows, printed and sent; one cash credit each beside the opening float.
    const auto vendas = TPDVDatabase::Connection().rows(
        QStringLiteral("SELECT VEN_ID, VEN_POV_ID, VEN_EVE_ID, VEN_ING_ID, VEN_EAN, VEN_VALOR, VEN_TIPO, VEN_DTHR, "
                       "VEN_IMPRESSA, VEN_ONLINE FROM VENDA ORDER BY VEN_ID"),
        {});
    ASSERT_EQ(vendas.size(), 2u);
    QStringList eans;
    for (const auto& venda : vendas) {
        SCOPED_TRACE(venda.value(QStringLiteral("VEN_ID")).toLongLong());
        EXPECT_EQ(venda.value(QStringLiteral("VEN_POV_ID")).toLongLong(), 11);
        EXPECT_EQ(venda.value(QStringLiteral("VEN_EVE_ID")).toLongLong(), EventoId);
        EXPECT_EQ(venda.value(QStringLiteral("VEN_ING_ID")).toLongLong(), IngressoId);
        EXPECT_EQ(Currency::fromVariant(venda.value(QStringLiteral("VEN_VALOR"))), Currency::fromCents(12050));
        EXPECT_EQ(venda.value(QStringLiteral("VEN_TIPO")).toString(), QStringLiteral("Normal"));
        EXPECT_EQ(venda.value(QStringLiteral("VEN_IMPRESSA")).toString(), QStringLiteral("S"));
        EXPECT_EQ(venda.value(QStringLiteral("VEN_ONLINE")).toString(), QStringLiteral("S"));
        const QString ean = venda.value(QStringLiteral("VEN_EAN")).toString();
        EXPECT_TRUE(ean.startsWith(QStringLiteral("11%1%2%3").arg(IngressoId).arg(EventoId).arg(
            venda.value(QStringLiteral("VEN_ID")).toLongLong())))
            << ean.toStdString();
        eans << ean;
    }
    const QDate sold = QDateTime::fromString(vendas[0].value(QStringLiteral("VEN_DTHR")).toString().left(19),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           .date();
    ASSERT_TRUE(sold.isValid()) << vendas[0].value(QStringLiteral("VEN_DTHR")).toString().toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT CAX_TIPO || '/' || CAX_VALOR || '/' || CAX_HISTORICO || '/' || CAX_ONLINE "
                                    "|| '/' || (CAX_CAC_ID = (SELECT CAC_ID FROM CAIXA_CONTROLE)) FROM CAIXA "
                                    "ORDER BY CAX_ID")),
              (QStringList{QStringLiteral("1/50/ABERTURA CAIXA: MARIA/S/1"),
                           QStringLiteral("1/120.5/PISTA - 1º LOTE (NORMAL)/S/1"),
                           QStringLiteral("1/120.5/PISTA - 1º LOTE (NORMAL)/S/1")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT CAC_EVE_ID || '/' || CAC_USUARIO || '/' || "
                                    "IFNULL(CAC_DTHR_FECHAMENTO, 'aberto') FROM CAIXA_CONTROLE")),
              QStringList{QStringLiteral("101/MARIA/aberto")});

    // The service holds both sales with their codes, and the three cash rows.
    const QJsonArray enviadas = m_sim.Vendas();
    ASSERT_EQ(enviadas.size(), 2) << QJsonDocument(enviadas).toJson().toStdString();
    QStringList eansEnviados;
    for (const QJsonValue& venda : enviadas) {
        eansEnviados << venda[QStringLiteral("ean")].toString();
        EXPECT_EQ(venda[QStringLiteral("valor")].toDouble(), 120.5);
        EXPECT_EQ(venda[QStringLiteral("tipo")].toString(), QStringLiteral("Normal"));
        EXPECT_EQ(venda[QStringLiteral("pontoVendaId")].toInteger(), 11);
    }
    eansEnviados.sort();
    QStringList eansGuardados = eans;
    eansGuardados.sort();
    EXPECT_EQ(eansEnviados, eansGuardados);
    EXPECT_EQ(m_sim.Caixas().size(), 3);

    // One PDF per copy (the lot has one), highest sale first, then the receipt.
    const QStringList pdfs = queue.waitForPdfs(3);
    ASSERT_EQ(pdfs.size(), 3) << queue.folder().toStdString();
    const QStringList printedEans{eans[1], eans[0]};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(pdfs[i].toStdString());
        EXPECT_THAT(QFileInfo(pdfs[i]).fileName().toStdString(), HasSubstr("Ingresso"));
        // Long lines wrap in the 44 mm ticket body: read with the breaks as blanks.
        const std::string text =
            test::PdfProbe::ofFile(pdfs[i]).text.simplified().toStdString();
        EXPECT_THAT(text, HasSubstr(Evento.toStdString()));
        EXPECT_THAT(text, HasSubstr("***INGRESSO***"));
        // The copy's own description, then the ticket type's kind.
        EXPECT_THAT(text, HasSubstr("Via do Cliente Pista R$ 120,50"));
        EXPECT_THAT(text, HasSubstr(QDate::currentDate().addDays(30).toString(QStringLiteral("'De : 'dd/MM/yyyy' 18:00:00'")).toStdString()));
        EXPECT_THAT(text, HasSubstr(sold.toString(QStringLiteral("dd/MM/yyyy")).toStdString()));
        const test::QrDecoding decoded = test::DecodePdfCodes(pdfs[i]);
        ASSERT_TRUE(decoded.problem.isEmpty()) << decoded.problem.toStdString();
        EXPECT_EQ(decoded.codes, QStringList{printedEans[i]});
    }
    EXPECT_THAT(QFileInfo(pdfs[2]).fileName().toStdString(), HasSubstr("Comprovante"));
    EXPECT_THAT(test::PdfProbe::ofFile(pdfs[2]).text.toStdString(), testing::ContainsRegex("R\\$ Valor Total: +241,00"));
    EXPECT_EQ(queue.unfinishedJobs(), 0);
}

// The installed package's program: scripts/install-test installs the package
// made from this build, then runs this case with TAVO_INSTALLED_PROGRAM
// (/usr/bin/tavo-pdv) and TAVO_INSTALLED_HOME (the home folder the program runs
// with), and checks after removing the package that the user's data stayed.
// Ordinary runs leave it out: nothing is installed there.
TEST_F(NewcomerSale, DISABLED_InstalledProgramKeepsItsDataInTheUsersFolderAndSells)
{
    const QString program = qEnvironmentVariable("TAVO_INSTALLED_PROGRAM");
    const QString home = qEnvironmentVariable("TAVO_INSTALLED_HOME");
    ASSERT_FALSE(program.isEmpty() || home.isEmpty()) << "run by scripts/install-test";
    test::CupsPdfQueue queue;
    TAVO_REQUIRE_PRINT_QUEUE(queue);

    // The user's folder with the technician's settings; no override, no
    // XDG_DATA_HOME: the default place.
    const QString data = QDir(home).filePath(QStringLiteral(".local/share/tavo-pdv"));
    ASSERT_TRUE(QDir().mkpath(data));
    for (const QString& name : {QStringLiteral("TavoWeb.properties"), QStringLiteral("TavoServer.properties")})
        ASSERT_TRUE(QFile::copy(m_folder->file(name), QDir(data).filePath(name))) << name.toStdString();
    QFile settings(QDir(data).filePath(QStringLiteral("TavoPDV.properties")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("PDV.Printer=%1\n").arg(queue.name()).toUtf8());
    settings.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    ASSERT_NO_FATAL_FAILURE(Run(program, data, environment));

    ASSERT_NO_FATAL_FAILURE(Bind());
    ASSERT_NO_FATAL_FAILURE(OpenCash());
    ASSERT_NO_FATAL_FAILURE(SellTickets(1));
    ASSERT_NO_FATAL_FAILURE(Quit());

    // Database and logs in the user's folder, nothing beside the program.
    EXPECT_TRUE(QFileInfo(QDir(data).filePath(QStringLiteral("TavoPDV.db"))).isFile());
    const QDir programFolder = QFileInfo(program).absoluteDir();
    EXPECT_FALSE(programFolder.exists(QStringLiteral("TavoPDV.db")));
    EXPECT_FALSE(programFolder.exists(QStringLiteral("TavoPDV.properties")));
    test::TempProgramFolder::resetProcessState();
    ProgramFolder::set(data);
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA || '/' || VEN_ONLINE FROM VENDA")),
              QStringList{QStringLiteral("S/S")});
    test::TempProgramFolder::resetProcessState();
    ProgramFolder::set(m_folder->path());
    EXPECT_EQ(m_sim.Vendas().size(), 1);

    // The ticket, then the receipt.
    const QStringList pdfs = queue.waitForPdfs(2);
    ASSERT_EQ(pdfs.size(), 2) << queue.folder().toStdString();
    EXPECT_THAT(test::PdfProbe::ofFile(pdfs[0]).text.simplified().toStdString(), HasSubstr(Evento.toStdString()));
    EXPECT_THAT(QFileInfo(pdfs[1]).fileName().toStdString(), HasSubstr("Comprovante"));
    EXPECT_EQ(queue.unfinishedJobs(), 0);
}
