// The sale controller: what is offered, how a purchase is assembled, and a
// purchase stored whole or not at all.
#include "SaleFixture.h"

#include "store/Tavo.PDV.Caixa.BC.h"
#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Exceptions.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Venda.DAO.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/ScopedTimeZone.h"

#include <QSet>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tavo;
using test::Column;
using test::Reais;
using test::Count;
using test::SeedPromoter;
using test::ScopedTimeZone;
using test::SeedTipo;
using ::testing::HasSubstr;

namespace {

// Fixture on SaleFixture, so each test starts with point of sale 7, event 30 and the clock fixed
// at Moment(). It adds only a reader of the ticket types on offer.
class SaleController : public test::SaleFixture {
protected:
    // Collects ING_ID from each IngressoVendido row in the controller's current order, so tests
    // compare both which types are offered and their sequence. It reflects only what the last
    // refresh loaded.
    static QList<qint64> Offered(TPDVVendaCTR& ctr)
    {
        QList<qint64> ids;
        for (const TTavoRow& row : ctr.IngressoVendido().Rows())
            ids << row.AsInt64(QStringLiteral("ING_ID"));
        return ids;
    }
};

// Three Pista tickets at 120 and two Camarote Norte tickets at 50 become five VENDA rows and five
// CAIXA credits in line order. 3×120 + 2×50 = 460, plus the opening float of 100, gives the 560
// checked in the cash sum below.
TEST_F(SaleController, ThreePlusTwoTicketsAreFiveRowsAndFiveCreditsInLineOrder)
{
    SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
    SeedTipo(46, 30, QStringLiteral("Camarote Norte"), Reais(50), Reais(25), Reais(25));
    // The register is opened first so the credits have a control to attach to. The next line reads
    // the generated control id, because the test cannot know it in advance.
    TPDVCaixaBC().OpenControle(7, 30, Reais(100), QStringLiteral("Ana"));
    const QString controleId = Column(QStringLiteral("SELECT CAC_CONTROLE_ID FROM CAIXA_CONTROLE")).value(0);

    TPDVVendaCTR ctr;
    // IsOpenCash finds the control just opened for point 7 and event 30.
    EXPECT_TRUE(ctr.IsOpenCash());
    Choose(ctr, {{45, 3}, {46, 2}});
    // The total quantity is the sum of the line quantities: 3 + 2 = 5.
    EXPECT_EQ(ctr.GetQtdeTotalVendaItem(), 5);
    // Every ticket of the purchase is stored within the same second.
    const QList<qint64> ids = ctr.Finalizar();
    // Finalizar returns one id per ticket in insertion order, starting at 1 because the table
    // starts empty.
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4, 5}));

    const auto rows = TPDVDatabase::Connection().rows(QStringLiteral(
        "SELECT VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EVE_ID, VEN_EAN, VEN_VALOR, VEN_TIPO, VEN_DTHR, VEN_ONLINE, "
        "VEN_IMPRESSA, VEN_PROMOTER_CPF, VEN_PROMOTER_NOME FROM VENDA ORDER BY VEN_ID"));
    ASSERT_EQ(rows.size(), 5u);
    QSet<QString> codes;
    // Rows 0 to 2 come from the first line (type 45, 120) and rows 3 and 4 from the second (type
    // 46, 50), so the index alone decides the expected type and price.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TTavoRow row(rows[i]);
        const qint64 ingId = i < 3 ? 45 : 46;
        EXPECT_EQ(row.AsInt64(QStringLiteral("VEN_ING_ID")), ingId);
        EXPECT_EQ(row.AsInt64(QStringLiteral("VEN_POV_ID")), 7);
        EXPECT_EQ(row.AsCurrency(QStringLiteral("VEN_VALOR")), i < 3 ? Reais(120) : Reais(50));
        EXPECT_EQ(row.AsString(QStringLiteral("VEN_TIPO")), QStringLiteral("Normal"));
        // The expected code is rebuilt from the row's own VEN_ID and the fixed moment, so codes
        // within one second differ only by the sale id.
        EXPECT_EQ(row.AsString(QStringLiteral("VEN_EAN")),
                  BuildVendaEan(7, ingId, 30, row.AsInt64(QStringLiteral("VEN_ID")), Moment()));
        EXPECT_EQ(row.AsString(QStringLiteral("VEN_ONLINE")), QStringLiteral("N"));
        EXPECT_EQ(row.AsString(QStringLiteral("VEN_IMPRESSA")), QStringLiteral("N"));
        // VEN_DTHR is the fixed clock for all five rows, which is why every code shares the same
        // time part.
        EXPECT_EQ(row.AsDateTime(QStringLiteral("VEN_DTHR")), Moment());
        codes.insert(row.AsString(QStringLiteral("VEN_EAN")));
    }
    EXPECT_EQ(codes.size(), 5) << "tickets of one type sold in the same second get distinct codes";
    // Counts rows where any of the four promoter columns is NULL; zero means a sale with no
    // promoter still writes all four columns.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA WHERE VEN_PROMOTER_CPF IS NULL OR "
                                   "VEN_PROMOTER_NOME IS NULL OR VEN_PROMOTER_FONE IS NULL OR VEN_PROMOTER_EMAIL IS NULL")),
              0)
        << "nobody credited: empty texts, not NULL";

    // One credit per ticket, in the open register, after its opening float.
    EXPECT_EQ(Column(QStringLiteral("SELECT CAX_HISTORICO FROM CAIXA ORDER BY CAX_ID")),
              (QStringList{"ABERTURA CAIXA: Ana", "PISTA (NORMAL)", "PISTA (NORMAL)", "PISTA (NORMAL)",
                           "CAMAROTE NORTE (NORMAL)", "CAMAROTE NORTE (NORMAL)"}));
    // Six rows match: the opening float plus the five tickets. All have type 1 and are tied to
    // control 1 and the control id read above, event 30 and point 7.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_TIPO = 1 AND CAX_CAC_ID = 1 AND "
                                   "CAX_CONTROLE_ID = ? AND CAX_EVE_ID = 30 AND CAX_POV_ID = 7"),
                    {controleId}),
              6);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT SUM(CAX_VALOR) FROM CAIXA")).toDouble(), 560.0);

    // The next purchase on the same screen continues the numbering.
    Choose(ctr, {{46, 1}});
    // After Finalizar the same controller accepts a new choice, and the next ticket's id continues
    // from the table, giving 6.
    EXPECT_EQ(ctr.Finalizar(), QList<qint64>{6});
}

