// Box sales whose confirmation got no clear answer although the service
// stored them (a 500 after storing, a dropped connection, a service that
// hangs past the confirmation's time-out), with the cashier answering "Sim"
// or "Não" when asked to try again: every path ends with one sale at the
// service and, here, one recorded box, one cash credit and its vouchers.
// Also the pending sale settled by a later synchronization, and the buyer's
// texts checked before anything is sent.
#include "BoxFixture.h"

#include "boxes/Tavo.PDV.Camarote.View.h"

#include "store/Tavo.PDV.VendaCamarote.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Count;
using ::testing::HasSubstr;

namespace {

const QString kVenda = QStringLiteral("/rest/camarotes/venda");
const std::string kVendaPath = "/rest/camarotes/venda";
const std::string kSituacaoPath = "/rest/camarotes/205/situacao";
const QString kAguardando = QStringLiteral("Aguardando a confirmação da venda do camarote pelo servidor...");
using test::kLagoHistorico;

int CashRows() { return Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA")); }
int LagoCredits()
{
    return Count(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE CAX_HISTORICO = ? AND CAX_TIPO = 1 AND "
                                "CAX_VALOR = 500"),
                 {kLagoHistorico});
}
// The box as recorded by this terminal's sale: sold, to this point of sale,
// to the buyer typed, in the reports.
QString LagoRecorded()
{
    return Column(QStringLiteral("SELECT CAM_SITUACAO || '|' || COALESCE(CAM_VENDA_PONTO, 0) || '|' || "
                                 "COALESCE(CAM_VENDA_NOME, '') || '|' || COALESCE(CAM_RELATORIO, 0) FROM CAMAROTE "
                                 "WHERE CAM_ID = ?"),
                  {test::BoxFixture::Lago})
        .value(0);
}
const QString kLagoSoldHere = QStringLiteral("Vendido|11|ANA PAULA SOUZA|1");
int Pending() { return Count(QStringLiteral("SELECT COUNT(*) FROM CAMAROTE_PENDENTE")); }

enum class Falha { QuinhentosDepoisDeGravar, ConexaoCaidaDepoisDeGravar, TravaDepoisDeGravar };

struct UnclearCase {
    const char* name;
    Falha falha;
    bool consultaFalha;  // the situation cannot be asked either: the cashier is asked
    TAnswer resposta;    // the cashier's answer when asked
};

class BoxUnclearAnswer : public test::BoxFixture, public testing::WithParamInterface<UnclearCase> {
protected:
    void SetUp() override
    {
        BoxFixture::SetUp();
        TWebLimits limits;
        limits.lookUpTimeout = std::chrono::milliseconds(1500);
        TWebLimits::SetCurrent(limits);
        TPDVCamaroteCTR::SetWaitNotice([this](const QString& text) {
            m_notices << text;
            return QString();
        });
    }
    void TearDown() override
    {
        TPDVCamaroteCTR::SetWaitNotice({});
        TWebLimits::Reset();
        BoxFixture::TearDown();
    }
    QStringList m_notices;
};

TEST_P(BoxUnclearAnswer, EndsWithOneSaleHereAndOneAtTheService)
{
    const UnclearCase& c = GetParam();
    switch (c.falha) {
    case Falha::QuinhentosDepoisDeGravar: m_sim.FailAfterStoring(kVendaPath, 500); break;
    case Falha::ConexaoCaidaDepoisDeGravar: m_sim.DropAfterStoring(kVendaPath); break;
    case Falha::TravaDepoisDeGravar: m_sim.DelayAfterStoring(kVendaPath, std::chrono::seconds(30)); break;
    }
    if (c.consultaFalha)
        m_sim.FailWithStatus(kSituacaoPath, 503, R"({"mensagem":"indisponível"})");
    // The service is back once the cashier answered: for the new attempt, or
    // for the synchronization that follows "Não".
    int finishing = 0;
    TPDVVendaCTR::SetForegroundRunner([&](const std::function<void()>& step, const QString& text) {
        m_waitTexts << text;
        if ((text == QStringLiteral("Finalizando e Imprimindo...") && ++finishing == 2) ||
            text == QStringLiteral("Sincronizando todos os dados..."))
            m_sim.ClearFailures();
        step();
    });
    if (c.consultaFalha)
        m_messages->answer(c.resposta);
    // The user-interface thread keeps turning while the service is awaited.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();

    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago);
    EXPECT_EQ(TPDVCamaroteView::FinalizarImprimirSincronizar(ctr), TPDVCamaroteFinalizacao::Encerrada);
    timer.stop();

    EXPECT_EQ(m_sim.CamaroteVendas().size(), 1) << "one sale at the service";
    EXPECT_EQ(LagoRecorded(), kLagoSoldHere);
    EXPECT_EQ(LagoCredits(), 1);
    EXPECT_EQ(CashRows(), 1);
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(Output().files().size(), 3) << "one voucher per pass";
    EXPECT_EQ(m_messages->questions().size(), c.consultaFalha ? 1u : 0u);
    for (const auto& shown : m_messages->messages())
        EXPECT_NE(shown.Severity, TSeverity::Error) << shown.Text.toStdString();
    EXPECT_TRUE(m_notices.contains(kAguardando)) << m_notices.join(QStringLiteral(" | ")).toStdString();
    if (c.falha == Falha::TravaDepoisDeGravar)
        EXPECT_GT(ticks, 0) << "the wait window's thread was frozen while the service hung";

