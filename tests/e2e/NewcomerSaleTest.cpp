// A newcomer's first day, end to end, with the shipped program: it starts in
// an empty folder against the central-service simulator, is bound with the
// point of sale's access key, the supervisor picks the ticket with its QR
// code in "Configurações", the cashier opens the cash register and sells two
// tickets that print on a CUPS-PDF queue. Everything is done through the
// program's windows by object name (its test driver); what the operator, the
// service and the door would see is checked afterwards: the rows in the
// encrypted database, the uploads at the simulator and every printed copy.
#include "framework/Tavo.Currency.h"
#include "framework/Tavo.ProgramFolder.h"
#include "sales/Tavo.PDV.SenhaLiberacao.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "reportengine/Tavo.Report.Json.h"
#include "store/Tavo.PDV.Database.h"
#include "reportengine/PdfProbe.h"
#include "support/CentralSimFixture.h"
#include "support/CupsPdfQueue.h"
#include "support/DrivenProgram.h"
#include "support/QrDecode.h"
#include "support/TempProgramFolder.h"

#include "CentralSim.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

const QString Key = test::CentralSimFixture::WebKey();
const QString Evento = QStringLiteral("Festival Viola Caipira 2027");
const QString Ingresso = QStringLiteral("Pista - 1º Lote");
constexpr qint64 EventoId = 101;
constexpr qint64 IngressoId = 1001;

