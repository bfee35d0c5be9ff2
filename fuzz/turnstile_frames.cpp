// The byte stream of a turnstile controller: any bytes, in pieces of any
// size, are split into frames and their counters read; a frame the terminal
// builds is read back exactly.
#include "turnstile/Tavo.PDV.Catraca.Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the stream arrives in.
    const std::size_t piece = static_cast<std::size_t>(data[0] % 64) + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    tavo::TPDVCatracaFrameReader reader;
    for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(piece)) {
        reader.Append(stream.mid(at, static_cast<qsizetype>(piece)));
        for (const QByteArray& payload : reader.TakePayloads()) {
            const std::optional<int> counter = tavo::TPDVCatracaFrame::CounterOf(payload);
            // A counter is only ever read from a counter answer.
            if (counter && !payload.toUpper().startsWith("01+RQ+000+R]"))
                std::abort();
            if (counter && *counter < 0)
                std::abort();
        }
    }

    if (stream.size() <= 1024) {
        tavo::TPDVCatracaFrameReader fresh;
        fresh.Append(tavo::TPDVCatracaFrame::Build(stream));
        const std::vector<QByteArray> payloads = fresh.TakePayloads();
        if (payloads.size() != 1 || payloads.front() != stream)
            std::abort();
    }
    return 0;
}
