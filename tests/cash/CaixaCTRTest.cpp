/*
 * Drives the cash controller TPDVCaixaCTR against a seeded local database. Each test opens a cash
 * at a fixed clock moment, records movements, closes it, and then checks two things: the CAIXA and
 * CAIXA_CONTROLE rows, and the text of the captured printouts. The fixture seeds one point of
 * sale, one organiser and two events, and keeps every receipt or closing in a CapturedPrintouts
 * under the impressos folder, indexed in print order. AgruparFechamento, the grouping behind the
 * closing totals, is also checked directly on hand-built rows.
 */
#include "CashTestSupport.h"
#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "reportengine/Tavo.Report.Output.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"

#include <QRegularExpression>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The two moments fall on consecutive days, so a closing after midnight shows both dates: they
// print as 10/07/2026 18:00:05 and 11/07/2026 02:15:30.
const QDateTime Abertura(QDate(2026, 7, 10), QTime(18, 0, 5));
const QDateTime Fechado(QDate(2026, 7, 11), QTime(2, 15, 30));

using test::FailingOutput;

// Shared state across tests is the database, the settings file, the fixed clock and the capture
// folder; TearDown undoes the clock and the capture.
class CashController : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        // The settings are written before seeding and before any controller is built, so every
        // controller in a test reads them from the start.
        settings();
        test::SeedPontoVenda(1);
        test::SeedOrganizador(1, QStringLiteral("Tavo Produções"));
        // Event 10 carries a date, 20/12/2026, which a closing without a control prints as its
        // opening. Event 20 has none.
        test::SeedEvento(10, 1, QStringLiteral("Festival"), QDate(2026, 12, 20));
        test::SeedEvento(20, 1, QStringLiteral("Teatro"));
        m_prints = std::make_unique<test::CapturedPrintouts>(filePath(QStringLiteral("impressos")));
    }

    void TearDown() override
    {
        // The capture is dropped and the clock reset before the base teardown, so no fixed time
        // leaks into the next test.
        m_prints.reset();
        Clock::reset();
        LocalDatabaseFixture::TearDown();
    }

    // Rewrites the cash settings; `extra` holds key=value lines. Tests call it again mid-test, and
    // printing done afterwards follows the new values.
    void settings(const QByteArray& extra = {}) { test::WriteCashSettings(programFolder(), extra); }
    static sql::Connection& db() { return test::Db(); }

    // Opens the cash of `eveId` at the opening moment.
    void open(TPDVCaixaCTR& ctr, qint64 eveId, qint64 cents, const QString& usuario = QString())
    {
        Clock::setFixed(Abertura);
        ctr.DefinirEvento(eveId);
        // A float of 10000 cents is 100,00 and is stored as the first CAIXA row of the new
        // control.
        ctr.Abertura(Currency::fromCents(cents), usuario);
    }

    // Fills the controller's current movement and stores it with Gravar. Tipo 1 is a credit and -1
    // a debit, which prints as DÉBITO.
    void record(TPDVCaixaCTR& ctr, int tipo, qint64 cents, const QString& historico)
    {
        TPDVCaixaMovimento& caixa = ctr.Caixa();
        caixa.CAX_TIPO = tipo;
        caixa.CAX_VALOR = Currency::fromCents(cents);
        caixa.CAX_HISTORICO = historico;
        ctr.Gravar();
    }

    void close(TPDVCaixaCTR& ctr, bool reimpressao = false)
    {
        // The clock is fixed first so the stored closing time is exactly Fechado; with reimpressao
        // true the last closing is printed again instead.
        Clock::setFixed(Fechado);
        ctr.Fechamento(reimpressao);
    }

    QStringList printed() const { return m_prints->files(); }
    QString text(int index) const { return m_prints->text(index); }
    // Controller failures are logged in this file with an operation prefix such as
    // TPDVCaixaCTR.Gravar.
    QString logText() { return QString::fromUtf8(programFolder().read(QStringLiteral("Logs/Logs.txt"))); }

    static qint64 openControls(qint64 eveId) { return test::OpenControls(eveId); }

    // Collects what the screen would show the user, so tests can count messages and read their
    // severity.
    test::ScopedScriptedMessages m_messages;
    std::unique_ptr<test::CapturedPrintouts> m_prints;
};

