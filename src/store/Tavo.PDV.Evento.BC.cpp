#include "store/Tavo.PDV.Evento.BC.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "framework/Tavo.Helpful.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.DTO.Validation.h"
#include "web/Tavo.Web.Resource.h"

#include <QSet>
#include <optional>

namespace tavo {
namespace {

const QString kNenhumEvento = QStringLiteral("Nenhum evento foi localizado para sincronizar com este ponto de venda!");

// The program that merged a stored version. A version merged by another
// program (or by another way of merging: raise the number after the slash
// whenever the merge stores anything differently) is never skipped.
const QString kMergedBy = QStringLiteral(TAVO_VERSION_TEXT "/1");

// The version the catalogue was last merged from, when this program merged it
// and no catalogue row was written since; empty otherwise.
TEventoVersao StoredVersion(TPDVEventoDAO& dao)
{
    const std::optional<TCatalogoVersao> stored = dao.SelectVersaoCatalogo();
    if (!stored || stored->programa != kMergedBy)
        return {};
    return {stored->etag, stored->resumo};
}

using Row = TPDVMergeTable::Row;

// The value of a text the service may leave without value ("" or "null"):
// nothing, or the text read by `convert`, whose failure fails the download.
template <class Convert>
QVariant FromServerText(const QString& text, Convert convert)
{
    return IsServerTextEmpty(text) ? QVariant() : QVariant(convert(text));
}

QVariant Text(const QString& text) { return FromServerText(text, [](const QString& t) { return t; }); }

// The published texts that must be read (dates, times, moments, pictures),
// each read once per merge: a catalogue repeats the same few dates and the
// same logo across its rows. A text that does not read fails at its first use.
class Readings {
public:
    QVariant Date(const QString& text) { return Read(m_dates, text, ServerTextToDate); }
    QVariant Time(const QString& text) { return Read(m_times, text, ServerTextToTime); }
    QVariant DateTime(const QString& text) { return Read(m_moments, text, ServerTextToDateTime); }
    QVariant Picture(const QString& text) { return Read(m_pictures, text, Base64ToStream); }

private:
    template <class Convert>
    static QVariant Read(QHash<QString, QVariant>& cache, const QString& text, Convert convert)
    {
        const auto found = cache.constFind(text);
        if (found != cache.cend())
            return *found;
        const QVariant value = FromServerText(text, convert);
        cache.insert(text, value);
        return value;
    }

    QHash<QString, QVariant> m_dates;
    QHash<QString, QVariant> m_times;
    QHash<QString, QVariant> m_moments;
    QHash<QString, QVariant> m_pictures;
};

QVariant Money(const Currency& value) { return QVariant::fromValue(value.roundedToCents()); }

// A ticket type or a box with its print copies, as they are to be stored.
struct WithCopies {
    qint64 id;
    Row row;
    std::vector<Row> copies;
    QSet<qint64> copyIds;

    // The copies of `parentId` as rows of `table`, whose columns are named
    // `prefix` + "_ID", "_NUMERO", "_DESCRICAO", "_VALOR" and `parentColumn`.
    template <class Via>
    static WithCopies Of(qint64 parentId, Row parent, const TPDVMergeTable& table, const QString& prefix,
                         const QString& parentColumn, const std::vector<Via>& vias)
    {
        WithCopies item{parentId, std::move(parent), {}, {}};
        const QString id = prefix + QStringLiteral("_ID");
        const QString numero = prefix + QStringLiteral("_NUMERO");
        const QString descricao = prefix + QStringLiteral("_DESCRICAO");
        const QString valor = prefix + QStringLiteral("_VALOR");
        for (const TViaDTO& v : vias) {
            Row copy = table.NewRow();
            copy.Set(id, v.id);
            copy.Set(parentColumn, parentId);
            copy.Set(numero, v.numero);
            copy.Set(descricao, v.descricao);
            copy.Set(valor, Money(v.valor));
            item.copies.push_back(std::move(copy));
            item.copyIds.insert(v.id);
        }
        return item;
    }
};

// One event of a download as it is to be stored, every published text
// already converted (so that an unreadable value fails the download before
// anything is written).
struct EventPlan {
    std::optional<Row> categoria;
    std::optional<Row> organizador;
    Row evento;
    std::vector<WithCopies> ingressos;
    std::vector<WithCopies> camarotes;
};

// The merge of downloaded events into the catalogue's tables: each table
// compares what is published with what is stored and writes only what
// differs; print copies are updated by key, and a copy its ticket type or box
// no longer lists is deleted, so that the copy list ends up exactly as
// published.
class CatalogueMerge {
public:
    CatalogueMerge(TPDVEventoDAO& dao, TPDVCategoriaBC& categoria, TPDVOrganizadorBC& organizador)
        : m_categoria(categoria.Table()), m_organizador(organizador.Table()), m_evento(dao.MergeTable(dao.Evento())),
          m_ingresso(dao.MergeTable(dao.Ingresso())), m_via(dao.MergeTable(dao.Via(), QStringLiteral("IVI_ING_ID"))),
          m_camarote(dao.MergeTable(dao.Camarote())),
          m_camaroteVia(dao.MergeTable(dao.CamaroteVia(), QStringLiteral("CAI_CAM_ID")))
    {
    }

