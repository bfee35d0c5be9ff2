#include "app/Tavo.PDV.Principal.View.h"
#include "cash/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Exceptions.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CentralSimFixture.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tavo;

namespace {

class ForegroundSync : public test::TerminalFixture {
protected:
    void TearDown() override
    {
        TPDVAutoSynchronize::GetInstance().Stop();
        TerminalFixture::TearDown();
    }
};

TEST_F(ForegroundSync, ManualSynchronizationReportsSuccess)
{
    bind(WebKey());
    test::ScopedScriptedMessages messages;
    messages->answerYes();
    TPDVPrincipalView window;
    window.Action(QStringLiteral("ActSincronizarDados"))->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Sincronização efetuada com sucesso!")});
    EXPECT_GT(requestsTo("/rest/evento"), 0);
}

TEST_F(ForegroundSync, RefusedWhileATicketSaleIsOpenEvenAfterYes)
{
    bind(WebKey());
    test::ScopedScriptedMessages messages;
    messages->answerYes();
    TPDVPrincipalView window;
    window.OpenMDIChild<TPDVVendaView>();
    m_sim.ClearRequests();
    window.Action(QStringLiteral("ActSincronizarDados"))->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("ATENÇÃO! Você deve concluir ou cancelar o processo de "
                                                            "venda de ingresso para sincronizar!")});
    EXPECT_TRUE(m_sim.Requests().empty());
}

TEST_F(ForegroundSync, FailureIsShownWithItsReasonAndNeverRaised)
{
    bind(WebKey());
    m_internet.set(false);
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    EXPECT_NO_THROW(window.Synchronize(true, false));
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Não foi possível sincronizar os dados: Sem conexão de "
                                                            "internet ou servidor web offline!")});
    messages->clear();
    window.Synchronize(false, false);
    EXPECT_TRUE(messages->texts().isEmpty()) << "without pShowMsg the failure is only logged";
}

TEST_F(ForegroundSync, RefusedCatalogueIsShownNamingTheRecordAndTheKey)
{
    bind(WebKey());
    SyncEventos();
    const QVariant before =
        TPDVDatabase::Connection().scalar(QStringLiteral("SELECT ING_VLR_NORMAL FROM INGRESSO WHERE ING_ID = 1001"));
    QFile file(test::CentralSimFixture::SeedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    QJsonObject evento = eventos[0].toObject();
    QJsonArray ingressos = evento.value(QStringLiteral("ingressos")).toArray();
    QJsonObject ingresso = ingressos[0].toObject();
    ingresso.insert(QStringLiteral("vlrNormal"), -5);
    ingressos[0] = ingresso;
    evento.insert(QStringLiteral("ingressos"), ingressos);
    eventos[0] = evento;
    seed.insert(QStringLiteral("eventos"), eventos);
    m_sim.LoadSeed(seed);

    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    window.Synchronize(true, false);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->lastText().startsWith(
        QStringLiteral("Não foi possível sincronizar os dados: O catálogo recebido do servidor foi recusado e nada foi "
                       "alterado: eventos[0].ingressos[0].vlrNormal (evento 101, ingresso 1001): valor negativo")))
        << messages->lastText().toStdString();
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT ING_VLR_NORMAL FROM INGRESSO WHERE ING_ID = 1001")),
              before);
}

TEST_F(ForegroundSync, BoxOfficeWithPendingCashSkipsTheCashAndRefreshesTheEvents)
{
    bind(BilheteriaKey());
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    TPDVCaixaBC().AddCredito(PontoVendaBC().Id(), 10, Currency::fromCents(500), QStringLiteral("VENDA"), 0, QString());
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    m_sim.ClearRequests();
    window.Synchronize(true, true);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Sincronização efetuada com sucesso!")});
    EXPECT_EQ(requestsTo("/rest/ponto-venda"), 1);
    EXPECT_EQ(requestsTo("/rest/eventos"), 1) << "the events are refreshed in the same run";
    EXPECT_EQ(requestsTo("/rest/caixa"), 0);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT CAX_ONLINE FROM CAIXA")).toString(),
              QStringLiteral("N"));
    // Called on its own, the cash upload of a box office still refuses.
    try {
        SyncCaixas();
        ADD_FAILURE() << "the cash upload of a box office must refuse";
    } catch (const std::exception& e) {
        EXPECT_EQ(messageOf(e),
                  QStringLiteral("Não é possível enviar os dados de movimentos de caixa no modo bilheteria."));
    }
}

} // namespace
