#include "store/Tavo.PDV.Evento.BC.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "framework/Tavo.Helpful.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.DTO.Validation.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {
namespace {

const QString kNenhumEvento = QStringLiteral("Nenhum evento foi localizado para sincronizar com este ponto de venda!");

// Clears the column, then stores the value read from `text` unless the
// service left it without value.
template <class Convert>
void SetFromServerText(TTavoRow& row, const QString& column, const QString& text, Convert convert)
{
    row.SetNull(column);
    if (!IsServerTextEmpty(text))
        row.Set(column, convert(text));
}

void SetDate(TTavoRow& row, const QString& column, const QString& text)
{
    SetFromServerText(row, column, text, [](const QString& t) { return QVariant(ServerTextToDate(t)); });
}

void SetTime(TTavoRow& row, const QString& column, const QString& text)
{
    SetFromServerText(row, column, text, [](const QString& t) { return QVariant(ServerTextToTime(t)); });
}

void SetDateTime(TTavoRow& row, const QString& column, const QString& text)
{
    SetFromServerText(row, column, text, [](const QString& t) { return QVariant(ServerTextToDateTime(t)); });
}

void SetPicture(TTavoRow& row, const QString& column, const QString& text)
{
    SetFromServerText(row, column, text, [](const QString& t) { return QVariant(Base64ToStream(t)); });
}

void SetText(TTavoRow& row, const QString& column, const QString& text)
{
    SetFromServerText(row, column, text, [](const QString& t) { return QVariant(t); });
}

QVariant Money(const Currency& value) { return QVariant::fromValue(value.roundedToCents()); }

// Puts the set on the row with that key (editing it) or on a new row.
void EditOrInsert(TPDVEventoDAO& dao, TTavoRecordSet& recordSet, qint64 id)
{
    dao.FilterById(&recordSet, id);
    if (recordSet.IsEmpty()) {
        recordSet.Insert();
    } else {
        recordSet.First();
        recordSet.Edit();
    }
}

// Deletes every row the set holds, from the first until none is left.
void DeleteAll(TTavoRecordSet& recordSet)
{
    recordSet.First();
    while (!recordSet.IsEmpty())
        recordSet.Delete();
}

} // namespace

TPDVEventoBC::TPDVEventoBC() = default;

TPDVEventoBC::TPDVEventoBC(TPDVEventoDAO* pPersistence, bool pOwns) : TPDVBaseBC(pPersistence, pOwns) {}

TPDVEventoBC::~TPDVEventoBC() = default;

TPDVCategoriaBC& TPDVEventoBC::CategoriaBC()
{
    if (!m_categoriaBC)
        m_categoriaBC = std::make_unique<TPDVCategoriaBC>();
    return *m_categoriaBC;
}

TPDVOrganizadorBC& TPDVEventoBC::OrganizadorBC()
{
    if (!m_organizadorBC)
        m_organizadorBC = std::make_unique<TPDVOrganizadorBC>();
    return *m_organizadorBC;
}

void TPDVEventoBC::Download()
{
    TLoggingAspect::Invoke(this, "Download", {}, [&] {
        TPDVEventoDAO& dao = GetPersistence();
        const QString apiKey = PontoVendaBC().ApiKey();

        std::vector<TEventoDTO> eventos;
        try {
            eventos = NewEventoResource()->FindAllByPontoVenda(apiKey);
        } catch (const ETavoWebContentNotFound&) {
            dao.UpdateTodosParaExcluido();
            throw EPDVEventoBCException(kNenhumEvento);
        }
        if (eventos.empty()) {
            dao.UpdateTodosParaExcluido();
            return;
        }
        // A download with one invalid record changes nothing.
        ValidateEventos(eventos);

        RunInTransaction<EPDVEventoBCException>(dao.Connection(), [&] {
            Save(eventos);

            QList<qint64> eventoIds;
            QList<qint64> ingressoIds;
            QList<qint64> camaroteIds;
            for (const TEventoDTO& evento : eventos) {
                eventoIds << evento.id;
                for (const TIngressoDTO& ingresso : evento.ingressos)
                    ingressoIds << ingresso.id;
                for (const TCamaroteDTO& camarote : evento.camarotes)
                    camaroteIds << camarote.id;
            }
            dao.UpdateEventosParaExluidoNotInIds(eventoIds);
            dao.UpdateIngressosParaExluidoNotInIds(ingressoIds);
            dao.UpdateCamarotesParaExluidoNotInIds(camaroteIds);
        });
    });
}

void TPDVEventoBC::Save(const std::vector<TEventoDTO>& pEventos)
{
    for (const TEventoDTO& evento : pEventos)
        Save(&evento);
}