// The sale kind is the first price above zero, checked in the order normal, meia, outro; when all
// three are zero the ticket is a courtesy sold at 0. For example, type 42 has normal 0 and meia 5,
// so it sells as Meia at 5.
TEST_F(SaleController, PriceKindIsTheFirstPositivePriceAndACourtesyIsCreditedAtZero)
{
    struct Case {
        qint64 ingId;
        int normal, meia, outro;
        const char* tipo;
        int preco;
    };
    const Case cases[] = {
        {41, 10, 5, 3, "Normal", 10},
        {42, 0, 5, 3, "Meia", 5},
        {43, 0, 0, 8, "Outro", 8},
        {44, 0, 0, 0, "Cortesia", 0},
    };
    std::vector<std::pair<qint64, int>> lines;
    for (const auto& c : cases) {
        SeedTipo(c.ingId, 30, QStringLiteral("Tipo %1").arg(c.ingId), Reais(c.normal), Reais(c.meia), Reais(c.outro));
        lines.emplace_back(c.ingId, 1);
    }
    TPDVVendaCTR ctr;
    Choose(ctr, lines);
    // 10 + 5 + 8 + 0 = 23; the courtesy adds nothing to the total.
    EXPECT_EQ(ctr.GetValorTotalItensDaVenda(), Reais(10 + 5 + 8));
    // There is one item per chosen line, in the order of the lines, which the loop below relies on
    // when it indexes cases.
    ASSERT_EQ(ctr.VendaItem().RecordCount(), 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TTavoRow& item = ctr.VendaItem().Rows()[i];
        EXPECT_EQ(item.AsString(QStringLiteral("VEI_TIPO")), QString::fromLatin1(cases[i].tipo));
        EXPECT_EQ(item.AsCurrency(QStringLiteral("VEI_VLR_VENDA")), Reais(cases[i].preco));
    }
    ASSERT_EQ(ctr.Finalizar().size(), 4);
    // Sale and credit are paired by equal ids, which works because both tables fill one row per
    // ticket in the same order.
    const auto sold = TPDVDatabase::Connection().rows(
        QStringLiteral("SELECT VEN_TIPO, VEN_VALOR, CAX_VALOR, CAX_HISTORICO, CAX_CAC_ID, CAX_CONTROLE_ID FROM VENDA "
                       "JOIN CAIXA ON CAX_ID = VEN_ID ORDER BY VEN_ID"));
    ASSERT_EQ(sold.size(), 4u);
    for (size_t i = 0; i < sold.size(); ++i) {
        SCOPED_TRACE(cases[i].tipo);
        const TTavoRow row(sold[i]);
        EXPECT_EQ(row.AsString(QStringLiteral("VEN_TIPO")), QString::fromLatin1(cases[i].tipo));
        EXPECT_EQ(row.AsCurrency(QStringLiteral("VEN_VALOR")), Reais(cases[i].preco));
        EXPECT_EQ(row.AsCurrency(QStringLiteral("CAX_VALOR")), Reais(cases[i].preco));
        // The credit history is the type description upper-cased, followed by the kind in
        // parentheses; for example, type 42 gives "TIPO 42 (MEIA)".
        EXPECT_EQ(row.AsString(QStringLiteral("CAX_HISTORICO")),
                  QStringLiteral("TIPO %1 (%2)").arg(cases[i].ingId).arg(QString::fromLatin1(cases[i].tipo).toUpper()));
        // No register open: the credit carries no control.
        EXPECT_TRUE(row.IsNull(QStringLiteral("CAX_CAC_ID")));
        EXPECT_TRUE(row.IsNull(QStringLiteral("CAX_CONTROLE_ID")));
    }
}

