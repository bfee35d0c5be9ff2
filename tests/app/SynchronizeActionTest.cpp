/*
 * Drives synchronization from the main window of a bound terminal against a simulated central
 * service, and checks what the operator sees. The cases are a success text, a refusal while a sale
 * is open, failures shown with their reason but never raised, a refused catalogue named down to
 * its field, and a box office that skips the cash upload. The simulator counts requests by path,
 * which shows what was sent and what was not. The fixture stops the shared background synchronizer
 * after each test.
 */
#include "app/Tavo.PDV.Principal.View.h"
#include "store/Tavo.PDV.Caixa.BC.h"
#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.Reimpressao.DAO.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "framework/Tavo.Exceptions.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/CentralSimFixture.h"
#include "support/FirebirdFixture.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

using namespace tavo;

namespace {

class ForegroundSync : public test::TerminalFixture {
protected:
    // The background synchronizer is shared by all tests; it is stopped before the base fixture
    // tears the terminal down.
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
    // The action asks for confirmation first; answerYes accepts it, so the synchronization runs.
    window.Action(QStringLiteral("ActSincronizarDados"))->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Sincronização efetuada com sucesso!")});
    // At least one request went to an event path, so the success text follows real traffic.
    EXPECT_GT(requestsTo("/rest/evento"), 0);
}

TEST_F(ForegroundSync, RefusedWhileATicketSaleIsOpenEvenAfterYes)
{
    bind(WebKey());
    test::ScopedScriptedMessages messages;
    messages->answerYes();
    TPDVPrincipalView window;
    window.OpenMDIChild<TPDVVendaView>();
    // Requests from the binding are cleared, so the empty check below covers the action alone.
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
    // A failure must be turned into a message, never raised as an exception to the caller.
    EXPECT_NO_THROW(window.Synchronize(true, false));
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Não foi possível sincronizar os dados: Sem conexão de "
                                                            "internet ou servidor web offline!")});
    messages->clear();
    // With pShowMsg false, the same failure leaves the operator's messages empty.
    window.Synchronize(false, false);
    EXPECT_TRUE(messages->texts().isEmpty()) << "without pShowMsg the failure is only logged";
}

TEST_F(ForegroundSync, RefusedCatalogueIsShownNamingTheRecordAndTheKey)
{
    bind(WebKey());
    // Stores the catalogue once, so before holds a real value to compare against after the
    // refusal.
    SyncEventos();
    const QVariant before =
        TPDVDatabase::Connection().scalar(QStringLiteral("SELECT ING_VLR_NORMAL FROM INGRESSO WHERE ING_ID = 1001"));
    QFile file(test::CentralSimFixture::SeedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Qt's JSON getters return copies, so each level is edited and then written back up to the
    // root before the seed is loaded.
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    QJsonObject evento = eventos[0].toObject();
    QJsonArray ingressos = evento.value(QStringLiteral("ingressos")).toArray();
    QJsonObject ingresso = ingressos[0].toObject();
    // A negative normal price for ticket 1001 of event 101 is the only fault in the new catalogue.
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
    // The refused catalogue changes nothing: the price stored before is still there.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT ING_VLR_NORMAL FROM INGRESSO WHERE ING_ID = 1001")),
              before);
}

TEST_F(ForegroundSync, BoxOfficeWithPendingCashSkipsTheCashAndRefreshesTheEvents)
{
    bind(BilheteriaKey());
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    // Stores a credit of 500 cents for event 10, leaving a cash movement with CAX_ONLINE 'N'.
    TPDVCaixaBC().AddCredito(PontoVendaBC().Id(), 10, Currency::fromCents(500), QStringLiteral("VENDA"), 0, QString());
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    m_sim.ClearRequests();
    window.Synchronize(true, true);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Sincronização efetuada com sucesso!")});
    // One point-of-sale request, one events request and no cash request: the cash is skipped, yet
    // the events are still refreshed.
    EXPECT_EQ(requestsTo("/rest/ponto-venda"), 1);
    EXPECT_EQ(requestsTo("/rest/eventos"), 1) << "the events are refreshed in the same run";
    EXPECT_EQ(requestsTo("/rest/caixa"), 0);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT CAX_ONLINE FROM CAIXA")).toString(),
              QStringLiteral("N"));
    // Called on its own, the cash upload of a box office still refuses.
    try {
        // The refusal lives in SyncCaixas itself, not only in the sequence that skips it.
        SyncCaixas();
        ADD_FAILURE() << "the cash upload of a box office must refuse";
    } catch (const std::exception& e) {
        EXPECT_EQ(messageOf(e),
                  QStringLiteral("Não é possível enviar os dados de movimentos de caixa no modo bilheteria."));
    }
}

