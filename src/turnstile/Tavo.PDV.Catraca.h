#pragma once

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

// Frames exchanged with the controller: 0x02, payload length (16 bits, low
// byte first), the ASCII payload, the exclusive-or of both length bytes and
// every payload byte, 0x03.
class TPDVCatracaFrame {
public:
    static constexpr char Inicio = 0x02;
    static constexpr char Fim = 0x03;

    // Payload of the counter query.
    static const QByteArray ComandoContador;
    // Payload of the release of one turn, with the text for the display.
    static const QByteArray ComandoLiberar;
    // Marker that precedes the counter in the controller's answer.
    static const QString RespostaContador;

    // The frame carrying `payload`; raises EPDVCatracaException when the
    // payload does not fit a frame.
    static QByteArray Build(const QByteArray& payload);
    static char Checksum(const QByteArray& lengthAndPayload);

    // Counter carried by a counter answer: a payload that begins with the
    // marker (any case), read without every occurrence of the marker as a
    // number of decimal digits. Empty for any other payload.
    static std::optional<int> CounterOf(const QByteArray& payload);
};

// Splits the byte stream of the controller into frames, found by their start
// byte, length and end byte. Bytes outside a frame are skipped; an incomplete
// frame waits for the rest of its bytes. The checksum of an answer is not
// relied on, so that a controller that computes it its own way still works.
class TPDVCatracaFrameReader {
public:
    void Append(const QByteArray& bytes);
    // Payloads of the complete frames received so far, oldest first.
    std::vector<QByteArray> TakePayloads();
    void Clear();

private:
    QByteArray m_buffer;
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