// RemoverQtde lowers the current item's quantity but stops at 1. Type 45 stays at 1 after two
// removals, and type 46 goes from 3 to 2.
TEST_F(SaleController, QuantitiesNeverGoBelowOneAndAClearedChoiceStartsOver)
{
    SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
    SeedTipo(46, 30, QStringLiteral("VIP"), Reais(300), Reais(150), Reais(150));
    TPDVVendaCTR ctr;
    Choose(ctr, {{45, 1}, {46, 3}});
    EXPECT_EQ(ctr.GetQtdeTotalVendaItem(), 4);
    // 120 + 300 = 420: the quantity of 3 on VIP does not multiply its price in this total.
    EXPECT_EQ(ctr.GetValorTotalItensDaVenda(), Reais(420)) << "each line's unit price once";
    // Locate moves the item cursor, and RemoverQtde acts on the current row.
    ASSERT_TRUE(ctr.VendaItem().Locate(QStringLiteral("VEI_ING_ID"), 45));
    ctr.RemoverQtde();
    ctr.RemoverQtde();
    EXPECT_EQ(ctr.VendaItem().Current().AsInteger(QStringLiteral("VEI_QTDE")), 1);
    ASSERT_TRUE(ctr.VendaItem().Locate(QStringLiteral("VEI_ING_ID"), 46));
    ctr.RemoverQtde();
    // 1 + (3 − 1) = 3.
    EXPECT_EQ(ctr.GetQtdeTotalVendaItem(), 3);

    // Choosing twice unchooses.
    ASSERT_TRUE(ctr.IngressoVendido().Locate(QStringLiteral("ING_ID"), 46));
    // SelecionarIngresso toggles the current offered type. The item list changes only when
    // CarregarItensDaVenda rebuilds it, which leaves type 45 alone.
    ctr.SelecionarIngresso();
    ctr.CarregarItensDaVenda();
    EXPECT_EQ(ctr.VendaItem().RecordCount(), 1);

    // Clearing the choice empties the items, zeroes the total, unmarks every offered type and
    // returns the offered cursor to the first row (RecNo 0).
    ctr.RemoverSelecaoDeIngressos();
    EXPECT_TRUE(ctr.VendaItem().IsEmpty());
    EXPECT_EQ(ctr.GetValorTotalItensDaVenda(), Currency());
    EXPECT_EQ(ctr.IngressoVendido().RecNo(), 0);
    for (const TTavoRow& row : ctr.IngressoVendido().Rows())
        EXPECT_EQ(row.AsInteger(QStringLiteral("ING_SELECIONADO")), 0);
    EXPECT_TRUE(ctr.Finalizar().isEmpty()) << "nothing chosen, nothing stored";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 0);
}

