#include "app/Tavo.PDV.Principal.View.h"
#include "cash/Tavo.PDV.Caixa.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QAction>

namespace tavo {
// Stand-in for the ticket-sale screen: the main window recognises it by its class name.
class TPDVVendaView : public TTavoBaseMDIChildView {
    Q_OBJECT
};
} // namespace tavo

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

TEST_F(ForegroundSync, BoxOfficeWithPendingCashReportsTheRefusalAndSkipsTheEvents)
{
    bind(BilheteriaKey());
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    TPDVCaixaBC().AddCredito(PontoVendaBC().Id(), 10, Currency::fromCents(500), QStringLiteral("VENDA"), 0, QString());
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    m_sim.ClearRequests();
    window.Synchronize(true, true);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Não foi possível sincronizar os dados: Não é possível "
                                                            "enviar os dados de movimentos de caixa no modo "
                                                            "bilheteria.")});
    EXPECT_EQ(requestsTo("/rest/ponto-venda"), 1) << "the point of sale was refreshed first";
    EXPECT_EQ(requestsTo("/rest/evento"), 0) << "the events are not refreshed in that run";
}

} // namespace

#include "SynchronizeActionTest.moc"