    void Plan(const TEventoDTO& e);

    // Reads every stored row of the catalogue at once (a whole download).
    void Load()
    {
        for (TPDVMergeTable* table : {&m_categoria, &m_organizador, &m_evento, &m_ingresso, &m_via, &m_camarote,
                                      &m_camaroteVia})
            table->Load();
    }

    // Writes the planned events, in list order.
    void Apply()
    {
        for (const EventPlan& plan : m_plans) {
            if (plan.categoria)
                m_categoria.Save(*plan.categoria);
            if (plan.organizador)
                m_organizador.Save(*plan.organizador);
            m_evento.Save(plan.evento);
            for (const WithCopies& ingresso : plan.ingressos)
                Save(m_ingresso, m_via, ingresso);
            for (const WithCopies& camarote : plan.camarotes)
                Save(m_camarote, m_camaroteVia, camarote);
        }
    }

private:
    static void Save(TPDVMergeTable& parents, TPDVMergeTable& copies, const WithCopies& item)
    {
        parents.Save(item.row);
        for (const qint64 stale : copies.Members(item.id) - item.copyIds)
            copies.Delete(stale);
        // A copy id still held by another ticket type (or box) moves here.
        for (const Row& copy : item.copies)
            copies.Save(copy);
    }

    WithCopies PlanIngresso(const TIngressoDTO& i, qint64 eventoId);
    WithCopies PlanCamarote(const TCamaroteDTO& c, qint64 eventoId);

