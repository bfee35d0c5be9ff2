// Box sales at the controller, against the central-service simulator: the
// box choice and its online check, the sale the service confirms (recorded
// with its cash credit in one transaction), refusals, a confirmation that
// gets no answer, and the finishing sequence the screen runs.
#include "BoxFixture.h"

#include "boxes/Tavo.PDV.Camarote.View.h"

#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Currency.h"
#include "store/Tavo.PDV.Database.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QJsonArray>
#include <functional>
#include <optional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Count;
using ::testing::HasSubstr;

namespace {

using test::kLagoHistorico;
const QString kBoxRow = QStringLiteral(
    "SELECT CAM_SITUACAO || '|' || COALESCE(CAM_VENDA_NOME, '') || '|' || COALESCE(CAM_VENDA_CPF, '') || '|' || "
    "COALESCE(CAM_VENDA_TELEFONE, '') || '|' || COALESCE(CAM_VENDA_EMAIL, '') || '|' || "
    "COALESCE(CAM_VENDA_DATAHORA, '') FROM CAMAROTE WHERE CAM_ID = ?");
const QString kUnsoldLago = QStringLiteral("Ativo|||||");

class BoxSale : public test::BoxFixture {
protected:
    static QString LagoRow() { return Column(kBoxRow, {Lago}).value(0); }
    static int CashRows() { return Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA")); }
    static std::string Messages(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }
    // What FinalizarCamarote raised as E; nothing when it raised nothing.
    template <class E> static std::optional<E> Falha(TPDVCamaroteCTR& ctr)
    {
        try {
            ctr.FinalizarCamarote();
        } catch (const E& e) {
            return e;
        }
        return std::nullopt;
    }
};

TEST_F(BoxSale, AcceptedSaleIsRecordedWithOneCreditOfTheBoxPriceAndPrintsOneVoucherPerPass)
{
    TPDVCaixaBC().OpenControle(PontoVenda, Evento, Currency::fromCents(10000), QStringLiteral("ANA"));
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago, {QStringLiteral("ANA PAULA SOUZA"), QStringLiteral("529.982.247-25 ")});
    ASSERT_TRUE(ctr.SelecionarCamarote().disponivel);
    ctr.FinalizarCamarote();

    // The service holds the sale, the CPF in its formatted form.
    const QJsonArray held = m_sim.CamaroteVendas();
    ASSERT_EQ(held.size(), 1);
    const QJsonObject sale = held[0].toObject();
    EXPECT_EQ(sale[QStringLiteral("eventoId")].toInteger(), Evento);
    EXPECT_EQ(sale[QStringLiteral("pontoVendaId")].toInteger(), PontoVenda);
    EXPECT_EQ(sale[QStringLiteral("camaroteId")].toInteger(), Lago);
    const QJsonObject buyer = sale[QStringLiteral("comprador")].toObject();
    EXPECT_EQ(buyer[QStringLiteral("nome")].toString(), QStringLiteral("ANA PAULA SOUZA"));
    EXPECT_EQ(buyer[QStringLiteral("cpf")].toString(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(buyer[QStringLiteral("telefone")].toString(), QStringLiteral("(62) 99876-5432"));
    EXPECT_EQ(m_sim.CamaroteSituacao(Lago), QStringLiteral("Vendido"));

    // The local box carries the buyer and the moment; it is in the reports.
    EXPECT_EQ(LagoRow(), QStringLiteral("Vendido|ANA PAULA SOUZA|529.982.247-25|(62) 99876-5432|ana@exemplo.com.br|"
                                        "2026-12-10 10:00:05.000"));
    EXPECT_EQ(Column(QStringLiteral("SELECT CAM_RELATORIO || '|' || CAM_VENDA_PONTO FROM CAMAROTE WHERE CAM_ID = ?"),
                     {Lago}),
              QStringList{"1|11"});
    // One credit of the box price, in the open control, whatever was paid.
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT CAX_TIPO || '|' || CAX_VALOR || '|' || CAX_EVE_ID || '|' || CAX_POV_ID || '|' || "
                  "(CAX_CAC_ID = CAC_ID) || '|' || (CAX_CONTROLE_ID = CAC_CONTROLE_ID) || '|' || CAX_ONLINE "
                  "FROM CAIXA, CAIXA_CONTROLE WHERE CAX_HISTORICO = ?"),
                     {kLagoHistorico}),
              QStringList{"1|500|101|11|1|1|N"});
    EXPECT_EQ(CashRows(), 2) << "the opening float and the box";