TEST_F(CashController, FullCycleRecordsPrintsAndClosesWithExactTotals)
{
    TPDVCaixaCTR ctr;
    int aberturas = 0;
    int fechamentos = 0;
    ctr.OnAbertura = [&] { ++aberturas; };
    ctr.OnFechamento = [&] { ++fechamentos; };

    // Both queries need an event; before any opening there is neither an open cash nor a last
    // closing for event 10.
    ctr.DefinirEvento(10);
    EXPECT_FALSE(ctr.IsOpenCash());
    EXPECT_FALSE(ctr.ContaisLastCash());
    open(ctr, 10, 10000, QStringLiteral("MARIA"));
    EXPECT_TRUE(ctr.IsOpenCash());
    EXPECT_EQ(aberturas, 1);

    record(ctr, -1, 3000, QStringLiteral("sangria"));
    // Prints the receipt of the movement just recorded, the debit of 30,00.
    ctr.ImprimirComprovante();
    record(ctr, 1, 1250, QStringLiteral("ENTRADA DE VALOR"));

    // What is stored: the description in upper case, under the open control.
    const auto rows = db().rows(QStringLiteral("SELECT CAX_TIPO, CAX_VALOR, CAX_HISTORICO, CAX_CAC_ID, CAX_CONTROLE_ID, "
                                               "CAC_CONTROLE_ID FROM CAIXA JOIN CAIXA_CONTROLE ON CAX_CAC_ID = CAC_ID "
                                               "ORDER BY CAX_ID"));
    // Three rows: the opening float plus the two recorded movements.
    ASSERT_EQ(rows.size(), 3u);
    // "sangria" was given in lower case and is stored upper-cased.
    EXPECT_EQ(rows[1].value(QStringLiteral("CAX_HISTORICO")).toString(), QStringLiteral("SANGRIA"));
    EXPECT_EQ(rows[1].value(QStringLiteral("CAX_TIPO")).toInt(), -1);
    EXPECT_EQ(Currency::fromVariant(rows[2].value(QStringLiteral("CAX_VALOR"))), Currency::fromCents(1250));
    for (const auto& row : rows)
        EXPECT_EQ(row.value(QStringLiteral("CAX_CONTROLE_ID")), row.value(QStringLiteral("CAC_CONTROLE_ID")));

    // Two copies of the receipt of the debit, on the receipt printer.
    ASSERT_EQ(printed().size(), 2);
    // Both copies go to the receipt printer named in the settings written by SetUp.
    EXPECT_EQ(m_prints->printers(), QStringList({QStringLiteral("Termica"), QStringLiteral("Termica")}));
    for (int copy = 0; copy < 2; ++copy) {
        const QString receipt = (text(copy));
        EXPECT_THAT(receipt.toStdString(), HasSubstr(copy == 0 ? "C A I X A 1ª VIA" : "C A I X A 2ª VIA"));
        EXPECT_THAT(receipt.toStdString(), HasSubstr("Comprovante de Caixa"));
        EXPECT_THAT(receipt.toStdString(), HasSubstr("DÉBITO"));
        EXPECT_THAT(receipt.toStdString(), HasSubstr("SANGRIA"));
        EXPECT_THAT(receipt.toStdString(), HasSubstr("30,00"));
        EXPECT_THAT(receipt.toStdString(), HasSubstr("Festival"));
        EXPECT_THAT(receipt.toStdString(), HasSubstr("Tavo Produções"));
    }

    close(ctr);
    // The closing callback fires once, and afterwards the event has a last closing to reprint.
    EXPECT_EQ(fechamentos, 1);
    EXPECT_FALSE(ctr.IsOpenCash());
    EXPECT_TRUE(ctr.ContaisLastCash());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CAC_DTHR_FECHAMENTO FROM CAIXA_CONTROLE")).toString(),
              QStringLiteral("2026-07-11 02:15:30.000"));

    ASSERT_EQ(printed().size(), 3);
    // The closing printout's file name carries this spelling.
    EXPECT_THAT(printed().at(2).toStdString(), HasSubstr("TavoPDV-Fechameto"));
    const QString report = (text(2));
    EXPECT_THAT(report.toStdString(), HasSubstr("Abertura do Caixa\n10/07/2026 18:00:05"));
    EXPECT_THAT(report.toStdString(), HasSubstr("Fechamento do Caixa\n11/07/2026 02:15:30"));
    EXPECT_THAT(report.toStdString(), HasSubstr("1-Bilheteria Central"));
    EXPECT_THAT(report.toStdString(), HasSubstr("Festival\nArena Tavo"));
    // Each group line shows description, sign, count and value.
    EXPECT_THAT(report.toStdString(), HasSubstr("SANGRIA - 1 30,00"));
    EXPECT_THAT(report.toStdString(), HasSubstr("+ 1 12,50"));
    // Credits are the 100,00 float plus 12,50 = 112,50; debits are 30,00; the balance is 112,50 -
    // 30,00 = 82,50.
    EXPECT_THAT(report.toStdString(), HasSubstr("R$ Créditos:+ 112,50"));
    EXPECT_THAT(report.toStdString(), HasSubstr("R$ Débitos:- 30,00"));
    EXPECT_THAT(report.toStdString(), HasSubstr("R$ Saldo:= 82,50"));
    EXPECT_THAT(report.toStdString(), HasSubstr("Usuário: MARIA"));
}