// At sale time the promoter's name, CPF, phone and e-mail are copied from the controller's
// promoter list into each sale row. An id missing from that list stores empty texts.
TEST_F(SaleController, PromoterCopyIsTakenAtTheSaleAndAnUnknownPromoterLeavesItEmpty)
{
    SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
    SeedPromoter(3, QStringLiteral("Ana Promoter"), QStringLiteral("123.456.789-09"));
    TPDVVendaCTR ctr;
    // Two tickets for promoter 3 produce the first two rows.
    Choose(ctr, {{45, 2}}, 30, 3);
    ctr.Finalizar();
    // Promoter 99 does not exist yet, so this row stores four empty texts, which join to "|||".
    Choose(ctr, {{45, 1}}, 30, 99);
    ctr.Finalizar();
    // A promoter registered on the open screen is credited once the list is read again.
    SeedPromoter(99, QStringLiteral("Bruno Novo"), QStringLiteral("987.654.321-00"));
    // The controller keeps its own promoter list, so a promoter added after creation is found only
    // after RefreshPromoter.
    ctr.RefreshPromoter();
    Choose(ctr, {{45, 1}}, 30, 99);
    ctr.Finalizar();
    // Later edits of the registry change no ticket sold.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE PROMOTER SET PRO_NOME = 'Ana Maria' WHERE PRO_ID = 3"));
    // Both promoters show the same phone and e-mail, which are not passed to SeedPromoter. The
    // first two rows keep the old name despite the UPDATE.
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_PROMOTER_NOME || '|' || VEN_PROMOTER_CPF || '|' || VEN_PROMOTER_FONE "
                                    "|| '|' || VEN_PROMOTER_EMAIL FROM VENDA ORDER BY VEN_ID")),
              (QStringList{"Ana Promoter|123.456.789-09|(41) 99999-0000|promoter@exemplo.com.br",
                           "Ana Promoter|123.456.789-09|(41) 99999-0000|promoter@exemplo.com.br", "|||",
                           "Bruno Novo|987.654.321-00|(41) 99999-0000|promoter@exemplo.com.br"}));
    QStringList nomes;
    // The list is ordered by name. It still shows the name read at RefreshPromoter, not the later
    // "Ana Maria", since it is not read again.
    for (const TTavoRow& row : ctr.Promoter().Rows())
        nomes << row.AsString(QStringLiteral("PRO_NOME"));
    EXPECT_EQ(nomes, (QStringList{"Ana Promoter", "Bruno Novo"})) << "by name";
}