    TPDVMergeTable m_categoria;
    TPDVMergeTable m_organizador;
    TPDVMergeTable m_evento;
    TPDVMergeTable m_ingresso;
    TPDVMergeTable m_via;
    TPDVMergeTable m_camarote;
    TPDVMergeTable m_camaroteVia;
    std::vector<EventPlan> m_plans;
    Readings m_read;
};

void CatalogueMerge::Plan(const TEventoDTO& e)
{
    std::optional<Row> categoria;
    std::optional<Row> organizador;
    if (e.categoria.id > 0)
        categoria = TPDVCategoriaBC::ToRow(m_categoria, e.categoria);
    if (e.organizador.id > 0)
        organizador = TPDVOrganizadorBC::ToRow(m_organizador, e.organizador);

    Row row = m_evento.NewRow();
    row.Set(QStringLiteral("EVE_ID"), e.id);
    // Without category or organizer the stored ones stay (a new row: none).
    if (categoria)
        row.Set(QStringLiteral("EVE_CAT_ID"), e.categoria.id);
    if (organizador)
        row.Set(QStringLiteral("EVE_ORG_ID"), e.organizador.id);
    row.Set(QStringLiteral("EVE_LOGO_CABECALHO"), m_read.Picture(e.organizador.impLogomarca));
    row.Set(QStringLiteral("EVE_MAPA"), m_read.Picture(e.mapa));
    row.Set(QStringLiteral("EVE_NOME"), e.nome);
    row.Set(QStringLiteral("EVE_DESCRICAO"), e.descricao);
    // A JSON null ("null") stands for no date or time, as on ticket types;
    // any other text that does not parse fails the download.
    row.Set(QStringLiteral("EVE_DT_INICIO"), m_read.Date(e.dtInicio));
    row.Set(QStringLiteral("EVE_HR_INICIO"), m_read.Time(e.hrInicio));
    row.Set(QStringLiteral("EVE_DT_FIM"), m_read.Date(e.dtFim));
    row.Set(QStringLiteral("EVE_HR_FIM"), m_read.Time(e.hrFim));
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
    row.Set(QStringLiteral("EVE_SENHA"), Text(IsServerTextEmpty(e.senha) ? QString() : e.senha.trimmed()));
    // Finished events keep the flags housekeeping turned off.
    if (e.situacao == QLatin1String("Aberto")) {
        row.Set(QStringLiteral("EVE_RELATORIO"), true);
        row.Set(QStringLiteral("EVE_CAIXA"), true);
    }

    EventPlan plan{std::move(categoria), std::move(organizador), std::move(row), {}, {}};
    for (const TIngressoDTO& ingresso : e.ingressos)
        plan.ingressos.push_back(PlanIngresso(ingresso, e.id));
    for (const TCamaroteDTO& camarote : e.camarotes)
        plan.camarotes.push_back(PlanCamarote(camarote, e.id));
    m_plans.push_back(std::move(plan));
}

WithCopies CatalogueMerge::PlanIngresso(const TIngressoDTO& i, qint64 eventoId)
{
    // Ticket types are merged by key over the whole table: one the service
    // moved to another event is updated instead of clashing with its old row.
    Row row = m_ingresso.NewRow();
    row.Set(QStringLiteral("ING_ID"), i.id);
    row.Set(QStringLiteral("ING_EVE_ID"), eventoId);
    row.Set(QStringLiteral("ING_DESCRICAO"), i.descricao);
    row.Set(QStringLiteral("ING_TIPO"), i.tipo);
    row.Set(QStringLiteral("ING_SITUACAO"), i.situacao);
    row.Set(QStringLiteral("ING_BILHETERIA"), i.bilheteria);
    row.Set(QStringLiteral("ING_PASSAPORTE"), i.passaporte);
    row.Set(QStringLiteral("ING_QTDE"), i.qtde);
    row.Set(QStringLiteral("ING_EXCLUIDO"), QStringLiteral("N"));
    row.Set(QStringLiteral("ING_VLR_NORMAL"), Money(i.vlrNormal));
    row.Set(QStringLiteral("ING_VLR_MEIA"), Money(i.vlrMeia));
    row.Set(QStringLiteral("ING_VLR_OUTRO"), Money(i.vlrOutro));
    row.Set(QStringLiteral("ING_HR_INICIO"), m_read.Time(i.hrInicio));
    row.Set(QStringLiteral("ING_DT_INICIO"), m_read.Date(i.dtInicio));
    row.Set(QStringLiteral("ING_DT_FIM"), m_read.Date(i.dtFim));
    row.Set(QStringLiteral("ING_HR_FIM"), m_read.Time(i.hrFim));

    return WithCopies::Of(i.id, std::move(row), m_via, QStringLiteral("IVI"), QStringLiteral("IVI_ING_ID"), i.vias);
}

WithCopies CatalogueMerge::PlanCamarote(const TCamaroteDTO& c, qint64 eventoId)
{
    Row row = m_camarote.NewRow();
    row.Set(QStringLiteral("CAM_ID"), c.id);
    row.Set(QStringLiteral("CAM_EVE_ID"), eventoId);
    row.Set(QStringLiteral("CAM_NUMERO"), c.numero);
    row.Set(QStringLiteral("CAM_DESCRICAO"), c.descricao);
    row.Set(QStringLiteral("CAM_VALOR"), Money(c.valor));
    row.Set(QStringLiteral("CAM_SITUACAO"), c.situacao);
    row.Set(QStringLiteral("CAM_EXCLUIDO"), QStringLiteral("N"));
    row.Set(QStringLiteral("CAM_VENDA_PONTO"), c.pontoVendaId > 0 ? QVariant(c.pontoVendaId) : QVariant());
    row.Set(QStringLiteral("CAM_VENDA_DATAHORA"), m_read.DateTime(c.dtHrVenda));
    // The buyer of a box sold elsewhere; a JSON null is no value either.
    row.Set(QStringLiteral("CAM_VENDA_NOME"), Text(c.comprador.nome));
    row.Set(QStringLiteral("CAM_VENDA_CPF"), Text(c.comprador.cpf));
    row.Set(QStringLiteral("CAM_VENDA_EMAIL"), Text(c.comprador.email));
    row.Set(QStringLiteral("CAM_VENDA_TELEFONE"), Text(c.comprador.telefone));

    return WithCopies::Of(c.id, std::move(row), m_camaroteVia, QStringLiteral("CAI"), QStringLiteral("CAI_CAM_ID"),
                          c.vias);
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

        // Download and reading happen before any transaction: the catalogue's
        // write lock is held only while the merge writes.
        const auto resource = NewEventoResource();
        const TEventoVersao known = StoredVersion(dao);
        TEventoDownload download;
        try {
            download = resource->FindAllByPontoVendaIfChanged(apiKey, known);
            // A catalogue row written while the answer travelled: the stored
            // version no longer describes the catalogue, so the list is read.
            if (download.unchanged && StoredVersion(dao) != known)
                download = resource->FindAllByPontoVendaIfChanged(apiKey, {});
        } catch (const ETavoWebContentNotFound&) {
            dao.UpdateTodosParaExcluido();
            throw EPDVEventoBCException(kNenhumEvento);
        }
        if (download.unchanged) {
            // A service that tags its lists since: the next request names the tag.
            if (download.versao.etag != known.etag)
                dao.UpdateEtagCatalogo(known.digest, download.versao.etag);
            return;
        }
        if (download.eventos.empty()) {
            dao.UpdateTodosParaExcluido();
            return;
        }
        // A download with one invalid record changes nothing.
        ValidateEventos(download.eventos);
        Merge(download.eventos, download.versao);
        // The list, its records and the merge's plan are gone by now.
        download = {};
        ReleaseFreeMemory();
    });
}