// Two events with their cash open at once: what is recorded on the one opened
// first goes to its own control, and its closing sums only its own float and
// movements, however many controls were opened after it.
TEST_F(CashController, WithTwoEventsOpenTheOlderOnesMovementsAndClosingStayItsOwn)
{
    TPDVCaixaCTR older;
    TPDVCaixaCTR newer;
    open(older, 10, 10000);
    open(newer, 20, 7000);
    const auto controlOf = [](qint64 eveId) {
        return db().scalar(QStringLiteral("SELECT CAC_ID FROM CAIXA_CONTROLE WHERE CAC_EVE_ID = ?"), {eveId});
    };
    // Each event gets a control of its own.
    ASSERT_NE(controlOf(10), controlOf(20));

    record(older, 1, 1250, QStringLiteral("ENTRADA DE VALOR"));
    record(older, -1, 3000, QStringLiteral("sangria"));

    const auto rows = db().rows(QStringLiteral("SELECT CAX_EVE_ID, CAX_CAC_ID, CAX_CONTROLE_ID, CAC_EVE_ID, "
                                               "CAC_CONTROLE_ID FROM CAIXA LEFT JOIN CAIXA_CONTROLE ON "
                                               "CAX_CAC_ID = CAC_ID ORDER BY CAX_ID"));
    ASSERT_EQ(rows.size(), 4u); // two floats, two movements
    for (const auto& row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("CAC_EVE_ID")), row.value(QStringLiteral("CAX_EVE_ID")))
            << "movement under the control of another event";
        EXPECT_EQ(row.value(QStringLiteral("CAX_CONTROLE_ID")), row.value(QStringLiteral("CAC_CONTROLE_ID")));
    }
    // The older control holds its float and both movements, 3 rows; the newer event's float is not
    // among them.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_CAC_ID = ?"), {controlOf(10)}).toInt(),
              3);

    close(older);
    EXPECT_EQ(openControls(10), 0);
    EXPECT_EQ(openControls(20), 1);
    // The closing is the last printout.
    const std::string report = text(int(printed().size()) - 1).toStdString();
    EXPECT_THAT(report, HasSubstr("Festival"));
    EXPECT_THAT(report, HasSubstr("R$ Créditos:+ 112,50"));
    EXPECT_THAT(report, HasSubstr("R$ Débitos:- 30,00"));
    EXPECT_THAT(report, HasSubstr("R$ Saldo:= 82,50"));
    // The newer event's float of 70,00 must not leak into the older one's closing.
    EXPECT_THAT(report, Not(HasSubstr("70,00")));
}