// Each case adds a trigger that aborts the fourth insert into one table, when its count is already
// 3. Finalizar must then remove every row of both tables and report the trigger's text.
TEST_F(SaleController, FailureAtTheFourthOfFiveTicketsStoresNothingOfThePurchase)
{
    SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
    SeedTipo(46, 30, QStringLiteral("Camarote Norte"), Reais(50), Reais(25), Reais(25));
    const struct {
        const char* where;
        const char* trigger;
    } cases[] = {
        {"sale row", "CREATE TRIGGER Falha BEFORE INSERT ON VENDA WHEN (SELECT COUNT(*) FROM VENDA) = 3 "
                     "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"},
        {"cash credit", "CREATE TRIGGER Falha BEFORE INSERT ON CAIXA WHEN (SELECT COUNT(*) FROM CAIXA) = 3 "
                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        sql::Connection& db = TPDVDatabase::Connection();
        // Both tables are emptied so the trigger's count starts at zero in each case.
        db.exec(QStringLiteral("DELETE FROM VENDA"));
        db.exec(QStringLiteral("DELETE FROM CAIXA"));
        db.exec(QString::fromLatin1(c.trigger));

        TPDVVendaCTR ctr;
        Choose(ctr, {{45, 3}, {46, 2}});
        try {
            // This fails at ticket 4 in the VENDA case, or at the fourth credit in the CAIXA case.
            ctr.Finalizar();
            ADD_FAILURE() << "stored despite the failure";
        } catch (const EPDVVendaCTRException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("disco cheio"));
        }
        // No rows remain in either table: the three already written are undone along with the
        // failed one.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 0);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA")), 0);
        // The failure is also written to the error log, prefixed by the controller and method
        // name.
        EXPECT_THAT(LoggedErrors().join(u'\n').toStdString(), HasSubstr("TVendaCTR.Finalizar: disco cheio"));

        // The same screen then sells the purchase whole: nothing of the
        // failed attempt is written with it.
        db.exec(QStringLiteral("DROP TRIGGER Falha"));
        // No Choose call is made, so the chosen items survived the failed call. The ids start
        // again at 1 and five rows are stored in each table.
        EXPECT_EQ(ctr.Finalizar(), (QList<qint64>{1, 2, 3, 4, 5}));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VENDA")), 5);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA")), 5);
    }
}

// Sale windows are compared with the terminal's local wall clock. Both ends of a window are
// included, and an end date without an hour lasts the whole day.
TEST_F(SaleController, SaleWindowsFollowTheTerminalsLocalTimeBothEndsIncluded)
{
    // Away from universal time: the engine's own clock would be three hours ahead.
    ScopedTimeZone zone("America/Sao_Paulo");
    sql::Connection& db = TPDVDatabase::Connection();
    SeedTipo(50, 30, QStringLiteral("Ate hoje"), Reais(10), Reais(5), Reais(5));
    SeedTipo(51, 30, QStringLiteral("A partir das 20h"), Reais(10), Reais(5), Reais(5));
    SeedTipo(52, 30, QStringLiteral("Bilheteria"), Reais(10), Reais(5), Reais(5), true);
    SeedTipo(53, 30, QStringLiteral("Sem janela"), Reais(10), Reais(5), Reais(5));
    SeedTipo(54, 30, QStringLiteral("Ate hoje sem hora"), Reais(10), Reais(5), Reais(5));
    SeedTipo(55, 30, QStringLiteral("Excluido"), Reais(10), Reais(5), Reais(5));
    SeedTipo(56, 30, QStringLiteral("Inativo"), Reais(10), Reais(5), Reais(5));
    // Type 50 ends at 23:59:59 on the test day, type 51 starts at 20:00:00 that day, and type 54
    // has an end date but no hour.
    db.exec(QStringLiteral("UPDATE INGRESSO SET ING_DT_FIM = '2026-05-20', ING_HR_FIM = '23:59:59' WHERE ING_ID = 50"));
    db.exec(QStringLiteral("UPDATE INGRESSO SET ING_DT_INICIO = '2026-05-20', ING_HR_INICIO = '20:00:00' WHERE ING_ID = 51"));
    db.exec(QStringLiteral("UPDATE INGRESSO SET ING_DT_FIM = '2026-05-20' WHERE ING_ID = 54"));
    db.exec(QStringLiteral("UPDATE INGRESSO SET ING_EXCLUIDO = 'S' WHERE ING_ID = 55"));
    db.exec(QStringLiteral("UPDATE INGRESSO SET ING_SITUACAO = 'Inativo' WHERE ING_ID = 56"));

    // At 19:59:59 type 51 is not open yet; at 20:00:00 it is. At 23:59:59 types 50 and 54 are
    // still offered, and at midnight both are gone. Types 52 (box office), 55 (deleted) and 56
    // (inactive) never appear on an ordinary point.
    const struct {
        QDateTime moment;
        QList<qint64> offered;
    } cases[] = {
        {QDateTime(QDate(2026, 5, 20), QTime(19, 59, 59)), {50, 53, 54}},
        {QDateTime(QDate(2026, 5, 20), QTime(20, 0, 0)), {50, 51, 53, 54}},
        {QDateTime(QDate(2026, 5, 20), QTime(23, 59, 59)), {50, 51, 53, 54}},
        {QDateTime(QDate(2026, 5, 21), QTime(0, 0, 0)), {51, 53}},
    };
    TPDVVendaCTR ctr;
    for (const auto& c : cases) {
        Clock::setFixed(c.moment);
        // Each reload reads the offer again under the clock that was just fixed.
        ctr.RefreshEventosAndIngressosAndCamarotes();
        EXPECT_EQ(Offered(ctr), c.offered) << c.moment.toString(Qt::ISODate).toStdString();
    }

    // A box office sells the box-office types only.
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(23, 59, 59)));
    // The point becomes a box office, and PontoVendaBC is refreshed so a new controller sees the
    // change. The box-office type 52 is then the only one offered.
    db.exec(QStringLiteral("UPDATE PONTO_VENDA SET POV_BILHETERIA = 1"));
    PontoVendaBC().Refresh();
    TPDVVendaCTR bilheteria;
    EXPECT_EQ(Offered(bilheteria), QList<qint64>{52});
}

