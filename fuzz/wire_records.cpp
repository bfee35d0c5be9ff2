// The wire records as the central service's answers reach them: any bytes are
// read into the records the terminal receives, and what was read is written
// again. Refusal is an ETavoWebDTOException; anything else is a fault.
#include "web/Tavo.Web.DTO.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class R> void List(const QByteArray& body)
{
    try {
        const std::vector<R> list = tavo::JsonToList<R>(body, QStringLiteral("lista"));
        (void)tavo::ListToJson(list);
    } catch (const tavo::ETavoWebDTOException&) {
    }
}

template <class R> void Object(const QByteArray& body)
{
    try {
        const R record = tavo::JsonToObject<R>(body);
        (void)tavo::ObjectToJson(record);
    } catch (const tavo::ETavoWebDTOException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    List<tavo::TEventoDTO>(body);
    List<tavo::TVendaDTO>(body);
    List<tavo::TPontoVendaDTO>(body);
    Object<tavo::TPontoVendaDTO>(body);
    Object<tavo::TVersaoDTO>(body);
    Object<tavo::TCamaroteSituacaoDTO>(body);
    Object<tavo::TSituacaoDTO>(body);
    return 0;
}