// Movements are grouped by description and sign. Each group takes the CAX_ID of its newest
// movement and groups come out ordered by that id. In the third case VENDA has ids 1 and 3 and
// TROCO id 2, so TROCO (id 2) comes first and VENDA (id 3) second, with 100+100 = 200 from 2
// movements.
TEST_F(CashController, GroupsFollowDescriptionAndSignInTheOrderOfTheirNewestMovement)
{
    auto movement = [](qint64 id, int tipo, qint64 cents, const char* historico) {
        TTavoRow row;
        row.Set(QStringLiteral("CAX_ID"), id);
        row.Set(QStringLiteral("CAX_TIPO"), tipo);
        // Values are set as plain text, so the grouping is checked on textual amounts.
        row.Set(QStringLiteral("CAX_VALOR"), Currency::fromCents(cents).toPlainText());
        row.Set(QStringLiteral("CAX_HISTORICO"), QString::fromUtf8(historico));
        return row;
    };
    struct Group {
        qint64 id;
        const char* tipo;
        const char* historico;
        qint64 cents;
        int qtde;
    };
    const struct {
        const char* name;
        std::vector<TTavoRow> movements;
        std::vector<Group> groups;
        qint64 creditos, debitos;
    } cases[] = {
        {"float then two debits of one description",
         {movement(1, 1, 10000, "ABERTURA CAIXA"), movement(2, -1, 2000, "SANGRIA"), movement(3, -1, 3000, "SANGRIA")},
         {{1, "+", "ABERTURA CAIXA", 10000, 1}, {3, "-", "SANGRIA", 5000, 2}},
         10000, 5000},
        {"one description, both signs",
         {movement(4, 1, 500, "AJUSTE"), movement(5, -1, 200, "AJUSTE")},
         {{4, "+", "AJUSTE", 500, 1}, {5, "-", "AJUSTE", 200, 1}},
         500, 200},
        {"a group prints where its newest movement is",
         {movement(1, 1, 100, "VENDA"), movement(2, -1, 50, "TROCO"), movement(3, 1, 100, "VENDA")},
         {{2, "-", "TROCO", 50, 1}, {3, "+", "VENDA", 200, 2}},
         200, 50},
        {"nothing", {}, {}, 0, 0},
    };
    // The empty case must yield no groups and zero totals.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPDVCaixaFechamento f = AgruparFechamento(c.movements);
        ASSERT_EQ(f.grupos.size(), c.groups.size());
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(f.grupos[i].ID, c.groups[i].id);
            EXPECT_EQ(f.grupos[i].TIPO, QString::fromLatin1(c.groups[i].tipo));
            EXPECT_EQ(f.grupos[i].HISTORICO, QString::fromUtf8(c.groups[i].historico));
            EXPECT_EQ(f.grupos[i].VALOR, Currency::fromCents(c.groups[i].cents));
            EXPECT_EQ(f.grupos[i].QTDE, c.groups[i].qtde);
        }
        EXPECT_EQ(f.creditos, Currency::fromCents(c.creditos));
        EXPECT_EQ(f.debitos, Currency::fromCents(c.debitos));
    }
}

// The float of 10 cents plus 999 credits of 10 cents makes 1000 × 10 = 10000 cents, exactly 100,00
// with no rounding drift.
TEST_F(CashController, AThousandMovementsOfTenCentsCloseWithExactlyOneHundred)
{
    TPDVCaixaCTR ctr;
    open(ctr, 10, 10);
    // Point of sale 1, event 10: the control the opening just created.
    const qint64 cacId = ctr.CaixaBC().GetPersistence().FindControleId(1, 10);
    const QString uuid = ctr.CaixaBC().GetPersistence().FindControleUUID(1, 10);
    {
        // One transaction around the 999 inserts.
        sql::Transaction transaction(db());
        for (int i = 0; i < 999; ++i)
            ctr.CaixaBC().AddCredito(1, 10, Currency::fromCents(10), QStringLiteral("ENTRADA DE VALOR"), cacId, uuid);
        transaction.commit();
    }
    const TPDVCaixaFechamento f = AgruparFechamento(ctr.CaixaBC().GetPersistence().FindLancamentosByCacId(cacId));
    EXPECT_EQ(f.creditos, Currency::fromCents(10000));
    EXPECT_EQ(f.saldo(), Currency::fromCents(10000));
    ASSERT_EQ(f.grupos.size(), 2u);
    // Group 0 is the float; group 1 holds the 999 credits, 999 × 10 = 9990 cents.
    EXPECT_EQ(f.grupos[1].VALOR, Currency::fromCents(9990));

    close(ctr);
    const QString report = (text(0));
    // Printed as sign, count 999 and value 99,90.
    EXPECT_THAT(report.toStdString(), HasSubstr("+ 999 99,90"));
    EXPECT_THAT(report.toStdString(), HasSubstr("R$ Saldo:= 100,00"));
}