void TPDVEventoBC::Save(const TEventoDTO* pEvento)
{
    if (!pEvento)
        return;
    const TEventoDTO& e = *pEvento;
    TPDVEventoDAO& dao = GetPersistence();
    TTavoRecordSet& evento = dao.Evento();

    EditOrInsert(dao, evento, e.id);
    TTavoRow& row = evento.Current();
    row.Set(QStringLiteral("EVE_ID"), e.id);

    if (e.categoria.id > 0) {
        CategoriaBC().Save(&e.categoria);
        row.Set(QStringLiteral("EVE_CAT_ID"), e.categoria.id);
    }
    if (e.organizador.id > 0) {
        OrganizadorBC().Save(&e.organizador);
        row.Set(QStringLiteral("EVE_ORG_ID"), e.organizador.id);
    }

    SetPicture(row, QStringLiteral("EVE_LOGO_CABECALHO"), e.organizador.impLogomarca);
    SetPicture(row, QStringLiteral("EVE_MAPA"), e.mapa);

    row.Set(QStringLiteral("EVE_NOME"), e.nome);
    row.Set(QStringLiteral("EVE_DESCRICAO"), e.descricao);

    // A JSON null ("null") stands for no date or time, as on ticket types;
    // any other text that does not parse fails the download.
    SetDate(row, QStringLiteral("EVE_DT_INICIO"), e.dtInicio);
    SetTime(row, QStringLiteral("EVE_HR_INICIO"), e.hrInicio);
    SetDate(row, QStringLiteral("EVE_DT_FIM"), e.dtFim);
    SetTime(row, QStringLiteral("EVE_HR_FIM"), e.hrFim);

    row.Set(QStringLiteral("EVE_LOCAL"), e.local);
    row.Set(QStringLiteral("EVE_CEP"), e.cep);
    row.Set(QStringLiteral("EVE_ENDERECO"), e.endereco);
    row.Set(QStringLiteral("EVE_COMPLEMENTO"), e.complemento);
    row.Set(QStringLiteral("EVE_BAIRRO"), e.bairro);
    row.Set(QStringLiteral("EVE_CIDADE"), e.cidade);
    row.Set(QStringLiteral("EVE_ENDNRO"), e.endnro);
    row.Set(QStringLiteral("EVE_UF"), e.uf);
    row.Set(QStringLiteral("EVE_SITUACAO"), e.situacao);
    row.Set(QStringLiteral("EVE_EXCLUIDO"), QStringLiteral("N"));

    // An event without password (JSON null included) never asks for one.
    SetText(row, QStringLiteral("EVE_SENHA"), IsServerTextEmpty(e.senha) ? QString() : e.senha.trimmed());

    // Finished events keep the flags housekeeping turned off.
    if (e.situacao == QLatin1String("Aberto")) {
        row.Set(QStringLiteral("EVE_RELATORIO"), true);
        row.Set(QStringLiteral("EVE_CAIXA"), true);
    }
    evento.Post();

    for (const TIngressoDTO& ingresso : e.ingressos)
        SaveIngresso(ingresso, e.id);
    for (const TCamaroteDTO& camarote : e.camarotes)
        SaveCamarote(camarote, e.id);
}