// The repository's seed catalogue with its sale windows moved around today,
// so that the test does not age, and the first lot priced R$ 120,50.
QJsonObject Seed()
{
    QFile file(test::CentralSimFixture::SeedFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    const QDate today = QDate::currentDate();
    const auto text = [](QDate date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
    QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    for (int e = 0; e < eventos.size(); ++e) {
        QJsonObject evento = eventos[e].toObject();
        if (evento.value(QStringLiteral("id")).toInteger() != EventoId)
            continue;
        evento[QStringLiteral("dtInicio")] = text(today.addDays(30));
        evento[QStringLiteral("dtFim")] = text(today.addDays(31));
        QJsonArray ingressos = evento.value(QStringLiteral("ingressos")).toArray();
        for (int i = 0; i < ingressos.size(); ++i) {
            QJsonObject ingresso = ingressos[i].toObject();
            ingresso[QStringLiteral("dtInicio")] = text(today.addDays(-1));
            ingresso[QStringLiteral("hrInicio")] = QStringLiteral("00:00:00");
            ingresso[QStringLiteral("dtFim")] = text(today.addDays(30));
            ingresso[QStringLiteral("hrFim")] = QStringLiteral("23:59:00");
            if (ingresso.value(QStringLiteral("id")).toInteger() == IngressoId) {
                ingresso[QStringLiteral("vlrNormal")] = 120.5;
                QJsonArray vias = ingresso.value(QStringLiteral("vias")).toArray();
                for (int v = 0; v < vias.size(); ++v) {
                    QJsonObject via = vias[v].toObject();
                    via[QStringLiteral("valor")] = 120.5;
                    vias[v] = via;
                }
                ingresso[QStringLiteral("vias")] = vias;
            }
            ingressos[i] = ingresso;
        }
        evento[QStringLiteral("ingressos")] = ingressos;
        eventos[e] = evento;
    }
    seed[QStringLiteral("eventos")] = eventos;
    return seed;
}

QStringList Column(const QString& sql)
{
    QStringList out;
    for (const auto& row : TPDVDatabase::Connection().rows(sql, {}))
        out << row.first().toString();
    return out;
}

class NewcomerSale : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<test::TempProgramFolder>();
        m_sim.LoadSeed(Seed());
        m_port = m_sim.Start();
        m_folder->write(QStringLiteral("TavoWeb.properties"),
                        QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\nWeb.AppPath=\n").arg(m_port).toUtf8());
        m_folder->write(QStringLiteral("TavoServer.properties"), "Server.Database=\n");
        // A box-office touch screen; smaller screens get a calculator instead of the keypad.
        m_folder->write(QStringLiteral("screen.json"),
                        R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 800, "dpi": 96}]})");
    }

    void TearDown() override
    {
        m_program.reset();
        m_sim.Stop();
        m_folder.reset();
    }

    // The program copied into the fresh folder (it keeps its settings, database
    // and logs beside itself), started on the offscreen platform.
    void Start(const QString& printer)
    {
        m_folder->write(QStringLiteral("TavoPDV.properties"),
                        QStringLiteral("PDV.Printer=%1\nPDV.ExibirConfiguracoes=Sim\n").arg(printer).toUtf8());
        const QString program = m_folder->file(QStringLiteral("tavo-pdv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVO_PDV_PROGRAM), program));
        ASSERT_NO_FATAL_FAILURE(Run(program, m_folder->path(), QProcessEnvironment::systemEnvironment()));
    }

    // `program` started on the offscreen platform, its output in `folder`.
    void Run(const QString& program, const QString& folder, QProcessEnvironment environment)
    {
        // The developer's own override would move the program's folder away.
        environment.remove(QStringLiteral("TAVO_PDV_HOME"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + m_folder->file(QStringLiteral("screen.json")));
        // The simulator stands in for the internet, as in the demo.
        environment.insert(QStringLiteral("TAVO_INTERNET_TARGET"), QStringLiteral("127.0.0.1:%1").arg(m_port));
        m_program = std::make_unique<test::DrivenProgram>(program, folder, environment);
        ASSERT_TRUE(m_program->connect()) << m_program->problem().toStdString();
    }

    std::string Snapshot() { return m_program->snapshot().toStdString(); }

    // TAVO_KEEP_SCREENSHOTS=<folder> keeps a picture of the window as the operator sees it.
    void Picture(const QString& window, const QString& file)
    {
        const QString keep = qEnvironmentVariable("TAVO_KEEP_SCREENSHOTS");
        if (!keep.isEmpty()) {
            EXPECT_EQ(m_program->grab(window, QDir(keep).absoluteFilePath(file)), QString());
        }
    }

    void Do(const QString& error)
    {
        ASSERT_EQ(error, QString()) << Snapshot();
    }

    void WaitFor(const QString& name)
    {
        ASSERT_TRUE(m_program->waitForVisible(name)) << "waiting for " << name.toStdString() << "\n" << Snapshot();
    }

    // Answers the next message box, which must say `contains`.
    void Answer(const QString& button, const QString& contains)
    {
        const QJsonObject box = m_program->waitForMessageBox();
        ASSERT_FALSE(box.isEmpty()) << "waiting for \"" << contains.toStdString() << "\"\n" << Snapshot();
        const QString text = m_program->answer(button, contains);
        ASSERT_FALSE(text.startsWith(QStringLiteral("error: "))) << text.toStdString() << "\n" << Snapshot();
    }

    // No window but the main window is left, and it takes input.
    void WaitForMainWindow()
    {
        ASSERT_TRUE(m_program->waitUntil([&] {
            const QJsonObject shown = m_program->windows();
            if (!shown.value(QStringLiteral("modal")).toString().isEmpty())
                return false;
            for (const QJsonValue& window : shown.value(QStringLiteral("windows")).toArray())
                if (window[QStringLiteral("name")] != QStringLiteral("TPDVPrincipalView"))
                    return false;
            return true;
        })) << Snapshot();
    }

    std::pair<int, int> CellWith(const QString& view, const QString& text) { return m_program->cellWith(view, text); }

    void TapCellWith(const QString& view, const QString& text)
    {
        WaitFor(view);
        const auto [row, column] = CellWith(view, text);
        ASSERT_GE(row, 0) << "no \"" << text.toStdString() << "\" in " << view.toStdString() << "\n" << Snapshot();
        Do(m_program->tap(view, row, column));
    }

    void Keys(const QString& keypad, const QString& keys)
    {
        for (const QChar key : keys)
            ASSERT_NO_FATAL_FAILURE(Do(m_program->click(
                keypad + (key == u',' ? QStringLiteral("/BtnVirgula") : QStringLiteral("/Btn") + key))));
    }

    // The binding dialog comes up by itself in an empty folder.
    void Bind()
    {
        WaitFor(QStringLiteral("TPDVLiberacaoView/EdtApiKey"));
        Do(m_program->type(QStringLiteral("TPDVLiberacaoView/EdtApiKey"), Key));
        Do(m_program->click(QStringLiteral("TPDVLiberacaoView/BtnLiberar")));
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("OK"), QStringLiteral("O Ponto de Venda foi liberado com sucesso!")));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        ASSERT_TRUE(m_program->waitUntil([&] {
            return m_program->get(QStringLiteral("TPDVPrincipalView"))
                .value(QStringLiteral("title"))
                .toString()
                .contains(QStringLiteral("LOJA CENTRO - VENDA ANTECIPADA"));
        })) << Snapshot();
    }

    // "Configurações" with the release code of the day, then the ticket
    // template editor's ready layout with the QR code.
    void ChooseQrTicket()
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActConfiguracao")));
        WaitFor(QStringLiteral("TPDVSenhaView/EdtSenha"));
        Do(m_program->type(QStringLiteral("TPDVSenhaView/EdtSenha"), TodaysReleaseCode()));
        Do(m_program->click(QStringLiteral("TPDVSenhaView/BtnConfirmar")));
        WaitFor(QStringLiteral("TPDVConfiguracaoView/BtnConfigurarImpressaoIngresso"));
        Do(m_program->click(QStringLiteral("TPDVConfiguracaoView/BtnConfigurarImpressaoIngresso")));
        WaitFor(QStringLiteral("TPDVImpressaoEditorView/CmbModeloPronto"));
        Do(m_program->choose(QStringLiteral("TPDVImpressaoEditorView/CmbModeloPronto"),
                             QStringLiteral("Ingresso com QR Code do código do ingresso")));
        Do(m_program->click(QStringLiteral("TPDVImpressaoEditorView/BtnUsarModelo")));
        WaitFor(QStringLiteral("TPDVImpressaoEditorView/BtnSalvar"));
        Do(m_program->click(QStringLiteral("TPDVImpressaoEditorView/BtnSalvar")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVImpressaoEditorView"))) << Snapshot();
        Do(m_program->click(QStringLiteral("TPDVConfiguracaoView/BtnFechar")));
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // "Caixa": the event, "Abertura", R$ 50,00 by MARIA.
    void OpenCash()
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActCaixa")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(QStringLiteral("TPDVCaixaView/GrdEventos"), Evento));
        Picture(QStringLiteral("TPDVPrincipalView"), QStringLiteral("caixa.png"));
        Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnProximo")));
        WaitFor(QStringLiteral("TPDVCaixaView/BtnAbertura"));
        Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnAbertura")));
        WaitFor(QStringLiteral("TPDVValorView/BtnConfirmar"));
        ASSERT_NO_FATAL_FAILURE(Keys(QStringLiteral("TPDVValorView/Teclado"), QStringLiteral("50")));
        Do(m_program->type(QStringLiteral("TPDVValorView/EdtUsuario"), QStringLiteral("maria")));
        Do(m_program->click(QStringLiteral("TPDVValorView/BtnConfirmar")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVCaixaView"))) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
        EXPECT_EQ(m_program->get(QStringLiteral("TPDVPrincipalView/LblCaixaMsg")).value(QStringLiteral("text")),
                  QStringLiteral("EVENTO(S) COM CAIXA EM ABERTO"));
    }

    // Clicks the button `buttonText` in the row of an item view that shows
    // `rowText` (grid buttons show their text as the cell's text).
    void TapButtonOfRow(const QString& view, const QString& rowText, const QString& buttonText)
    {
        WaitFor(view);
        const auto [row, unused] = CellWith(view, rowText);
        ASSERT_GE(row, 0) << "no \"" << rowText.toStdString() << "\" in " << view.toStdString() << "\n" << Snapshot();
        const QJsonArray cells = m_program->items(view).value(QStringLiteral("rows")).toArray()[row].toArray();
        int column = -1;
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c].toString() == buttonText)
                column = c;
        ASSERT_GE(column, 0) << "no button \"" << buttonText.toStdString() << "\"\n" << Snapshot();
        Do(m_program->tap(view, row, column));
    }

    QString Text(const QString& name)
    {
        return m_program->get(name).value(QStringLiteral("text")).toString();
    }

    // "Ingressos": the event, `quantity` tickets (one or two) of the first
    // lot, R$ 250,00 paid, "Finalizar e Imprimir" and "Sim".
    void SellTickets(int quantity)
    {
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActVendaIngressos")));
        ASSERT_NO_FATAL_FAILURE(TapCellWith(QStringLiteral("TPDVVendaView/GrdEventos"), Evento));
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnProximoEvento")));
        // The cash register is open: the ticket page comes next.
        ASSERT_NO_FATAL_FAILURE(
            TapButtonOfRow(QStringLiteral("TPDVVendaView/GrdIngressos"), Ingresso, QStringLiteral("Selecionar")));
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnProximoIngresso")));
        WaitFor(QStringLiteral("TPDVVendaView/GrdVendaItens"));
        // The plus button follows the quantity.
        const QString itens = QStringLiteral("TPDVVendaView/GrdVendaItens");
        const auto [row, unused] = CellWith(itens, Ingresso);
        ASSERT_GE(row, 0) << Snapshot();
        const QJsonArray columns = m_program->items(itens).value(QStringLiteral("columns")).toArray();
        int plus = -1;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].toString() == QStringLiteral("Qtde."))
                plus = c + 1;
        ASSERT_GT(plus, 0) << Snapshot();
        for (int more = 1; more < quantity; ++more) {
            Do(m_program->tap(itens, row, plus));
            ASSERT_TRUE(m_program->waitUntil([&] {
                return CellWith(itens, QString::number(more + 1)).first == row;
            })) << Snapshot();
        }
        ASSERT_NO_FATAL_FAILURE(Keys(QStringLiteral("TPDVVendaView/GbCalc"), QStringLiteral("250")));
        const Currency total = Currency::fromCents(12050) * quantity;
        const QString change = (Currency::fromCents(25000) - total).toLocaleText();
        ASSERT_TRUE(m_program->waitUntil([&] {
            return Text(QStringLiteral("TPDVVendaView/EdtValorTroco")).contains(change);
        })) << change.toStdString() << "\n" << Snapshot();
        EXPECT_THAT(Text(QStringLiteral("TPDVVendaView/EdtValorTotal")).toStdString(),
                    HasSubstr(total.toLocaleText().toStdString()));
        Picture(QStringLiteral("TPDVPrincipalView"), QStringLiteral("venda-ingressos.png"));
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnFinalizar")));
        ASSERT_NO_FATAL_FAILURE(Answer(QStringLiteral("Sim"), QStringLiteral("Confira os dados antes da finalização")));
        ASSERT_TRUE(m_program->waitForGone(QStringLiteral("TPDVVendaView"), 120000)) << Snapshot();
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    }

    // Closing the main window ends the program normally.
    void Quit()
    {
        Do(m_program->close(QStringLiteral("TPDVPrincipalView")));
        ASSERT_TRUE(m_program->waitForFinished(60000)) << Snapshot();
        EXPECT_EQ(m_program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program->exitCode(), 0) << m_program->output().toStdString();
    }

    std::unique_ptr<test::TempProgramFolder> m_folder;
    centralsim::CentralSim m_sim;
    int m_port = 0;
    std::unique_ptr<test::DrivenProgram> m_program;
};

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