TEST_F(CashController, ReprintOfTheLastClosingPrintsTheSameReportAndChangesNothing)
{
    TPDVCaixaCTR ctr;
    open(ctr, 10, 10000, QStringLiteral("ANA"));
    record(ctr, -1, 2000, QStringLiteral("SANGRIA"));
    close(ctr);
    // A newer control, still open, is not the last closing.
    open(ctr, 10, 5000);
    // Snapshot of every control row, taken with a newer control still open, to show the reprint
    // writes nothing.
    const auto before = db().rows(QStringLiteral("SELECT * FROM CAIXA_CONTROLE ORDER BY CAC_ID"));

    // The clock moves three days on, yet the reprint must still show the stored closing time of
    // 11/07/2026 02:15:30.
    Clock::setFixed(Fechado.addDays(3));
    ctr.Fechamento(true);

    EXPECT_EQ(db().rows(QStringLiteral("SELECT * FROM CAIXA_CONTROLE ORDER BY CAC_ID")), before);
    EXPECT_EQ(openControls(10), 1);
    ASSERT_EQ(printed().size(), 2);
    // The reprint is the same text as the original closing.
    EXPECT_EQ(text(1), text(0));
    EXPECT_THAT((text(1)).toStdString(), HasSubstr("Fechamento do Caixa\n11/07/2026 02:15:30"));
}

TEST_F(CashController, ClosingWithoutAControlPrintsTheEventsMovementsFromItsStartDate)
{
    TPDVCaixaCTR ctr;
    // Movements stored with control id 0 and an empty uuid belong to no control. One of them is on
    // event 20 and must stay out of event 10's closing.
    ctr.CaixaBC().AddCredito(1, 10, Currency::fromCents(4000), QStringLiteral("VENDA"), 0, QString());
    ctr.CaixaBC().AddCredito(1, 20, Currency::fromCents(9900), QStringLiteral("OUTRO EVENTO"), 0, QString());
    int fechamentos = 0;
    ctr.OnFechamento = [&] { ++fechamentos; };
    ctr.DefinirEvento(10);
    close(ctr);

    EXPECT_EQ(fechamentos, 1);
    const QString report = (text(0));
    // With no control, the opening shown is the event's date, with no time, and no user line is
    // printed.
    EXPECT_THAT(report.toStdString(), HasSubstr("Abertura do Caixa\n20/12/2026\n"));
    EXPECT_THAT(report.toStdString(), HasSubstr("Fechamento do Caixa\n11/07/2026 02:15:30"));
    EXPECT_THAT(report.toStdString(), HasSubstr("VENDA + 1 40,00"));
    EXPECT_THAT(report.toStdString(), Not(HasSubstr("OUTRO EVENTO")));
    EXPECT_THAT(report.toStdString(), Not(HasSubstr("Usuário")));
}

