#pragma once

#include "framework/Tavo.Base.BC.h"
#include "store/Tavo.PDV.Categoria.BC.h"
#include "store/Tavo.PDV.Evento.DAO.h"
#include "store/Tavo.PDV.Organizador.BC.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.Resource.h"

#include <memory>
#include <vector>

namespace tavo {

// The event catalogue of the point of sale: downloads what the central
// service publishes for it and merges it into the local tables in one
// transaction. Created for one operation by each of its users.
class TPDVEventoBC : public TPDVBaseBC<TPDVEventoDAO> {
public:
    TPDVEventoBC();
    explicit TPDVEventoBC(TPDVEventoDAO* pPersistence, bool pOwns = true);
    ~TPDVEventoBC() override;

    // Fetches the events of the stored point of sale and merges them (Merge);
    // what the service no longer publishes is marked excluded. When the
    // service still publishes the version last merged (its 304 to the stored
    // tag, or the same body) and no catalogue row was written since, the
    // catalogue already is what the merge would leave: nothing is read or
    // written. A 404 marks
    // everything and raises EPDVEventoBCException "Nenhum evento foi
    // localizado para sincronizar com este ponto de venda!"; an empty list
    // marks everything without a message; transport and server errors reach
    // the caller unchanged and touch nothing.
    void Download();

    // Merges a downloaded, already read list of events into the catalogue in
    // one short transaction: every published value is converted first, then
    // only the rows and copies that differ from the stored ones are written,
    // and what the list no longer holds is marked excluded. A failure leaves
    // the catalogue exactly as it was and raises EPDVEventoBCException with
    // its message.
    void Merge(const std::vector<TEventoDTO>& pEventos);
    // The same, and records in the same transaction the published version
    // the list came from, so that the next download may skip it unchanged.
    void Merge(const std::vector<TEventoDTO>& pEventos, const TEventoVersao& pVersao);

    // Merges each event, in list order, inside the caller's transaction.
    void Save(const std::vector<TEventoDTO>& pEventos);
    // Merges one event with its category, organizer, ticket types and boxes,
    // inside the caller's transaction. Does nothing for a null record.
    void Save(const TEventoDTO* pEvento);

    // The event's password; empty when it has none or the event is unknown.
    QString GetSenha(qint64 pEventoId);

private:
    TPDVCategoriaBC& CategoriaBC();
    TPDVOrganizadorBC& OrganizadorBC();

    std::unique_ptr<TPDVCategoriaBC> m_categoriaBC;
    std::unique_ptr<TPDVOrganizadorBC> m_organizadorBC;
};

} // namespace tavo
