#pragma once

#include "turnstile/Tavo.PDV.Catraca.Frame.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace tavo {

// Where the turnstile controller is and how patiently the terminal talks to it.
struct TPDVCatracaSettings {
    // PDV.CatracaHost: IP address or host name of the controller.
    QString Host;
    // PDV.CatracaPorta: TCP port of the controller; 0 means not configured.
    int Porta = 0;
    // PDV.CatracaTempoEspera: pause after every command sent to the controller.
    std::chrono::milliseconds TempoEspera{500};
    // Longest wait for the controller to accept a connection or take a command.
    std::chrono::milliseconds TempoConexao{3000};
    // Pause before the release thread tries again after the controller could
    // not be reached, so that an unplugged controller does not flood the log.
    std::chrono::milliseconds TempoNovaTentativa{3000};

    // The controller of the terminal settings (TPDVConfig): PDV.CatracaHost,
    // PDV.CatracaPorta and PDV.CatracaTempoEspera. Raises what reading the
    // settings raises.
    static TPDVCatracaSettings FromConfig();
};

// The connection to one turnstile controller: a TCP client socket in blocking
// mode. Every failure is an EPDVCatracaException.
class TPDVCatraca {
public:
    explicit TPDVCatraca(TPDVCatracaSettings settings);
    ~TPDVCatraca();
    TPDVCatraca(const TPDVCatraca&) = delete;
    TPDVCatraca& operator=(const TPDVCatraca&) = delete;

    // Closes any earlier connection, checks host and port and connects. The
    // default host "0.0.0.0" counts as no host configured.
    void Connect();
    // Shuts down and closes the socket. Never raises.
    void Disconnect();
    // True while the socket is open and the controller has not closed its side.
    bool Connected() const;
    // Gives up a connection attempt in progress, from any thread: it and every
    // later one fail at once as unreachable. For a program that is closing.
    void Abort();

    // Sends the release of one turn.
    void InsertSpin();
    // Sends the counter query and returns the counter of the latest answer
    // that has arrived by now, or 0 when none has.
    int SpinCount();
    // As SpinCount, but tells "no answer yet" apart from a counter of 0.
    std::optional<int> SpinCountAnswer();

    // Sends one command frame carrying `payload`.
    void SendCommand(const QByteArray& payload);

    const TPDVCatracaSettings& Settings() const { return m_settings; }

private:
    void ReadWaiting();
    [[noreturn]] void RaiseNoCommunication();

    bool Aborted() const;

    TPDVCatracaSettings m_settings;
    int m_fd = -1;
    int m_abortFd = -1;
    TPDVCatracaFrameReader m_reader;
};

} // namespace tavo