    ctr.ImprimirCamarote();
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 3u) << "one voucher per pass";
    for (const auto& job : jobs) {
        EXPECT_EQ(job.document, QStringLiteral("Camarote"));
        EXPECT_THAT(test::Squeezed(job.text).toStdString(), HasSubstr("Nome:ANAPAULASOUZA"));
        EXPECT_THAT(test::Squeezed(job.text).toStdString(), HasSubstr("|Camarote:205|"));
    }
    EXPECT_TRUE(m_messages->texts().isEmpty()) << Messages(m_messages->texts());

    // The next download brings the service's state and keeps the buyer.
    SyncEventos();
    EXPECT_THAT(LagoRow().toStdString(),
                testing::StartsWith("Vendido|ANA PAULA SOUZA|529.982.247-25|(62) 99876-5432|ana@exemplo.com.br|"));
}

TEST_F(BoxSale, AnEmptyCpfStaysEmpty)
{
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Sombra, {QStringLiteral("JOSE"), QString()});
    ctr.FinalizarCamarote();
    ASSERT_EQ(m_sim.CamaroteVendas().size(), 1);
    EXPECT_EQ(m_sim.CamaroteVendas()[0][QStringLiteral("comprador")][QStringLiteral("cpf")].toString(), QString());
    EXPECT_EQ(Column(QStringLiteral("SELECT COALESCE(CAM_VENDA_CPF, 'NULL') FROM CAMAROTE WHERE CAM_ID = ?"), {Sombra}),
              QStringList{""});
}

// The box choice: what is asked, what is warned, and what the list shows afterwards.
const QString kOnlineVendido =
    QStringLiteral("ATENÇÃO! A situação online do camarote é ***Vendido***. Impossível realizar esta venda!");

struct ChoiceCase {
    const char* name;
    std::function<void(centralsim::CentralSim&, test::InternetSwitch&)> arrange;
    bool passes;
    QString warning;
    bool resync;
    QString listedAfterwards; // the box's situation in the controller's list; empty: no longer listed
};

class BoxChoice : public BoxSale, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(BoxChoice, TheServiceIsAskedAndAFailedCheckBringsItsState)
{
    const ChoiceCase& c = GetParam();
    c.arrange(m_sim, m_internet);
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    ctr.VendaCamarote().EmptyDataSet();
    m_sim.ClearRequests();

