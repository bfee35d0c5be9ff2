#include "turnstile/Tavo.PDV.Catraca.Frame.h"

#include "framework/Tavo.Exceptions.h"

namespace tavo {

namespace {

// A frame announcing more than this is taken for stray bytes: the controller's
// answers are a few dozen characters long.
constexpr int kMaiorRespostaAceita = 1024;
// Bytes kept while waiting for the rest of a frame.
constexpr int kMaiorBufferAceito = 64 * 1024;

} // namespace

// ---------------------------------------------------------------- frames

const QByteArray TPDVCatracaFrame::ComandoContador = QByteArrayLiteral("01+RQ+00+R");
const QByteArray TPDVCatracaFrame::ComandoLiberar = QByteArrayLiteral("11+REON+00+1]9999999] L i b e r a d o]");
const QString TPDVCatracaFrame::RespostaContador = QStringLiteral("01+RQ+000+R]");

char TPDVCatracaFrame::Checksum(const QByteArray& lengthAndPayload)
{
    char sum = 0;
    for (char byte : lengthAndPayload)
        sum = static_cast<char>(sum ^ byte);
    return sum;
}

QByteArray TPDVCatracaFrame::Build(const QByteArray& payload)
{
    if (payload.size() > 0xFFFF)
        throw EPDVCatracaException(QStringLiteral("o comando tem %1 bytes e um quadro comporta no máximo 65535.")
                                       .arg(payload.size()));
    QByteArray lengthAndPayload;
    lengthAndPayload.reserve(payload.size() + 2);
    lengthAndPayload.append(static_cast<char>(payload.size() & 0xFF));
    lengthAndPayload.append(static_cast<char>((payload.size() >> 8) & 0xFF));
    lengthAndPayload.append(payload);

    QByteArray frame;
    frame.reserve(payload.size() + 5);
    frame.append(Inicio);
    frame.append(lengthAndPayload);
    frame.append(Checksum(lengthAndPayload));
    frame.append(Fim);
    return frame;
}

std::optional<int> TPDVCatracaFrame::CounterOf(const QByteArray& payload)
{
    // Only a counter answer carries a counter: a payload that does not begin
    // with the marker (an echo, another command's answer, bare digits) is no
    // passage, whatever digits it holds.
    QString text = QString::fromLatin1(payload);
    if (!text.startsWith(RespostaContador, Qt::CaseInsensitive))
        return std::nullopt;
    text.remove(RespostaContador, Qt::CaseInsensitive);
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toInt();
}

void TPDVCatracaFrameReader::Append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    if (m_buffer.size() > kMaiorBufferAceito)
        m_buffer = m_buffer.right(kMaiorBufferAceito);
}

std::vector<QByteArray> TPDVCatracaFrameReader::TakePayloads()
{
    std::vector<QByteArray> payloads;
    for (;;) {
        const qsizetype start = m_buffer.indexOf(TPDVCatracaFrame::Inicio);
        if (start < 0) {
            m_buffer.clear();
            break;
        }
        m_buffer.remove(0, start);
        if (m_buffer.size() < 3)
            break;
        const int length = static_cast<unsigned char>(m_buffer[1]) | (static_cast<unsigned char>(m_buffer[2]) << 8);
        if (length > kMaiorRespostaAceita) {
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < length + 5)
            break;
        if (m_buffer[4 + length] != TPDVCatracaFrame::Fim) {
            m_buffer.remove(0, 1);
            continue;
        }
        payloads.push_back(m_buffer.mid(3, length));
        m_buffer.remove(0, length + 5);
    }
    return payloads;
}

void TPDVCatracaFrameReader::Clear()
{
    m_buffer.clear();
}

} // namespace tavo