// Of events 30 to 33, only 30 (open) and 32 (cancelled) are offered; the finalized and the deleted
// ones drop out. The current event's boxes are listed by number.
TEST_F(SaleController, OffersTheOpenAndCancelledEventsOfItsPointOfSaleWithTheirBoxes)
{
    sql::Connection& db = TPDVDatabase::Connection();
    test::SeedEvento(31, 1, QStringLiteral("Finalizado"));
    test::SeedEvento(32, 1, QStringLiteral("Cancelado"));
    test::SeedEvento(33, 1, QStringLiteral("Retirado"));
    db.exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Finalizado' WHERE EVE_ID = 31"));
    db.exec(QStringLiteral("UPDATE EVENTO SET EVE_SITUACAO = 'Cancelado' WHERE EVE_ID = 32"));
    db.exec(QStringLiteral("UPDATE EVENTO SET EVE_EXCLUIDO = 'S' WHERE EVE_ID = 33"));
    SeedTipo(45, 30, QStringLiteral("Pista"), Reais(120), Reais(60), Reais(60));
    SeedTipo(47, 32, QStringLiteral("Pista 32"), Reais(120), Reais(60), Reais(60));
    for (const auto& [id, numero, situacao] :
         {std::tuple{5, 2, "Ativo"}, std::tuple{6, 1, "Vendido"}, std::tuple{7, 3, "Inativo"}})
        db.exec(QStringLiteral("INSERT INTO CAMAROTE (CAM_ID, CAM_EVE_ID, CAM_NUMERO, CAM_DESCRICAO, CAM_VALOR, "
                               "CAM_SITUACAO, CAM_EXCLUIDO) VALUES (?, 30, ?, 'Camarote', 800, ?, 'N')"),
                {id, numero, QString::fromLatin1(situacao)});

    TPDVVendaCTR ctr;
    // Each of the two built-in template names is stored once, so the count reads as "2".
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO WHERE IMP_NOME IN (?, ?)"),
                     {ImpressaoIngressoTemplate, ImpressaoCamaroteTemplate}),
              QStringList{"2"})
        << "the built-in templates are stored at creation";
    QList<qint64> eventos;
    for (const TTavoRow& row : ctr.Evento().Rows())
        eventos << row.AsInt64(QStringLiteral("EVE_ID"));
    EXPECT_EQ(eventos, (QList<qint64>{30, 32}));
    EXPECT_EQ(ctr.Evento().Current().AsString(QStringLiteral("ORG_NOME")), QStringLiteral("Tavo Produções"));
    EXPECT_EQ(Offered(ctr), QList<qint64>{45});
    QList<qint64> camarotes;
    for (const TTavoRow& row : ctr.Camarote().Rows())
        camarotes << row.AsInt64(QStringLiteral("CAM_ID"));
    // Box 6 (number 1) comes before box 5 (number 2). Sold box 6 is still listed, and inactive box
    // 7 is left out.
    EXPECT_EQ(camarotes, (QList<qint64>{6, 5})) << "by box number";

    // After moving to event 32 and reloading, only its type 47 is offered. It has no boxes, and no
    // register was opened for it.
    ASSERT_TRUE(ctr.LocateEvento(32));
    ctr.RefreshIngressosVendidos();
    EXPECT_EQ(Offered(ctr), QList<qint64>{47});
    EXPECT_TRUE(ctr.Camarote().IsEmpty());
    EXPECT_FALSE(ctr.IsOpenCash());
}

