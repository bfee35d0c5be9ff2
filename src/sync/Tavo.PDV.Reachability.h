#pragma once

// Whether the central service can be reached, asked before every server
// operation of the user interface.

namespace tavo {

// The reachability tests that guard every server operation of the user
// interface; each runs inside the waiting window and never raises.
namespace preloader {
// The bare internet test (cached as configured), with "Verificando conexão de internet...".
bool IsConnectedInternet();
// The central service's status request, with "Verificando situação do servidor..."; never cached.
bool WebServerOnline();
} // namespace preloader

} // namespace tavo
