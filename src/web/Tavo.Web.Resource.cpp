/*
 * Turns calls about events, points of sale, sales, cash, reprints, status, versions and boxes into
 * requests on the one HTTP client, and turns the answers back into records. Each method first
 * checks its arguments with Require, so a refused argument never reaches the service. It then
 * builds the path with Segment and Number and sends it as a transfer (Get, Post) or as a look-up
 * (LookUp, Confirm). The response passes through AcceptRead or AcceptSend, which map statuses to
 * the ETavoWeb exceptions through RaiseForStatus. Successful bodies are parsed by ReadObject or
 * ReadList.
 */
#include "web/Tavo.Web.Resource.h"

#include "framework/Tavo.Logger.h"

#include <QCryptographicHash>

namespace tavo {

namespace {

const TLogPrefix kLogStatus("TStatusResource");

const QString kApiKeyPontoVenda = QStringLiteral("A ApiKey do ponto de venda não foi localizada!");
const QString kNoPermission = QStringLiteral("Você não possui permissão para acessar o sistema web!");
const QString kNothingFound = QStringLiteral("Nenhuma informação foi localizada!");
const QString kResourceNotFound = QStringLiteral("Recurso não foi localizado!");

// A failed check raises ETavoWebException with the given message before any request is built.
void Require(bool condition, const QString& message)
{
    if (!condition)
        throw ETavoWebException(message);
}

void RequireApiKey(const QString& key)
{
    Require(!key.isEmpty(), kApiKeyPontoVenda);
}

} // namespace

TWebResource::TWebResource(const TWebSettings& settings) : m_client(settings)
{
}

// 401 and 404 are handled first, so the range checks below only see the other statuses. For
// example, 503 raises ETavoWebServerFailure, 422 or 409 raises ETavoWebRefused, and 302 or 204
// raises ETavoWebInternalError. Only these last three carry the body text in their message.
void TWebResource::RaiseForStatus(const THttpResponse& response, const QString& notFoundMessage)
{
    switch (response.status) {
    case 401: throw ETavoWebUnauthorized(kNoPermission);
    case 404: throw ETavoWebContentNotFound(notFoundMessage);
    default: {
        const QString message = QStringLiteral("Erro interno do servidor web! Erro: ") + response.bodyText();
        if (response.status >= 500 && response.status <= 599)
            throw ETavoWebServerFailure(message);
        if (response.status >= 400 && response.status <= 499)
            throw ETavoWebRefused(message);
        throw ETavoWebInternalError(message);
    }
    }
}

// Only 200 counts as readable: a 204 or another 2xx falls through to RaiseForStatus and raises
// ETavoWebInternalError. No return follows RaiseForStatus because it is [[noreturn]].
bool TWebResource::AcceptRead(const THttpResponse& response, bool notFoundGivesNothing)
{
    if (response.status == 200)
        return true;
    if (response.status == 404 && notFoundGivesNothing)
        return false;
    RaiseForStatus(response, kNothingFound);
}

void TWebResource::AcceptSend(const THttpResponse& response, const QString& notFoundMessage)
{
    // 409: the service already holds these records, so they count as delivered.
    if (response.status == 200 || response.status == 409)
        return;
    // Every other status, a 2xx other than 200 included, raises. A 404 here carries the caller's
    // notFoundMessage, so each resource picks its own wording.
    RaiseForStatus(response, notFoundMessage);
}

QString TWebResource::ConverterMessage(const ETavoWebDTOException& e)
{
    return QStringLiteral("Erro de conversão de dados: ") + e.message();
}

// --- events -----------------------------------------------------------------

std::vector<TEventoDTO> TEventoResource::FindAll(const QString& path)
{
    // A list request is a transfer, so a large list is not cut off by the look-up time-out. A 404
    // here raises ETavoWebContentNotFound instead of giving an empty list.
    const THttpResponse response = Get(path);
    AcceptRead(response);
    return ReadList<TEventoDTO>(response, QStringLiteral("eventos"));
}

std::vector<TEventoDTO> TEventoResource::FindAllByPontoVenda(const QString& pApiKey)
{
    RequireApiKey(pApiKey);
    return FindAll(QStringLiteral("/rest/eventos/") + Segment(pApiKey));
}

// The default ignores the known version and returns an empty versao with unchanged false. A caller
// therefore always gets the full list and no tag or digest to send next time.
TEventoDownload IEventoResource::FindAllByPontoVendaIfChanged(const QString& pApiKey, const TEventoVersao&)
{
    return TEventoDownload{false, {}, FindAllByPontoVenda(pApiKey)};
}

TEventoDownload TEventoResource::FindAllByPontoVendaIfChanged(const QString& pApiKey, const TEventoVersao& pKnown)
{
    RequireApiKey(pApiKey);
    const THttpResponse response = Get(QStringLiteral("/rest/eventos/") + Segment(pApiKey), pKnown.etag);
    TEventoDownload download;
    // A 304 counts only when a tag was actually sent. A 304 to a request without one reaches
    // AcceptRead and raises ETavoWebInternalError, since 304 lies outside 400–599.
    if (response.status == 304 && !pKnown.etag.isEmpty()) {
        download.unchanged = true;
        download.versao = pKnown;
        return download;
    }
    AcceptRead(response);
    // The digest tells an unchanged list from a service that sends it whole
    // every time; reading it is what costs.
    download.versao = {response.etag, QCryptographicHash::hash(response.body, QCryptographicHash::Sha256).toHex()};
    // An empty known digest, as on the first download, never matches, so the list is always parsed
    // then. When it does match, eventos stays empty and the body is not parsed.
    download.unchanged = !pKnown.digest.isEmpty() && download.versao.digest == pKnown.digest;
    if (!download.unchanged)
        download.eventos = ReadList<TEventoDTO>(response, QStringLiteral("eventos"));
    return download;
}

std::vector<TEventoDTO> TEventoResource::FindAllByServidor(const QString& pApiKey)
{
    Require(!pApiKey.isEmpty(), QStringLiteral("A ApiKey do servidor não foi localizada!"));
    return FindAll(QStringLiteral("/rest/eventos/servidor/") + Segment(pApiKey));
}

std::vector<TEventoDTO> TEventoResource::FindAllByEquipamento(const QString& pApiKey)
{
    Require(!pApiKey.isEmpty(), QStringLiteral("A ApiKey do equipamento não foi localizada!"));
    return FindAll(QStringLiteral("/rest/eventos/equipamento/") + Segment(pApiKey));
}

TSituacaoDTO TEventoResource::CheckSituacao(const QString& pApiKey, qint64 pEventoId)
{
    RequireApiKey(pApiKey);
    // Only zero is refused; a negative id is sent as written, for example "-5".
    Require(pEventoId != 0, QStringLiteral("O identificador do evento não foi informado!"));
    const THttpResponse response =
        LookUp(QStringLiteral("/rest/eventos/") + Segment(pApiKey) + QStringLiteral("/situacao/") + Number(pEventoId));
    AcceptRead(response);
    return ReadObject<TSituacaoDTO>(response);
}

TSituacaoDTO TEventoResource::CheckSituacaoIngresso(const QString& pApiKey, qint64 pIngressoId)
{
    RequireApiKey(pApiKey);
    Require(pIngressoId != 0, QStringLiteral("O identificador do ingresso não foi informado!"));
    const THttpResponse response = LookUp(QStringLiteral("/rest/eventos/") + Segment(pApiKey)
                                          + QStringLiteral("/ingresso/situacao/") + Number(pIngressoId));
    AcceptRead(response);
    return ReadObject<TSituacaoDTO>(response);
}

// --- points of sale ---------------------------------------------------------

std::optional<TPontoVendaDTO> TPontoVendaResource::Find(const QString& pApiKey)
{
    RequireApiKey(pApiKey);
    const THttpResponse response = LookUp(QStringLiteral("/rest/ponto-venda/") + Segment(pApiKey));
    // An unknown key (404) gives an empty optional; 401 and other errors still raise.
    if (!AcceptRead(response, true))
        return std::nullopt;
    return ReadObject<TPontoVendaDTO>(response);
}

std::vector<TPontoVendaDTO> TPontoVendaResource::FindAll()
{
    // No key is needed here; the path is fixed and the whole list is read as a transfer.
    const THttpResponse response = Get(QStringLiteral("/rest/ponto-venda/all"));
    AcceptRead(response);
    return ReadList<TPontoVendaDTO>(response);
}

// --- sales ------------------------------------------------------------------

namespace {
const QString kVendasVazias = QStringLiteral("A lista de ingressos vendidos esta vazia!");
}

void TVendaResource::Send(const QString& pApiKey, const std::vector<TVendaDTO>& pList)
{
    RequireApiKey(pApiKey);
    Require(!pList.empty(), kVendasVazias);
    // An empty list is refused before sending. A 409 counts as delivered, so resending the same
    // sales after a lost answer returns normally.
    AcceptSend(Post(QStringLiteral("/rest/venda/") + Segment(pApiKey), ListToJson(pList)), kNothingFound);
}

void TVendaResource::Send(const std::vector<TVendaDTO>& pList)
{
    Require(!pList.empty(), kVendasVazias);
    // The keyless form posts to the fixed "add" path; the same 200/409 rule applies.
    AcceptSend(Post(QStringLiteral("/rest/venda/add"), ListToJson(pList)), kNothingFound);
}

std::vector<TVendaDTO> TVendaResource::FindAll(qint64 pEventoId)
{
    // The event id is sent as given, zero included.
    const THttpResponse response = Get(QStringLiteral("/rest/venda/evento/") + Number(pEventoId));
    AcceptRead(response);
    return ReadList<TVendaDTO>(response);
}

// --- cash -------------------------------------------------------------------

void TCaixaResource::Send(const std::vector<TCaixaDTO>& pList)
{
    Require(!pList.empty(), QStringLiteral("A lista de caixas realizados esta vazia!"));
    AcceptSend(Post(QStringLiteral("/rest/caixa/add"), ListToJson(pList)), kNothingFound);
}

void TCaixaResource::SendControle(const std::vector<TCaixaControleDTO>& pList)
{
    Require(!pList.empty(), QStringLiteral("A lista de controles de caixas realizados esta vazia!"));
    AcceptSend(Post(QStringLiteral("/rest/caixa/controle/add"), ListToJson(pList)), kNothingFound);
}

// --- reprints ---------------------------------------------------------------

namespace {
const QString kReimpressoesVazias = QStringLiteral("A lista de reimpressões esta vazia!");
}

void TFichaReimpressaoResource::Send(const std::vector<TFichaReimpressaoDTO>& pList)
{
    Require(!pList.empty(), kReimpressoesVazias);
    // The reprint uploads use kResourceNotFound for a 404, unlike the sales and cash uploads,
    // which use kNothingFound.
    AcceptSend(Post(QStringLiteral("/rest/ficha-reimpressao"), ListToJson(pList)), kResourceNotFound);
}

void TIngressoReimpressaoResource::Send(const std::vector<TIngressoReimpressaoDTO>& pList)
{
    Require(!pList.empty(), kReimpressoesVazias);
    AcceptSend(Post(QStringLiteral("/rest/ingresso-reimpressao"), ListToJson(pList)), kResourceNotFound);
}

// --- status -----------------------------------------------------------------

bool TStatusResource::Online()
{
    // Any exception, transport failures (ETavoHttpException) included, is logged and turned into
    // false. A non-200 status gives false without being logged.
    try {
        return LookUp(QStringLiteral("/rest/status")).status == 200;
    } catch (const std::exception& e) {
        Logger().Error(kLogStatus("Online") + messageOf(e));
    } catch (...) {
        Logger().Error(kLogStatus("Online") + QStringLiteral("falha desconhecida"));
    }
    return false;
}

// --- versions ---------------------------------------------------------------

std::optional<TVersaoDTO> TVersaoResource::FindUltimaVersao(TTavoAplicacao pAplicacao)
{
    QString name;
    // Each enumerator maps to the application name placed in the path; the name is not passed
    // through Segment.
    switch (pAplicacao) {
    case TTavoAplicacao::appServer: name = QStringLiteral("TavoServer"); break;
    case TTavoAplicacao::appPDV: name = QStringLiteral("TavoPDV"); break;
    case TTavoAplicacao::appCheckin: name = QStringLiteral("TavoCheckin"); break;
    case TTavoAplicacao::appTicket: name = QStringLiteral("TavoTicket"); break;
    }
    const THttpResponse response = LookUp(QStringLiteral("/rest/versao/") + name);
    if (!AcceptRead(response, true))
        return std::nullopt;
    return ReadObject<TVersaoDTO>(response);
}

// --- boxes ------------------------------------------------------------------

bool TCamaroteResource::Send(const TCamaroteVendaDTO* pObj)
{
    Require(pObj != nullptr, QStringLiteral("Nenhum Camarote foi informado para finalização da venda!"));
    // Confirm posts with the look-up time-out, so the operator waits at most
    // TWebLimits::lookUpTimeout for the confirmation.
    const THttpResponse response = Confirm(QStringLiteral("/rest/camarotes/venda"), ObjectToJson(*pObj));
    // 404 is tested before AcceptSend so that an unknown box gives false instead of
    // ETavoWebContentNotFound; 200 and 409 give true, and anything else raises.
    if (response.status == 404)
        return false;
    AcceptSend(response, kNothingFound);
    return true;
}

std::optional<TCamaroteSituacaoDTO> TCamaroteResource::FindSituacao(qint64 pCamaroteId)
{
    // Only zero is refused; a 404 for the box gives an empty optional.
    Require(pCamaroteId != 0, QStringLiteral("O número identificador do Camarote não pode ser 0 (zero)!"));
    const THttpResponse response =
        LookUp(QStringLiteral("/rest/camarotes/") + Number(pCamaroteId) + QStringLiteral("/situacao"));
    if (!AcceptRead(response, true))
        return std::nullopt;
    return ReadObject<TCamaroteSituacaoDTO>(response);
}

// --- factories --------------------------------------------------------------

#define TAVO_WEB_FACTORY(Interface, Class, Name)                                                     \
    std::unique_ptr<Interface> Name() { return std::make_unique<Class>(TWebSettings::FromConfig()); } \
    std::unique_ptr<Interface> Name(const TWebSettings& settings) { return std::make_unique<Class>(settings); }

// Each line defines two factories. The one without arguments reads TWebSettings::FromConfig on
// every call, so it can raise the configuration error there. The other copies the given settings
// into the new resource's client.
TAVO_WEB_FACTORY(IEventoResource, TEventoResource, NewEventoResource)
TAVO_WEB_FACTORY(IPontoVendaResource, TPontoVendaResource, NewPontoVendaResource)
TAVO_WEB_FACTORY(IVendaResource, TVendaResource, NewVendaResource)
TAVO_WEB_FACTORY(ICaixaResource, TCaixaResource, NewCaixaResource)
TAVO_WEB_FACTORY(IFichaReimpressaoResource, TFichaReimpressaoResource, NewFichaReimpressaoResource)
TAVO_WEB_FACTORY(IIngressoReimpressaoResource, TIngressoReimpressaoResource, NewIngressoReimpressaoResource)
TAVO_WEB_FACTORY(IStatusResource, TStatusResource, NewStatusResource)
TAVO_WEB_FACTORY(IVersaoResource, TVersaoResource, NewVersaoResource)
TAVO_WEB_FACTORY(ICamaroteResource, TCamaroteResource, NewCamaroteResource)

#undef TAVO_WEB_FACTORY

} // namespace tavo