// Editing a template needs a designer from a registered factory, and without one the controller
// throws. Restoring deletes the stored layout, and the next Configurar stores the built-in one
// again before the designer opens.
TEST_F(SaleController, TemplatesAreEditedInTheRegisteredDesignerAndRestoredToTheBuiltInOnes)
{
    // This stub only records which editor was opened. Its restore methods do nothing, so any
    // change to IMPRESSAO comes from the controller.
    struct Designer : IPDVImpressaoTemplates {
        explicit Designer(QStringList& calls) : m_calls(calls) {}
        void ConfigurarImpressaoIngresso() override { m_calls << QStringLiteral("ingresso"); }
        void RestaurarImpressaoIngresso() override {}
        void ConfigurarImpressaoCamarote() override { m_calls << QStringLiteral("camarote"); }
        void RestaurarImpressaoCamarote() override {}
        QStringList& m_calls;
    };
    const QString stored = QStringLiteral("SELECT IMP_NOME FROM IMPRESSAO ORDER BY IMP_NOME");
    TPDVVendaCTR ctr;
    try {
        ctr.ConfigurarImpressaoIngresso();
        ADD_FAILURE() << "no designer registered";
    } catch (const EPDVVendaCTRException& e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("não está disponível"));
    }
    QStringList calls;
    // The factory captures calls by reference. It is unregistered below so later tests see no
    // designer and the list is never used after this test ends.
    TPDVImpressaoTemplates::RegisterFactory([&calls] { return std::make_unique<Designer>(calls); });
    ctr.RestaurarImpressaoIngresso();
    EXPECT_EQ(Column(stored), QStringList{ImpressaoCamaroteTemplate});
    EXPECT_EQ(ctr.ImpressaoConfig().RecordCount(), 1);
    ctr.ConfigurarImpressaoIngresso(); // the designer opens on the built-in layout again
    ctr.ConfigurarImpressaoCamarote();
    TPDVImpressaoTemplates::RegisterFactory({});
    EXPECT_EQ(calls, (QStringList{"ingresso", "camarote"}));
    EXPECT_EQ(Column(stored), (QStringList{ImpressaoCamaroteTemplate, ImpressaoIngressoTemplate}));
    ctr.RestaurarImpressaoCamarote();
    TPDVVendaCTR next;
    EXPECT_EQ(next.ImpressaoConfig().RecordCount(), 2) << "the next controller stores the built-in layout again";
}

// Dropping PROMOTER makes the constructor's loading fail. The constructor must both throw and log
// the error under DataModuleCreate.
TEST_F(SaleController, CreationFailureIsLoggedAndRaised)
{
    TPDVDatabase::Connection().exec(QStringLiteral("DROP TABLE PROMOTER"));
    EXPECT_ANY_THROW(TPDVVendaCTR());
    EXPECT_THAT(LoggedErrors().join(u'\n').toStdString(), HasSubstr("TVendaCTR.DataModuleCreate: "));
}

} // namespace