// Each case takes event 10 out of the cash list in a different way, then closes its still-open
// cash through DefinirEvento(10).
TEST_F(CashController, AnEventThatLeftTheCashListIsStillClosedByItsId)
{
    const struct {
        const char* name;
        const char* change;
    } cases[] = {
        {"removed from the list", "UPDATE EVENTO SET EVE_CAIXA = 0 WHERE EVE_ID = 10"},
        {"excluded from the catalogue", "UPDATE EVENTO SET EVE_EXCLUIDO = 'S' WHERE EVE_ID = 10"},
        {"in another situation", "UPDATE EVENTO SET EVE_SITUACAO = 'Suspenso' WHERE EVE_ID = 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores every event at the start of each case, since the previous case changed event
        // 10.
        db().exec(QStringLiteral("UPDATE EVENTO SET EVE_CAIXA = 1, EVE_EXCLUIDO = 'N', EVE_SITUACAO = 'Aberto'"));
        {
            // One controller opens both events, 20 first. The controls stay open in the database
            // after it is destroyed.
            TPDVCaixaCTR opener;
            open(opener, 20, 7000);
            open(opener, 10, 5000, QStringLiteral("JOAO"));
        }
        db().exec(QString::fromLatin1(c.change));

        TPDVCaixaCTR ctr;
        // The event list no longer offers event 10, yet DefinirEvento still finds it by id.
        for (const TTavoRow& row : ctr.Evento().Rows())
            EXPECT_NE(row.AsInt64(QStringLiteral("EVE_ID")), 10);
        ctr.DefinirEvento(10);
        EXPECT_EQ(ctr.EventoRow().AsString(QStringLiteral("EVE_NOME")), QStringLiteral("Festival"));
        EXPECT_TRUE(ctr.IsOpenCash());
        close(ctr);

        EXPECT_EQ(openControls(10), 0);
        EXPECT_EQ(openControls(20), 1) << "the other event's cash stays open";
        const QString report = (text(printed().size() - 1));
        EXPECT_THAT(report.toStdString(), HasSubstr("Festival"));
        EXPECT_THAT(report.toStdString(), HasSubstr("Usuário: JOAO"));
        // Leaves event 20 closed for the next case.
        TPDVCaixaCTR closer;
        closer.DefinirEvento(20);
        closer.Fechamento(false);
    }
}

TEST_F(CashController, UnknownOrMissingEventsAreRefused)
{
    TPDVCaixaCTR ctr;
    try {
        // An id missing from this point of sale's catalogue is refused at once with
        // EPDVCaixaCTRException.
        ctr.DefinirEvento(999);
        ADD_FAILURE() << "an unknown event was accepted";
    } catch (const EPDVCaixaCTRException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O evento 999 não foi encontrado no catálogo deste ponto de venda."));
    }
    // Id 0 is accepted here, but the next question about the cash throws an Exception instead.
    ctr.DefinirEvento(0);
    try {
        ctr.IsOpenCash();
        ADD_FAILURE() << "no event, no question";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nenhum identificador de evento foi informado!"));
    }
    // Neither refusal created a control.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA_CONTROLE")).toLongLong(), 0);
}

TEST_F(CashController, AClosingWhosePrintingFailsStaysClosedAndSaysHowToPrintAgain)
{
    TPDVCaixaCTR ctr;
    open(ctr, 10, 10000);
    // While installed, printing fails with "Impressora sem papel".
    FailingOutput failing;
    ReportOutput::install(&failing);
    Clock::setFixed(Fechado);
    // The controller reports; the screen tells the cashier.
    EXPECT_TRUE(ExecutarFechamento(ctr));
    // Capture is restored so the reprint below lands in the printouts.
    ReportOutput::install(&m_prints->output());

    EXPECT_EQ(openControls(10), 0);
    ASSERT_EQ(m_messages->messages().size(), 1u);
    EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Error);
    const std::string shown = m_messages->lastText().toStdString();
    EXPECT_THAT(shown, HasSubstr("O caixa do evento Festival foi fechado"));
    EXPECT_THAT(shown, HasSubstr("Impressora sem papel"));
    EXPECT_THAT(shown, HasSubstr("\"Reimpressão Último Fechamento\""));
    EXPECT_THAT(logText().toStdString(), HasSubstr("TPDVCaixaCTR.Fechamento: Impressora sem papel"));

    // The report comes out with the reprint.
    EXPECT_TRUE(ctr.ContaisLastCash());
    // The reprint rebuilds the report of the closing that failed to print; its balance is the
    // 100,00 float alone.
    ctr.Fechamento(true);
    ASSERT_EQ(printed().size(), 1);
    EXPECT_THAT((text(0)).toStdString(), HasSubstr("R$ Saldo:= 100,00"));

    // A reprint that fails is raised to the screen.
    ReportOutput::install(&failing);
    // A failing reprint is thrown to the caller rather than folded into a result.
    EXPECT_THROW(ctr.Fechamento(true), ETavoReportException);

    // The controller alone shows nothing: it says what it stored and what failed.
    open(ctr, 10, 5000);
    // Fechamento(false) reports instead of throwing. Falha::Entrega means the control was closed
    // but printing failed; registrados lists event 10 as closed, entregue is false and motivo
    // carries the printer's text.
    const TPDVFinalizacao fim = ctr.Fechamento(false);
    ReportOutput::install(&m_prints->output());
    EXPECT_EQ(fim.falha, TPDVFinalizacao::Falha::Entrega);
    EXPECT_EQ(fim.registrados, QList<qint64>{10});
    EXPECT_FALSE(fim.entregue);
    EXPECT_EQ(fim.motivo, QStringLiteral("Impressora sem papel"));
    EXPECT_EQ(openControls(10), 0);
    // The controller added no message; the single one is the screen's, from the first closing.
    EXPECT_EQ(m_messages->messages().size(), 1u) << "only the screen's message of the first closing";
}

