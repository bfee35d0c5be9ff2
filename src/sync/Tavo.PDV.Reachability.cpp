/*
 * Runs the bare internet test and the central service's status request inside the waiting window.
 */
#include "sync/Tavo.PDV.Reachability.h"

#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Preloader.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

namespace preloader {

bool IsConnectedInternet()
{
    bool connected = false;
    try {
        RunWithPreloader([&] { connected = TInternetTest::IsConnected(); },
                         QStringLiteral("Verificando conexão de internet..."));
    } catch (...) {
        // Anything thrown by the test or by the window itself reads as not reachable, so neither
        // function raises.
        connected = false;
    }
    return connected;
}

bool WebServerOnline()
{
    bool online = false;
    try {
        RunWithPreloader([&] { online = NewStatusResource()->Online(); },
                         QStringLiteral("Verificando situação do servidor..."));
    } catch (...) {
        online = false;
    }
    return online;
}

} // namespace preloader

} // namespace tavo
