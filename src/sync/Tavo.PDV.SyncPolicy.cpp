/*
 * Decides which synchronization steps run, and whether reachability is tested first, after an
 * operation and from the main window. Every test and every step goes through the caller's runner,
 * so the same policy works inside a wait window or directly. Passes turns a failed or throwing
 * test into false, while a failing sync step reaches the caller.
 */
#include "sync/Tavo.PDV.SyncPolicy.h"

#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Preloader.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

namespace {

const QString kSincronizandoTudo = QStringLiteral("Sincronizando todos os dados...");

// The result is written from inside the runner's callback. An exception from the test or from the
// runner leaves it false.
bool Passes(const TSyncStepRunner& run, const std::function<bool()>& test, const QString& text)
{
    bool passed = false;
    try {
        RunThrough(run, [&] { passed = test(); }, text);
    } catch (...) {
        passed = false;
    }
    return passed;
}

// Short-circuits: the status request is made only when the internet test passes.
bool Reachable(const TSyncStepRunner& run) { return InternetReachable(run) && CentralServiceOnline(run); }

} // namespace

bool InternetReachable(const TSyncStepRunner& run)
{
    return Passes(run, &TInternetTest::IsConnected, QStringLiteral("Verificando conexão de internet..."));
}

bool CentralServiceOnline(const TSyncStepRunner& run)
{
    return Passes(run, [] { return NewStatusResource()->Online(); },
                  QStringLiteral("Verificando situação do servidor..."));
}

namespace preloader {

bool IsConnectedInternet() { return InternetReachable(RunWithPreloader); }

bool WebServerOnline() { return CentralServiceOnline(RunWithPreloader); }

} // namespace preloader

void SyncAposOperacao(const TSyncStepRunner& run)
{
    if (PontoVendaBC().IsBilheteria()) {
        // No cash step: a box office never sends its cash rows, and the
        // refusal would keep the reprints from the venue database.
        if (TPDVConfig::Instance().IsBilheteriaAutoSync())
            SyncServidorLocal(run);
        return;
    }
    if (Reachable(run))
        RunThrough(run, SyncEverything, kSincronizandoTudo);
    // Otherwise what was stored stays pending for the next synchronization.
}

void SyncJanelaPrincipal(const TSyncStepRunner& run, bool servidorLocal)
{
    if (PontoVendaBC().IsBilheteria()) {
        bool synchronized = false;
        // Reachability is tested again before the events, so a connection lost during the venue
        // step skips them.
        if (Reachable(run)) {
            RunThrough(run, SyncPontoVenda, QStringLiteral("Sincronizando ponto de venda..."));
            synchronized = true;
        }
        if (servidorLocal) {
            SyncServidorLocal(run);
            synchronized = true;
        }
        if (Reachable(run)) {
            RunThrough(run, SyncEventos, QStringLiteral("Sincronizando eventos..."));
            synchronized = true;
        }
        // Stamped when at least one branch ran without raising; a failing step propagates before
        // this line.
        if (synchronized)
            RecordSynchronization();
        return;
    }
    // Box offices returned above; here an unreachable service is an error, worded from the web
    // settings' problem when there is one.
    if (!Reachable(run)) {
        const QString problem = TWebConfig::Problem();
        throw Exception(problem.isEmpty() ? QStringLiteral("Sem conexão de internet ou servidor web offline!") : problem);
    }
    RunThrough(run, SyncEverything, kSincronizandoTudo);
}

} // namespace tavo