    // The next synchronization records nothing again.
    m_sim.ClearFailures();
    SyncEverything();
    EXPECT_EQ(CashRows(), 1);
    EXPECT_EQ(m_sim.Caixas().size(), 1) << "the credit reached the service once";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BoxUnclearAnswer,
    testing::Values(UnclearCase{"Status500", Falha::QuinhentosDepoisDeGravar, false, TAnswer::No},
                    UnclearCase{"Status500Sim", Falha::QuinhentosDepoisDeGravar, true, TAnswer::Yes},
                    UnclearCase{"Status500Nao", Falha::QuinhentosDepoisDeGravar, true, TAnswer::No},
                    UnclearCase{"ConexaoCaida", Falha::ConexaoCaidaDepoisDeGravar, false, TAnswer::No},
                    UnclearCase{"ConexaoCaidaSim", Falha::ConexaoCaidaDepoisDeGravar, true, TAnswer::Yes},
                    UnclearCase{"ConexaoCaidaNao", Falha::ConexaoCaidaDepoisDeGravar, true, TAnswer::No},
                    UnclearCase{"Trava", Falha::TravaDepoisDeGravar, false, TAnswer::No},
                    UnclearCase{"TravaSim", Falha::TravaDepoisDeGravar, true, TAnswer::Yes},
                    UnclearCase{"TravaNao", Falha::TravaDepoisDeGravar, true, TAnswer::No}),
    [](const testing::TestParamInfo<UnclearCase>& info) { return std::string(info.param.name); });

// A pending sale the foreground could not settle is settled by the next
// catalogue: recorded once when the box is sold to this point of sale,
// dropped when another one bought it, kept while the box is still for sale.
struct SettleCase {
    const char* name;
    qint64 buyerPov; // 0: the service holds no sale of the box
    int credits;
    int pendingAfter;
};

class BoxPendingSale : public test::BoxFixture, public testing::WithParamInterface<SettleCase> {};

TEST_P(BoxPendingSale, IsSettledByTheNextSynchronization)
{
    const SettleCase& c = GetParam();
    TCamaroteVendaDTO venda;
    venda.eventoId = Evento;
    venda.pontoVendaId = PontoVenda;
    venda.camaroteId = Lago;
    venda.comprador.nome = QStringLiteral("ANA PAULA SOUZA");
    venda.comprador.cpf = QStringLiteral("529.982.247-25");
    TPDVVendaCamaroteBC().Pendente(venda);
    if (c.buyerPov != 0)
        ASSERT_EQ(m_sim.VenderCamarote(VendaDe(Lago, c.buyerPov, QStringLiteral("529.982.247-25"))), 200);

    SyncEventos();
    SyncEventos();
    EXPECT_EQ(LagoCredits(), c.credits);
    EXPECT_EQ(Pending(), c.pendingAfter);
    if (c.credits == 1) // the buyer as the service's catalogue names it
        EXPECT_EQ(LagoRecorded(), QStringLiteral("Vendido|11|OUTRO COMPRADOR|1"));
    if (c.pendingAfter == 0)
        EXPECT_FALSE(TPDVVendaCamaroteBC().Registrar(Lago)) << "nothing left to record";
}

INSTANTIATE_TEST_SUITE_P(Buyers, BoxPendingSale,
                         testing::Values(SettleCase{"VendidoAEstePonto", test::BoxFixture::PontoVenda, 1, 0},
                                         SettleCase{"VendidoAOutroPonto", 12, 0, 0},
                                         SettleCase{"AindaAVenda", 0, 0, 1}),
                         [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

// The buyer's texts are checked against their columns before anything is sent.
struct BuyerCase {
    const char* name;
    test::Comprador comprador;
    std::string message;
};

class BoxBuyerText : public test::BoxFixture, public testing::WithParamInterface<BuyerCase> {};

TEST_P(BoxBuyerText, IsRefusedWithItsColumnAndNothingIsSent)
{
    TPDVCamaroteCTR ctr;
    Prepare(ctr, Lago, GetParam().comprador);
    try {
        ctr.FinalizarCamarote();
        FAIL() << "accepted";
    } catch (const EPDVVendaCTRException& e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr(GetParam().message));
    }
    EXPECT_TRUE(m_sim.CamaroteVendas().isEmpty());
    for (const auto& request : m_sim.Requests())
        EXPECT_NE(request.path, kVendaPath);
    EXPECT_EQ(CashRows(), 0);
    EXPECT_EQ(Pending(), 0);
}

test::Comprador With(std::function<void(test::Comprador&)> change)
{
    test::Comprador c;
    change(c);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BoxBuyerText,
    testing::Values(
        BuyerCase{"NomeLongo", With([](auto& c) { c.nome = QString(5000, QLatin1Char('A')); }),
                  "O campo CAM_VENDA_NOME tem 5000 caracteres, o limite é 100."},
        BuyerCase{"NomeComNul", With([](auto& c) { c.nome = QStringLiteral("ANA") + QChar(0) + QStringLiteral("X"); }),
                  "O campo CAM_VENDA_NOME contém um caractere de controle (U+0000) na posição 4."},
        BuyerCase{"TelefoneComEsc",
                  With([](auto& c) { c.telefone = QStringLiteral("62") + QChar(0x1B) + QStringLiteral("[2J"); }),
                  "O campo CAM_VENDA_TELEFONE contém um caractere de controle (U+001B)"},
        BuyerCase{"EmailComQuebra",
                  With([](auto& c) { c.email = QStringLiteral("a@b.com\r\nBcc: x@y.com"); }),
                  "O campo CAM_VENDA_EMAIL contém um caractere de controle (U+000D)"},
        BuyerCase{"NomeComInversao",
                  With([](auto& c) { c.nome = QStringLiteral("ANA ") + QChar(0x202E) + QStringLiteral("ASUOS"); }),
                  "O campo CAM_VENDA_NOME contém um caractere de controle (U+202E)"}),
    [](const testing::TestParamInfo<BuyerCase>& info) { return std::string(info.param.name); });

} // namespace
