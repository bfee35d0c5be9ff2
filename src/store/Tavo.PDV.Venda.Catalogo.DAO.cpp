/*
 * Defines the sale screens' read-only record sets and the queries that fill them. The constructor
 * registers each set with its column list from TPDVTabelas. Each Open method builds its SELECT
 * list from that set's own fields through Columns(), so the query's columns and the record set's
 * always agree. m_impressaoConfig is only registered here; HasTemplate reads whatever it last
 * loaded.
 */
#include "store/Tavo.PDV.Venda.Catalogo.DAO.h"

#include "store/Tavo.PDV.Tabelas.h"

#include <QStringList>
#include <algorithm>

namespace tavo {

namespace {

// The record set's columns, as a SELECT list.
QString Columns(const TTavoRecordSet& set)
{
    // Fields in the set's order; for m_evento these are the 24 names of EventoComOrganizador()
    // followed by EVE_MAPA.
    QStringList names;
    for (const auto& field : set.Fields())
        names << field.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

TPDVVendaCatalogoDAO::TPDVVendaCatalogoDAO()
{
    // EVE_MAPA is appended to the shared fragment, giving 25 columns; the CAT_ and ORG_ ones come
    // back read only.
    m_evento = &AddRecordSet(
        QStringLiteral("Evento"), QStringLiteral("EVENTO"),
        TPDVTabelas::Campos(QStringLiteral("EVENTO"),
                            TPDVTabelas::EventoComOrganizador() + std::vector<const char*>{"EVE_MAPA"}));
    m_ingresso = &AddRecordSet(QStringLiteral("Ingresso"), QStringLiteral("INGRESSO"),
                               TPDVTabelas::Campos(QStringLiteral("INGRESSO"),
                                                   {"ING_ID", "ING_EVE_ID", "ING_DESCRICAO", "ING_TIPO",
                                                    "ING_VLR_NORMAL", "ING_VLR_MEIA", "ING_VLR_OUTRO",
                                                    "ING_SITUACAO", "ING_HR_INICIO", "ING_DT_INICIO",
                                                    "ING_DT_FIM", "ING_BILHETERIA", "ING_HR_FIM", "ING_QTDE"}));
    m_camarote = &AddRecordSet(
        QStringLiteral("Camarote"), QStringLiteral("CAMAROTE"),
        TPDVTabelas::Campos(QStringLiteral("CAMAROTE"), TPDVTabelas::CamaroteDaVenda()));
    m_promoter = &AddRecordSet(QStringLiteral("Promoter"), QStringLiteral("PROMOTER"),
                               TPDVTabelas::Campos(QStringLiteral("PROMOTER")));
    m_impressaoConfig = &AddRecordSet(QStringLiteral("ImpressaoConfig"), QStringLiteral("IMPRESSAO"),
                                      TPDVTabelas::Campos(QStringLiteral("IMPRESSAO")));
}

void TPDVVendaCatalogoDAO::OpenEvento(qint64 povId)
{
    // The PONTO_VENDA join compares POV_ID only with the bound id. It links no event column, but
    // it returns no events at all when no point of sale with that id is stored. The category and
    // organizer joins are left joins, so an event without them still appears, with those columns
    // NULL.
    m_evento->OpenSql(QStringLiteral("SELECT %1 FROM EVENTO "
                                     "LEFT JOIN CATEGORIA ON CAT_ID = EVE_CAT_ID "
                                     "LEFT JOIN ORGANIZADOR ON ORG_ID = EVE_ORG_ID "
                                     "INNER JOIN PONTO_VENDA ON POV_ID = ? "
                                     "WHERE EVE_SITUACAO IN ('Aberto', 'Cancelado') AND EVE_EXCLUIDO = 'N' "
                                     "ORDER BY EVE_ID")
                          .arg(Columns(*m_evento)),
                      {povId});
}

void TPDVVendaCatalogoDAO::OpenIngresso(qint64 eveId, bool bilheteria, const QDateTime& agora)
{
    // The bounds are built as text. NULLIF turns an empty date or time into NULL so that its
    // default applies. The pieces are joined with a space into the same fixed-width form as the
    // bound moment, so comparing the texts orders them as moments.
    m_ingresso->OpenSql(
        QStringLiteral("SELECT %1 FROM INGRESSO "
                       "WHERE ING_EVE_ID = ? AND ING_SITUACAO IN ('Ativo', 'Concluído', 'Esgotado') "
                       "AND ING_BILHETERIA = ? AND ING_EXCLUIDO = 'N' "
                       "AND ? BETWEEN COALESCE(NULLIF(ING_DT_INICIO, ''), '1950-01-01') || ' ' || "
                       "COALESCE(NULLIF(ING_HR_INICIO, ''), '00:00:00') "
                       "AND COALESCE(NULLIF(ING_DT_FIM, ''), '2099-01-01') || ' ' || "
                       "COALESCE(NULLIF(ING_HR_FIM, ''), '23:59:59') "
                       "ORDER BY ING_ID")
            .arg(Columns(*m_ingresso)),
        {eveId, bilheteria, agora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

void TPDVVendaCatalogoDAO::OpenCamarote(qint64 eveId)
{
    // Boxes in other states, or excluded, are left out; the rest are listed by number.
    m_camarote->OpenSql(QStringLiteral("SELECT %1 FROM CAMAROTE WHERE CAM_EVE_ID = ? "
                                       "AND CAM_SITUACAO IN ('Ativo', 'Vendido') AND CAM_EXCLUIDO = 'N' "
                                       "ORDER BY CAM_NUMERO")
                            .arg(Columns(*m_camarote)),
                        {eveId});
}

void TPDVVendaCatalogoDAO::OpenPromoter()
{
    m_promoter->OpenSql(QStringLiteral("SELECT %1 FROM PROMOTER ORDER BY PRO_NOME").arg(Columns(*m_promoter)));
}

bool TPDVVendaCatalogoDAO::HasTemplate(const QString& nome) const
{
    // Scans the rows already loaded and compares IMP_NOME exactly, case included; with nothing
    // loaded it answers false.
    return std::any_of(m_impressaoConfig->Rows().begin(), m_impressaoConfig->Rows().end(),
                       [&nome](const TTavoRow& row) { return row.AsString(QStringLiteral("IMP_NOME")) == nome; });
}

} // namespace tavo