void TPDVEventoBC::SaveIngresso(const TIngressoDTO& pIngresso, qint64 pEventoId)
{
    TPDVEventoDAO& dao = GetPersistence();
    TTavoRecordSet& ingresso = dao.Ingresso();
    TTavoRecordSet& via = dao.Via();

    // Looked up by key over the whole table: a ticket type the service moved
    // to another event is updated instead of clashing with its old row.
    EditOrInsert(dao, ingresso, pIngresso.id);
    TTavoRow& row = ingresso.Current();
    row.Set(QStringLiteral("ING_ID"), pIngresso.id);
    row.Set(QStringLiteral("ING_EVE_ID"), pEventoId);
    row.Set(QStringLiteral("ING_DESCRICAO"), pIngresso.descricao);
    row.Set(QStringLiteral("ING_TIPO"), pIngresso.tipo);
    row.Set(QStringLiteral("ING_SITUACAO"), pIngresso.situacao);
    row.Set(QStringLiteral("ING_BILHETERIA"), pIngresso.bilheteria);
    row.Set(QStringLiteral("ING_PASSAPORTE"), pIngresso.passaporte);
    row.Set(QStringLiteral("ING_QTDE"), pIngresso.qtde);
    row.Set(QStringLiteral("ING_EXCLUIDO"), QStringLiteral("N"));
    row.Set(QStringLiteral("ING_VLR_NORMAL"), Money(pIngresso.vlrNormal));
    row.Set(QStringLiteral("ING_VLR_MEIA"), Money(pIngresso.vlrMeia));
    row.Set(QStringLiteral("ING_VLR_OUTRO"), Money(pIngresso.vlrOutro));
    SetTime(row, QStringLiteral("ING_HR_INICIO"), pIngresso.hrInicio);
    SetDate(row, QStringLiteral("ING_DT_INICIO"), pIngresso.dtInicio);
    SetDate(row, QStringLiteral("ING_DT_FIM"), pIngresso.dtFim);
    SetTime(row, QStringLiteral("ING_HR_FIM"), pIngresso.hrFim);
    ingresso.Post();

    // The copies end up exactly as downloaded: the old ones go first.
    dao.FilterViasByIngresso(pIngresso.id);
    DeleteAll(via);
    for (const TIngressoViaDTO& v : pIngresso.vias) {
        // A copy id still held by another ticket type moves to this one.
        EditOrInsert(dao, via, v.id);
        TTavoRow& copy = via.Current();
        copy.Set(QStringLiteral("IVI_ID"), v.id);
        copy.Set(QStringLiteral("IVI_ING_ID"), pIngresso.id);
        copy.Set(QStringLiteral("IVI_NUMERO"), v.numero);
        copy.Set(QStringLiteral("IVI_DESCRICAO"), v.descricao);
        copy.Set(QStringLiteral("IVI_VALOR"), Money(v.valor));
        via.Post();
    }
}

void TPDVEventoBC::SaveCamarote(const TCamaroteDTO& pCamarote, qint64 pEventoId)
{
    TPDVEventoDAO& dao = GetPersistence();
    TTavoRecordSet& camarote = dao.Camarote();
    TTavoRecordSet& camaroteVia = dao.CamaroteVia();

    EditOrInsert(dao, camarote, pCamarote.id);
    TTavoRow& row = camarote.Current();
    row.Set(QStringLiteral("CAM_ID"), pCamarote.id);
    row.Set(QStringLiteral("CAM_EVE_ID"), pEventoId);
    row.Set(QStringLiteral("CAM_NUMERO"), pCamarote.numero);
    row.Set(QStringLiteral("CAM_DESCRICAO"), pCamarote.descricao);
    row.Set(QStringLiteral("CAM_VALOR"), Money(pCamarote.valor));
    row.Set(QStringLiteral("CAM_SITUACAO"), pCamarote.situacao);
    row.Set(QStringLiteral("CAM_EXCLUIDO"), QStringLiteral("N"));

    row.SetNull(QStringLiteral("CAM_VENDA_PONTO"));
    if (pCamarote.pontoVendaId > 0)
        row.Set(QStringLiteral("CAM_VENDA_PONTO"), pCamarote.pontoVendaId);
    SetDateTime(row, QStringLiteral("CAM_VENDA_DATAHORA"), pCamarote.dtHrVenda);

    // The buyer of a box sold elsewhere; a JSON null is no value either.
    SetText(row, QStringLiteral("CAM_VENDA_NOME"), pCamarote.comprador.nome);
    SetText(row, QStringLiteral("CAM_VENDA_CPF"), pCamarote.comprador.cpf);
    SetText(row, QStringLiteral("CAM_VENDA_EMAIL"), pCamarote.comprador.email);
    SetText(row, QStringLiteral("CAM_VENDA_TELEFONE"), pCamarote.comprador.telefone);
    camarote.Post();

    dao.FilterCamaroteViasByCamarote(pCamarote.id);
    DeleteAll(camaroteVia);
    for (const TCamaroteViaDTO& v : pCamarote.vias) {
        EditOrInsert(dao, camaroteVia, v.id);
        TTavoRow& copy = camaroteVia.Current();
        copy.Set(QStringLiteral("CAI_ID"), v.id);
        copy.Set(QStringLiteral("CAI_CAM_ID"), pCamarote.id);
        copy.Set(QStringLiteral("CAI_NUMERO"), v.numero);
        copy.Set(QStringLiteral("CAI_DESCRICAO"), v.descricao);
        copy.Set(QStringLiteral("CAI_VALOR"), Money(v.valor));
        camaroteVia.Post();
    }
}

QString TPDVEventoBC::GetSenha(qint64 pEventoId)
{
    TTavoRecordSet& evento = GetPersistence().Evento();
    GetPersistence().FilterById(&evento, pEventoId);
    if (evento.IsEmpty())
        return QString();
    evento.First();
    return evento.Current().AsString(QStringLiteral("EVE_SENHA"));
}

} // namespace tavo
