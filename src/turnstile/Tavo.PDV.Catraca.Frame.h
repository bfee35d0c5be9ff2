#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tavo {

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

} // namespace tavo