void TPDVEventoBC::Merge(const std::vector<TEventoDTO>& pEventos) { Merge(pEventos, TEventoVersao{}); }

void TPDVEventoBC::Merge(const std::vector<TEventoDTO>& pEventos, const TEventoVersao& pVersao)
{
    TPDVEventoDAO& dao = GetPersistence();
    CatalogueMerge merge(dao, CategoriaBC(), OrganizadorBC());
    try {
        for (const TEventoDTO& evento : pEventos)
            merge.Plan(evento);
    } catch (const EPDVEventoBCException&) {
        throw;
    } catch (const std::exception& e) {
        throw EPDVEventoBCException(messageOf(e));
    }

    RunInTransaction<EPDVEventoBCException>(dao.Connection(), [&] {
        merge.Load();
        merge.Apply();

        QList<qint64> eventoIds;
        QList<qint64> ingressoIds;
        QList<qint64> camaroteIds;
        for (const TEventoDTO& evento : pEventos) {
            eventoIds << evento.id;
            for (const TIngressoDTO& ingresso : evento.ingressos)
                ingressoIds << ingresso.id;
            for (const TCamaroteDTO& camarote : evento.camarotes)
                camaroteIds << camarote.id;
        }
        dao.UpdateEventosParaExluidoNotInIds(eventoIds);
        dao.UpdateIngressosParaExluidoNotInIds(ingressoIds);
        dao.UpdateCamarotesParaExluidoNotInIds(camaroteIds);
        // After the last write, which deleted any older version.
        if (!pVersao.digest.isEmpty())
            dao.UpdateVersaoCatalogo({pVersao.etag, pVersao.digest, kMergedBy});
    });
}

void TPDVEventoBC::Save(const std::vector<TEventoDTO>& pEventos)
{
    CatalogueMerge merge(GetPersistence(), CategoriaBC(), OrganizadorBC());
    for (const TEventoDTO& evento : pEventos)
        merge.Plan(evento);
    merge.Load();
    merge.Apply();
}

void TPDVEventoBC::Save(const TEventoDTO* pEvento)
{
    if (!pEvento)
        return;
    // One event: its rows are looked up by key instead of reading every table.
    CatalogueMerge merge(GetPersistence(), CategoriaBC(), OrganizadorBC());
    merge.Plan(*pEvento);
    merge.Apply();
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