    EXPECT_EQ(TPDVCamaroteView::SelecionarCamarote(ctr), c.passes);
    EXPECT_EQ(m_messages->texts(), c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    EXPECT_EQ(BoxRequests().value(0), QStringLiteral("GET /rest/camarotes/205/situacao"));
    EXPECT_EQ(Downloads() > 0, c.resync);
    EXPECT_EQ(m_waitTexts, c.resync ? QStringList{"Sincronizando todos os dados..."} : QStringList());
    if (c.passes) {
        EXPECT_EQ(ctr.VendaCamarote().Rows().front().AsInt64(QStringLiteral("CAM_ID")), Lago);
        EXPECT_EQ(ctr.VendaCamarote().Rows().front().AsInt64(QStringLiteral("EVE_ID")), Evento);
    } else {
        EXPECT_TRUE(ctr.VendaCamarote().IsEmpty()) << "nothing stored for a refused box";
    }
    QString listed;
    for (const TTavoRow& row : ctr.Camarote().Rows())
        if (row.AsInt64(QStringLiteral("CAM_ID")) == Lago)
            listed = row.AsString(QStringLiteral("CAM_SITUACAO"));
    EXPECT_EQ(listed, c.listedAfterwards);
    EXPECT_EQ(CashRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, BoxChoice,
    testing::Values(
        ChoiceCase{"Ativo", [](auto&, auto&) {}, true, {}, false, QStringLiteral("Ativo")},
        ChoiceCase{"VendidoEmOutroPonto",
                   [](centralsim::CentralSim& sim, auto&) {
                       EXPECT_EQ(sim.VenderCamarote(test::BoxFixture::VendaDe(test::BoxFixture::Lago, 12,
                                                                              QStringLiteral("111.444.777-35"))),
                                 200);
                   },
                   false, kOnlineVendido, true, QStringLiteral("Vendido")},
        ChoiceCase{"Inativado",
                   [](centralsim::CentralSim& sim, auto&) {
                       EXPECT_TRUE(sim.SetCamaroteSituacao(test::BoxFixture::Lago, QStringLiteral("Inativo")));
                   },
                   false,
                   QStringLiteral("ATENÇÃO! A situação online do camarote é ***Inativo***. Impossível realizar esta "
                                  "venda!"),
                   true, QString()},
        ChoiceCase{"DesconhecidoNoServidor",
                   [](centralsim::CentralSim& sim, auto&) { sim.FailWithStatus("/rest/camarotes/205/situacao", 404); },
                   false, {}, true, QStringLiteral("Ativo")},
        // Only "Ativo", written so, is for sale: anything else the service
        // says refuses the sale with the text it sent.
        ChoiceCase{"SituacaoNula",
                   [](centralsim::CentralSim& sim, auto&) {
                       sim.FailWithStatus("/rest/camarotes/205/situacao", 200, R"({"situacao":null})");
                   },
                   false,
                   QStringLiteral("ATENÇÃO! A situação online do camarote é ***null***. Impossível realizar esta "
                                  "venda!"),
                   true, QStringLiteral("Ativo")},
        ChoiceCase{"SituacaoAusente",
                   [](centralsim::CentralSim& sim, auto&) {
                       sim.FailWithStatus("/rest/camarotes/205/situacao", 200, "{}");
                   },
                   false,
                   QStringLiteral("ATENÇÃO! A situação online do camarote é ***(vazia)***. Impossível realizar esta "
                                  "venda!"),
                   true, QStringLiteral("Ativo")},
        ChoiceCase{"VendidoEmMaiusculas",
                   [](centralsim::CentralSim& sim, auto&) {
                       EXPECT_TRUE(sim.SetCamaroteSituacao(test::BoxFixture::Lago, QStringLiteral("VENDIDO")));
                   },
                   false,
                   QStringLiteral("ATENÇÃO! A situação online do camarote é ***VENDIDO***. Impossível realizar esta "
                                  "venda!"),
                   true, QString()},
        ChoiceCase{"PalavraDesconhecida",
                   [](centralsim::CentralSim& sim, auto&) {
                       EXPECT_TRUE(sim.SetCamaroteSituacao(test::BoxFixture::Lago, QStringLiteral("Reservado")));
                   },
                   false,
                   QStringLiteral("ATENÇÃO! A situação online do camarote é ***Reservado***. Impossível realizar "
                                  "esta venda!"),
                   true, QString()},
        ChoiceCase{"SemInternetParaSincronizar",
                   [](centralsim::CentralSim& sim, test::InternetSwitch& internet) {
                       EXPECT_TRUE(sim.SetCamaroteSituacao(test::BoxFixture::Lago, QStringLiteral("Vendido")));
                       internet.set(false);
                   },
                   false, kOnlineVendido, false, QStringLiteral("Ativo")}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(BoxSale, ABoxSoldHereIsRefusedWithoutAskingTheService)
{
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE CAMAROTE SET CAM_SITUACAO = 'Vendido' WHERE CAM_ID = ?"),
                                    {Lago});
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    ctr.VendaCamarote().EmptyDataSet();
    EXPECT_FALSE(TPDVCamaroteView::SelecionarCamarote(ctr));
    EXPECT_EQ(m_messages->texts(), QStringList{"ATENÇÃO! Você deve selecionar um camarote ***Ativo***!"});
    EXPECT_EQ(m_messages->messages().front().Severity, TSeverity::Warning);
    EXPECT_TRUE(m_sim.Requests().empty());
    EXPECT_TRUE(ctr.VendaCamarote().IsEmpty());
}

// The service refuses: nothing is recorded, the failure is logged and raised.
struct RefusalCase {
    const char* name;
    std::function<void(centralsim::CentralSim&)> arrange;
    std::string message;
};

class BoxRefusal : public BoxSale, public testing::WithParamInterface<RefusalCase> {};

TEST_P(BoxRefusal, LeavesTheBoxAndTheCashBookUntouched)
{
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    GetParam().arrange(m_sim);
    const auto refusal = Falha<EPDVVendaCTRException>(ctr);
    ASSERT_TRUE(refusal) << "no refusal";
    EXPECT_EQ(dynamic_cast<const EPDVCamaroteSemConfirmacaoException*>(&*refusal), nullptr)
        << "an answer is not a missing answer";
    EXPECT_THAT(refusal->message().toStdString(), HasSubstr(GetParam().message));
    EXPECT_EQ(LagoRow(), kUnsoldLago);
    EXPECT_EQ(CashRows(), 0);
    ASSERT_FALSE(test::LoggedErrors(folder()).isEmpty());
    EXPECT_THAT(test::LoggedErrors(folder()).last().toStdString(), HasSubstr("TPDVVendaCTR.FinalizarCamarote: "));
    EXPECT_THROW(ctr.ImprimirCamarote(), EPDVVendaCTRException) << "no voucher for a box that was not sold";
    EXPECT_TRUE(Output().files().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BoxRefusal,
    testing::Values(RefusalCase{"VendidoEntreAConsultaEAConfirmacao",
                                [](centralsim::CentralSim& sim) {
                                    sim.VenderCamarote(test::BoxFixture::VendaDe(test::BoxFixture::Lago, 12,
                                                                                 QStringLiteral("111.444.777-35")));
                                },
                                "Camarote já vendido"},
                    RefusalCase{"CamaroteDesconhecido",
                                [](centralsim::CentralSim& sim) { sim.FailWithStatus("/rest/camarotes/venda", 404); },
                                "Não foi possível confirmar a venda do camarote. Repita o processo de venda."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The confirmation goes out and no answer comes back.
TEST_F(BoxSale, ADroppedConfirmationRecordsNothingAndTheServiceIsAskedAgain)
{
    m_sim.DropConnection("/rest/camarotes/venda");
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    const auto e = Falha<EPDVCamaroteSemConfirmacaoException>(ctr);
    ASSERT_TRUE(e) << "no failure";
    EXPECT_EQ(e->Situacao(), QStringLiteral("Ativo"));
    EXPECT_TRUE(e->PodeTentarNovamente());
    EXPECT_THAT(e->message().toStdString(), HasSubstr("O servidor informa que o camarote está ***Ativo***"));
    EXPECT_THAT(e->message().toStdString(), HasSubstr("nada foi registrado neste terminal"));
    EXPECT_EQ(BoxRequests(), (QStringList{"POST /rest/camarotes/venda", "GET /rest/camarotes/205/situacao"}));
    EXPECT_EQ(LagoRow(), kUnsoldLago);
    EXPECT_EQ(CashRows(), 0);
    EXPECT_TRUE(m_sim.CamaroteVendas().isEmpty());

    // The next attempt finds the box still for sale and sells it once.
    m_sim.ClearFailures();
    ctr.FinalizarCamarote();
    EXPECT_EQ(m_sim.CamaroteVendas().size(), 1);
    EXPECT_THAT(LagoRow().toStdString(), testing::StartsWith("Vendido|ANA PAULA SOUZA|"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_HISTORICO = ?"), {kLagoHistorico}), 1);
}

TEST_F(BoxSale, AnAnswerLostAfterTheServiceStoredTheSaleIsRecordedAtOnce)
{
    // The service stored this terminal's sale; its answer never arrived. The
    // box shows sold, and the catalogue names this point of sale as buyer.
    EXPECT_EQ(m_sim.VenderCamarote(VendaDe(Lago, PontoVenda, QStringLiteral("529.982.247-25"))), 200);
    m_sim.DropConnection("/rest/camarotes/venda");
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    EXPECT_FALSE(Falha<EPDVVendaCTRException>(ctr)) << "recorded as a confirmed sale";
    EXPECT_EQ(m_sim.CamaroteVendas().size(), 1) << "sold once";
    EXPECT_THAT(LagoRow().toStdString(), testing::StartsWith("Vendido|ANA PAULA SOUZA|529.982.247-25|"));
    EXPECT_EQ(CashRows(), 1);

    m_sim.ClearFailures();
    SyncEventos();
    EXPECT_EQ(CashRows(), 1) << "the next synchronization records nothing again";
}

TEST_F(BoxSale, AnUnansweredConfirmationOfABoxSoldToAnotherBuyerIsRefusedOnTheNextAttempt)
{
    m_sim.VenderCamarote(VendaDe(Lago, 12, QStringLiteral("111.444.777-35")));
    m_sim.DropConnection("/rest/camarotes/venda");
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    const auto e = Falha<EPDVCamaroteSemConfirmacaoException>(ctr);
    ASSERT_TRUE(e) << "no failure";
    EXPECT_FALSE(e->PodeTentarNovamente()) << "the catalogue names the other point of sale";
    EXPECT_THAT(e->message().toStdString(), HasSubstr("***Vendido*** por outro ponto de venda"));
    m_sim.ClearFailures();
    EXPECT_THROW(ctr.FinalizarCamarote(), EPDVVendaCTRException);
    // The box shows the service's sale (the catalogue was read), none of this terminal.
    EXPECT_THAT(LagoRow().toStdString(), testing::StartsWith("Vendido|OUTRO COMPRADOR|111.444.777-35|"));
    EXPECT_EQ(CashRows(), 0);
}

TEST_F(BoxSale, WhenTheServiceCannotBeAskedEitherTheCashierIsToldNothingWasRecorded)
{
    m_sim.DropConnection("/rest/camarotes/venda");
    m_sim.DropConnection("/rest/camarotes/205/situacao");
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    const auto e = Falha<EPDVCamaroteSemConfirmacaoException>(ctr);
    ASSERT_TRUE(e) << "no failure";
    EXPECT_EQ(e->Situacao(), QString());
    // The service tells a repeat of this sale apart, so trying again is safe.
    EXPECT_TRUE(e->PodeTentarNovamente());
    EXPECT_THAT(e->message().toStdString(), HasSubstr("Também não foi possível consultar a situação do camarote"));
    EXPECT_EQ(LagoRow(), kUnsoldLago);
}

// The service accepted; the terminal cannot write: the cashier learns that
// the box is sold, and nothing half-written stays behind.
TEST_F(BoxSale, ALocalFailureAfterTheServiceAcceptedSaysTheBoxIsSoldAndWritesNothingHalfway)
{
    sql::Connection& db = TPDVDatabase::Connection();
    db.exec(QStringLiteral("CREATE TRIGGER SEM_ESPACO BEFORE INSERT ON CAIXA "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    const auto e = Falha<EPDVCamaroteVendidoException>(ctr);
    ASSERT_TRUE(e) << "no failure";
    const std::string text = e->message().toStdString();
    EXPECT_THAT(text, HasSubstr("O camarote \"Camarote Lago (8 pessoas)\" foi vendido no servidor"));
    EXPECT_THAT(text, HasSubstr("database or disk is full"));
    EXPECT_THAT(text, HasSubstr("O valor de R$ 500,00 não foi lançado no caixa."));
    EXPECT_THAT(text, HasSubstr("\"Reimpressão\""));
    EXPECT_EQ(m_sim.CamaroteVendas().size(), 1);
    EXPECT_EQ(LagoRow(), kUnsoldLago) << "the box update went back with the credit";
    EXPECT_EQ(CashRows(), 0);
    EXPECT_THAT(test::LoggedErrors(folder()).last().toStdString(), HasSubstr("TPDVVendaCTR.FinalizarCamarote: "));

    // After the synchronization the box carries the service's sale and its vouchers print.
    db.exec(QStringLiteral("DROP TRIGGER SEM_ESPACO"));
    SyncEventos();
    EXPECT_THAT(LagoRow().toStdString(), testing::StartsWith("Vendido|ANA PAULA SOUZA|529.982.247-25|"));
    ctr.ImprimirCamarotes({Lago});
    EXPECT_EQ(Output().files().size(), 3);
}

// --- the finishing sequence the screen runs ---------------------------------

TEST_F(BoxSale, FinishingSellsPrintsAndSendsTheCredit)
{
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Sombra);
    EXPECT_EQ(TPDVCamaroteView::FinalizarImprimirSincronizar(ctr), TPDVCamaroteFinalizacao::Encerrada);
    EXPECT_EQ(m_waitTexts, (QStringList{"Finalizando e Imprimindo...", "Sincronizando todos os dados..."}));
    EXPECT_TRUE(m_messages->texts().isEmpty()) << Messages(m_messages->texts());
    EXPECT_EQ(Output().files().size(), 1) << "a box without passes prints one voucher";
    const QJsonArray caixas = m_sim.Caixas();
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0][QStringLiteral("historico")].toString(), QStringLiteral("CAMAROTE SOMBRA"));
    EXPECT_EQ(caixas[0][QStringLiteral("valor")].toDouble(), 800.0);
    EXPECT_EQ(Column(QStringLiteral("SELECT CAM_SITUACAO FROM CAMAROTE WHERE CAM_ID = ?"), {Sombra}),
              QStringList{"Vendido"});
}

struct RetryCase {
    const char* name;
    bool tryAgain;
    TPDVCamaroteFinalizacao result;
    int sold;
};

class BoxRetry : public BoxSale, public testing::WithParamInterface<RetryCase> {};

TEST_P(BoxRetry, AfterADroppedConfirmationTheCashierIsToldWhatTheServiceSaysAndChooses)
{
    const RetryCase& c = GetParam();
    m_sim.DropConnection("/rest/camarotes/venda");
    // By the second attempt the line is back.
    int attempts = 0;
    TPDVVendaCTR::SetForegroundRunner([&](const std::function<void()>& step, const QString& text) {
        m_waitTexts << text;
        if (text == QStringLiteral("Finalizando e Imprimindo...") && ++attempts == 2)
            m_sim.ClearFailures();
        step();
    });
    m_messages->answer(c.tryAgain ? TAnswer::Yes : TAnswer::No);
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);

    EXPECT_EQ(TPDVCamaroteView::FinalizarImprimirSincronizar(ctr), c.result);
    ASSERT_EQ(m_messages->questions().size(), 1u);
    EXPECT_THAT(m_messages->questions()[0].Text.toStdString(), HasSubstr("***Ativo***"));
    EXPECT_THAT(m_messages->questions()[0].Text.toStdString(), testing::EndsWith("\r\n\r\nDeseja tentar novamente?"));
    EXPECT_EQ(m_messages->questions()[0].DefaultButton, TAnswer::No);
    EXPECT_TRUE(m_messages->texts().isEmpty()) << Messages(m_messages->texts());
    EXPECT_EQ(attempts, c.tryAgain ? 2 : 1);
    EXPECT_EQ(m_sim.CamaroteVendas().size(), c.sold);
    EXPECT_EQ(CashRows(), c.sold);
    EXPECT_EQ(Output().files().size(), c.sold * 3);
    // Either way the last step brings the service's state.
    EXPECT_EQ(m_waitTexts.last(), QStringLiteral("Sincronizando todos os dados..."));
}

INSTANTIATE_TEST_SUITE_P(Answers, BoxRetry,
                         testing::Values(RetryCase{"TentaNovamente", true, TPDVCamaroteFinalizacao::Encerrada, 1},
                                         RetryCase{"Desiste", false, TPDVCamaroteFinalizacao::NaoConcluida, 0}),
                         [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// The controller alone: each outcome is in its result, nothing is shown or
// asked, and nothing is sent after a failure until the screen asks for it.
TEST_F(BoxSale, TheControllerReportsWhatItStoredAndWhatFailedAndShowsNothing)
{
    {
        SCOPED_TRACE("no clear answer");
        m_sim.DropConnection("/rest/camarotes/venda");
        TPDVCamaroteCTR ctr;
        Prepare(ctr, Lago);
        const TPDVFinalizacao fim = ctr.FinalizarImprimirSincronizarCamarote();
        EXPECT_EQ(fim.falha, TPDVFinalizacao::Falha::SemConfirmacao);
        EXPECT_TRUE(fim.podeRepetir);
        EXPECT_THAT(fim.motivo.toStdString(), HasSubstr("***Ativo***"));
        EXPECT_FALSE(fim.Registrada());
        EXPECT_EQ(m_waitTexts, QStringList{"Finalizando e Imprimindo..."});
        const TPDVFinalizacao depois = ctr.DesistirSemConfirmacao();
        EXPECT_FALSE(depois.Registrada());
        EXPECT_EQ(m_waitTexts.last(), QStringLiteral("Sincronizando todos os dados..."));
        m_sim.ClearFailures();
    }
    {
        SCOPED_TRACE("vouchers not printed");
        m_waitTexts.clear();
        test::RefusingOutput refusing(Output(), 2);
        ReportOutput::install(&refusing);
        TPDVCamaroteCTR ctr;
        Prepare(ctr, Lago);
        const TPDVFinalizacao fim = ctr.FinalizarImprimirSincronizarCamarote();
        ReportOutput::install(&Output());
        EXPECT_EQ(fim.falha, TPDVFinalizacao::Falha::Entrega);
        EXPECT_EQ(fim.registrados, QList<qint64>{Lago});
        EXPECT_FALSE(fim.entregue);
        EXPECT_FALSE(fim.motivo.isEmpty());
        EXPECT_EQ(m_waitTexts, QStringList{"Finalizando e Imprimindo..."}) << "nothing sent yet";
        EXPECT_EQ(CashRows(), 1);
    }
    EXPECT_TRUE(m_messages->texts().isEmpty()) << Messages(m_messages->texts());
    EXPECT_TRUE(m_messages->questions().empty());
}

TEST_F(BoxSale, AFailedPrintLeavesTheSaleRecordedAndTheVouchersReprintable)
{
    test::RefusingOutput refusing(Output(), 2);
    ReportOutput::install(&refusing);
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    EXPECT_EQ(TPDVCamaroteView::FinalizarImprimirSincronizar(ctr), TPDVCamaroteFinalizacao::Encerrada);
    ReportOutput::install(&Output());
    ASSERT_EQ(m_messages->texts().size(), 1);
    EXPECT_THAT(m_messages->lastText().toStdString(),
                testing::StartsWith("ATENÇÃO! A venda do camarote foi concluída, mas os vouchers não foram impressos: "));
    EXPECT_THAT(m_messages->lastText().toStdString(), HasSubstr("\"Reimpressão\""));
    EXPECT_THAT(test::LoggedErrors(folder()).last().toStdString(), HasSubstr("TPDVCamaroteView.FinalizarImprimir: "));
    EXPECT_THAT(LagoRow().toStdString(), testing::StartsWith("Vendido|ANA PAULA SOUZA|"));
    EXPECT_EQ(CashRows(), 1);
    EXPECT_EQ(m_waitTexts.last(), QStringLiteral("Sincronizando todos os dados..."));

    const int before = Output().files().size();
    ctr.ImprimirCamarotes({Lago});
    EXPECT_EQ(Output().files().size() - before, 3);
}

TEST_F(BoxSale, ARefusalIsShownAsAnErrorOfTheSale)
{
    m_sim.VenderCamarote(VendaDe(Lago, 12, QStringLiteral("111.444.777-35")));
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    EXPECT_EQ(TPDVCamaroteView::FinalizarImprimirSincronizar(ctr), TPDVCamaroteFinalizacao::Encerrada);
    ASSERT_EQ(m_messages->messages().size(), 1u);
    EXPECT_EQ(m_messages->messages()[0].Severity, TSeverity::Error);
    EXPECT_THAT(m_messages->lastText().toStdString(),
                testing::StartsWith("ATENÇÃO! Ocorreu um erro ao finalizar a venda. Repita o processo de venda. Erro: "));
    EXPECT_EQ(m_waitTexts, QStringList{"Finalizando e Imprimindo..."});
    EXPECT_EQ(LagoRow(), kUnsoldLago);
    EXPECT_EQ(CashRows(), 0);
    EXPECT_TRUE(Output().files().isEmpty());
}

} // namespace
