// The catalogue check that runs before a download is merged: any list of
// events the reader accepts is checked; the check refuses with an
// ETavoWebDTOException and never fails otherwise.
#include "web/Tavo.Web.DTO.Validation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<tavo::TEventoDTO> eventos;
    try {
        eventos = tavo::JsonToList<tavo::TEventoDTO>(body, QStringLiteral("eventos"));
    } catch (const tavo::ETavoWebDTOException&) {
        return 0;
    }
    try {
        tavo::ValidateEventos(eventos);
    } catch (const tavo::ETavoWebDTOException&) {
    }
    return 0;
}