// A box office whose venue database holds only what the route relies on, with
// a cash movement (never sent from a box office) and a reprint waiting. The
// pending line counts only what this point of sale will send, and every
// synchronization sequence that ends well stamps its moment there.
TEST_F(ForegroundSync, BoxOfficePendingLineCountsWhatItSendsAndEverySequenceStampsItsMoment)
{
    test::VenueDatabase venue;
    bind(BilheteriaKey());
    const qint64 povId = PontoVendaBC().Id();
    // The venue database gets only the point-of-sale and ticket rows that the route relies on.
    venue.Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (?)"), {povId});
    venue.Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID) VALUES (100)"));
    test::ScopedVenueRoute route(programFolder(), venue);
    // PDV.BilheteriaAutoSync=Sim is set and TPDVConfig is reset on the next line, so the new
    // setting is read.
    programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=\nPDV.BilheteriaAutoSync=Sim\n");
    TPDVConfig::Reset();
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    TPDVCaixaBC().AddCredito(povId, 10, Currency::fromCents(500), QStringLiteral("VENDA"), 0, QString());
    TPDVReimpressaoDAO().InsertIngressoReimpressao(100, povId);

    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    auto* line = window.findChild<QLabel*>(QStringLiteral("StatusPanelPendencias"));
    ASSERT_NE(line, nullptr);
    window.NotificarPendencias();
    // The cash movement is left out of the count because a box office never sends it; the waiting
    // reprint is counted.
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("A enviar: 0 venda(s), 0 caixa(s), 1 reimpressão(ões) | ")))
        << line->text().toStdString();

    struct Sequence {
        const char* name;
        std::function<void()> run;
        QDateTime moment;
        const char* shown;
    };
    // Each sequence runs under its own fixed moment, and the line shows it as dd/MM/yyyy HH:mm:ss;
    // for example, 13 Dec 2026 09:15:01 reads "13/12/2026 09:15:01".
    const Sequence sequences[] = {
        {"manual, with the local delivery", [&window] { window.Synchronize(true, true); },
         QDateTime(QDate(2026, 12, 13), QTime(9, 15, 1)), "13/12/2026 09:15:01"},
        {"start-up, downloads only", [&window] { window.Synchronize(false, false); },
         QDateTime(QDate(2026, 12, 13), QTime(10, 2, 3)), "13/12/2026 10:02:03"},
        {"after a sale", [] { TPDVVendaCTR::Synchronize(); }, QDateTime(QDate(2026, 12, 13), QTime(11, 30, 4)),
         "13/12/2026 11:30:04"},
        {"background cycle", [] { TPDVAutoSynchronizeThread::Cycle(); },
         QDateTime(QDate(2026, 12, 14), QTime(0, 0, 5)), "14/12/2026 00:00:05"},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Fixes Clock at the sequence's moment for this iteration only, so the stamp shown is that
        // moment.
        ScopedClock clock(sequence.moment);
        sequence.run();
        window.NotificarPendencias();
        // After the first sequence, the reprint count stays 0, and each later sequence replaces
        // the moment with its own.
        EXPECT_EQ(line->text(), QStringLiteral("A enviar: 0 venda(s), 0 caixa(s), 0 reimpressão(ões) | Última "
                                               "sincronização: ") +
                                    QString::fromLatin1(sequence.shown));
    }
    // Only the manual sequence shows a message; the other three report nothing on success.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Sincronização efetuada com sucesso!")});
    // The reprint reached the venue database exactly once, although four sequences ran.
    EXPECT_EQ(venue.Scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO")).toInt(), 1);
    EXPECT_EQ(requestsTo("/rest/caixa"), 0);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT CAX_ONLINE FROM CAIXA")).toString(),
              QStringLiteral("N"));
}

} // namespace
