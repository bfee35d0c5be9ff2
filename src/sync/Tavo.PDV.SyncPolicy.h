#pragma once

// When a terminal synchronizes with the central service and what it sends,
// side by side. The foreground policies run every step, and every
// reachability test, through `run` (the wait window, or directly when empty),
// each step saying what it does; a test that fails or raises counts as
// unreachable; a step's failure passes to the caller, which words it.
//
//   moment                  box office (a venue database)     any other point of sale
//   after a sale, after a   the venue database, when          everything (SyncEverything) when
//   cash operation          PDV.BilheteriaAutoSync is on      the service is reachable, else
//   (SyncAposOperacao)      (no cash step: never sent)        nothing: the rows stay pending
//   main window: start,     the point of sale (reachable),    everything when reachable, else
//   "Sincronizar", after    the venue database (when asked),  raises why not
//   binding                 the events (reachable again)
//   (SyncJanelaPrincipal)
//   background, every 30    the venue database when           everything when reachable
//   minutes (the cycle of   auto-sync is on, then the point   (no wait window; each outcome
//   TPDVAutoSynchronizeThread) and events when reachable      is logged)

#include "sync/Tavo.PDV.Synchronize.h"

namespace tavo {

// The reachability tests that guard every server operation of the user
// interface, through `run`; each never raises.
// The bare internet test (cached as configured), "Verificando conexão de internet...".
bool InternetReachable(const TSyncStepRunner& run);
// The central service's status request, "Verificando situação do servidor..."; never cached.
bool CentralServiceOnline(const TSyncStepRunner& run);

// The same tests inside the waiting window (RunWithPreloader).
namespace preloader {
bool IsConnectedInternet();
bool WebServerOnline();
} // namespace preloader

// After a sale and after a cash operation (see the table above).
void SyncAposOperacao(const TSyncStepRunner& run);

// The main window's synchronization (see the table above); `servidorLocal`
// also delivers to a box office's venue database. Raises
// Exception(the web settings' problem, or "Sem conexão de internet ou
// servidor web offline!") when a point of sale that is not a box office
// cannot reach the service.
void SyncJanelaPrincipal(const TSyncStepRunner& run, bool servidorLocal);

} // namespace tavo