// The second case also runs with the cash still open, yet gets the value message, so a zero float
// is refused before the open-control check.
TEST_F(CashController, OpeningRefusesASecondOpenControlAndAnEmptyFloat)
{
    TPDVCaixaCTR ctr;
    int aberturas = 0;
    ctr.OnAbertura = [&] { ++aberturas; };
    open(ctr, 10, 10000);
    const struct {
        qint64 cents;
        const char* message;
    } cases[] = {
        {5000, "Já existe um caixa aberto. Feche o caixa antes de fazer uma nova abertura."},
        {0, "Você deve informar um valor maior que 0 (zero)."},
    };
    for (const auto& c : cases) {
        try {
            ctr.Abertura(Currency::fromCents(c.cents), QString());
            ADD_FAILURE() << c.message;
        } catch (const EPDVCaixaCTRException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // Refused openings fire no callback and store nothing: one control and one CAIXA row, the
    // first float.
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA_CONTROLE")).toLongLong(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toLongLong(), 1);
}

TEST_F(CashController, ReportsAreClearedAtOpeningAndClosingOnlyWhenTheSettingSaysSo)
{
    // Returns "sum/count" of CAX_RELATORIO over CAIXA; "1/2" means one of two rows is still
    // flagged.
    auto flags = [] {
        return db().scalar(QStringLiteral("SELECT (SELECT SUM(CAX_RELATORIO) FROM CAIXA) || '/' || "
                                          "(SELECT COUNT(*) FROM CAIXA)"))
            .toString();
    };
    for (const char* setting : {"Nao", "Sim"}) {
        SCOPED_TRACE(setting);
        // Both tables are emptied so each setting starts from no rows.
        db().exec(QStringLiteral("DELETE FROM CAIXA"));
        db().exec(QStringLiteral("DELETE FROM CAIXA_CONTROLE"));
        settings(QByteArray("PDV.LimparRelatoriosAutomaticamente=") + setting + "\n");
        const bool limpa = QByteArray(setting) == "Sim";
        TPDVCaixaCTR ctr;
        // A movement on event 20, outside any control, made before the opening.
        ctr.CaixaBC().AddCredito(1, 20, Currency::fromCents(100), QStringLiteral("ANTES"), 0, QString());
        open(ctr, 10, 10000);
        // The earlier movement left the reports; the opening float did not.
        EXPECT_EQ(flags(), limpa ? QStringLiteral("1/2") : QStringLiteral("2/2"));
        record(ctr, 1, 500, QStringLiteral("VENDA"));
        close(ctr);
        // With the setting on, closing clears all three flags, giving 0/3; with it off all three
        // stay, giving 3/3.
        EXPECT_EQ(flags(), limpa ? QStringLiteral("0/3") : QStringLiteral("3/3"));
    }
}

TEST_F(CashController, InkJetSettingPrintsNoReceiptAndPreviewsTheA4Closing)
{
    // With the ink-jet setting there is no receipt, and the closing becomes a single A4 preview
    // PDF with no printer name.
    settings("PDV.CaixaImpressaoJatoTinta=Sim\n");
    TPDVCaixaCTR ctr;
    open(ctr, 10, 10000, QStringLiteral("ANA"));
    record(ctr, -1, 2000, QStringLiteral("SANGRIA"));
    ctr.ImprimirComprovante();
    EXPECT_TRUE(printed().isEmpty());

    close(ctr);
    ASSERT_EQ(printed().size(), 1);
    EXPECT_THAT(printed().at(0).toStdString(), HasSubstr("Report-preview.pdf"));
    EXPECT_EQ(m_prints->printers().at(0), QString());
    const test::PdfProbe probe = test::PdfProbe::ofFile(printed().at(0));
    ASSERT_EQ(probe.pageSizes.size(), 1u);
    // An A4 page, 210 × 297 mm.
    EXPECT_NEAR(probe.pageSizes[0].width(), 210, 0.5);
    EXPECT_NEAR(probe.pageSizes[0].height(), 297, 0.5);
    const std::string report = test::CapturedPrintouts::Folded(probe.text).toStdString();
    EXPECT_THAT(report, HasSubstr("Ponto de Venda: 1 - Bilheteria Central Usuário: ANA"));
    EXPECT_THAT(report, HasSubstr("Evento: Festival Arena Tavo"));
    EXPECT_THAT(report, HasSubstr("Histórico Tipo R$ Valor"));
    EXPECT_THAT(report, HasSubstr("SANGRIA - 20,00"));
    // Credits are the 100,00 float, debits 20,00, so the balance is 100,00 - 20,00 = 80,00.
    EXPECT_THAT(report, HasSubstr("Créditos: + 100,00"));
    EXPECT_THAT(report, HasSubstr("Débitos: - 20,00"));
    EXPECT_THAT(report, HasSubstr("Saldo: = 80,00"));
    EXPECT_THAT(report, HasSubstr("Fechamento de Caixa do Ponto de Venda"));
    EXPECT_THAT(report, HasSubstr("Página 1 de 1"));
}

TEST_F(CashController, ReceiptPrinterAndMarginsComeFromTheSettings)
{
    // Left edge of "Comprovante" on the first receipt, in points.
    auto leftOfTitle = [this](int index) {
        const QString boxes = test::PdfProbe::run(QStringLiteral("pdftotext"),
                                                  {QStringLiteral("-bbox"), printed().at(index), QStringLiteral("-")});
        const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*>Comprovante</word>"));
        const auto m = word.match(boxes);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    TPDVCaixaCTR ctr;
    open(ctr, 10, 10000);
    record(ctr, 1, 100, QStringLiteral("X"));
    ctr.ImprimirComprovante();
    // The settings change between the two receipts, so the second one goes to Recibos with a left
    // margin of 15.
    settings("PDV.Printer=Recibos\nPDV.MargemEsquerda=15\n");
    ctr.ImprimirComprovante();
    // Two copies of each receipt make four files; index 2 is the first copy of the second receipt.
    ASSERT_EQ(printed().size(), 4);
    EXPECT_EQ(m_prints->printers().at(0), QStringLiteral("Termica"));
    EXPECT_EQ(m_prints->printers().at(3), QStringLiteral("Recibos"));
    // The title moves right by 10 mm, which is 10 × 72 / 25.4 ≈ 28.35 points.
    EXPECT_NEAR(leftOfTitle(2) - leftOfTitle(0), 10 * 72 / 25.4, 0.5);
}

TEST_F(CashController, FailuresAreLoggedWithTheOperationPrefix)
{
    {
        TPDVCaixaCTR ctr;
        open(ctr, 10, 10000);
        // An empty value makes Gravar throw, and nothing is stored.
        ctr.Caixa().CAX_VALOR = Currency();
        EXPECT_THROW(ctr.Gravar(), EPDVCaixaCTRException);

        // A valid movement is recorded so the receipt print below has something to print and then
        // fails.
        record(ctr, 1, 100, QStringLiteral("X"));
        FailingOutput failing;
        ReportOutput::install(&failing);
        EXPECT_THROW(ctr.ImprimirComprovante(), ETavoReportException);
        ReportOutput::install(&m_prints->output());
    }
    // Without the CATEGORIA table, building a controller fails with the driver's SqlException.
    db().exec(QStringLiteral("DROP TABLE CATEGORIA"));
    EXPECT_THROW(TPDVCaixaCTR(), sql::SqlException);

    const std::string log = logText().toStdString();
    EXPECT_THAT(log, HasSubstr("TPDVCaixaCTR.Gravar: ATENÇÃO! Verifique o R$ Valor, pois ele deve ser maior que 0 (zero)!"));
    EXPECT_THAT(log, HasSubstr("TPDVCaixaCTR.Imprimir: Impressora sem papel"));
    EXPECT_THAT(log, HasSubstr("TPDVCaixaCTR.DataModuleCreate: no such table: CATEGORIA"));
    // Only the float and the X credit were stored; the failed Gravar left no row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toLongLong(), 2);
}

TEST_F(CashController, OnlyAFinishedEventLeavesTheCashListAndItsRecordsStay)
{
    // Event 20 is Cancelado and event 30 Finalizado; event 10 keeps its seeded situation.
    db().exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Cancelado' WHERE EVE_ID = 20"));
    test::SeedEvento(30, 1, QStringLiteral("Encerrado"));
    db().exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Finalizado' WHERE EVE_ID = 30"));
    TPDVCaixaCTR ctr;
    ctr.CaixaBC().AddCredito(1, 30, Currency::fromCents(100), QStringLiteral("VENDA"), 0, QString());
    // All three events are on the cash list, the cancelled one included.
    ASSERT_EQ(ctr.Evento().RecordCount(), 3);
    // Only the Finalizado situation allows removal; the open and cancelled events are refused with
    // the same message.
    for (qint64 refused : {10, 20}) {
        try {
            ctr.RemoverEvento(refused);
            ADD_FAILURE() << refused;
        } catch (const EPDVCaixaCTRException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Para remover este evento ele deve estar com a situação FINALIZADO!"));
        }
    }
    ctr.RemoverEvento(30);
    ASSERT_EQ(ctr.Evento().RecordCount(), 2);
    EXPECT_EQ(ctr.Evento().Rows()[0].AsInt64(QStringLiteral("EVE_ID")), 20);
    // Removal clears EVE_CAIXA but keeps the event's CAIXA movement.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EVE_CAIXA FROM EVENTO WHERE EVE_ID = 30")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_EVE_ID = 30")).toLongLong(), 1);
}

} // namespace
