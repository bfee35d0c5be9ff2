#pragma once

#include "framework/Tavo.Exceptions.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.HttpClient.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavo {

// Failures of the service link with their Portuguese messages. Transport
// failures are not among them: they reach the caller as ETavoHttpException.
TAVO_DECLARE_EXCEPTION(ETavoWebException, Exception);            // argument refused before sending
TAVO_DECLARE_EXCEPTION(ETavoWebUnauthorized, ETavoWebException);  // 401
TAVO_DECLARE_EXCEPTION(ETavoWebContentNotFound, ETavoWebException); // 404 where it is an error
TAVO_DECLARE_EXCEPTION(ETavoWebInternalError, ETavoWebException); // any other unexpected status
// A 5xx status: the service failed while it handled the request, which it
// may or may not have carried out (what it stored stays stored).
TAVO_DECLARE_EXCEPTION(ETavoWebServerFailure, ETavoWebInternalError);
// Another 4xx status (not 401, 404, 409): the service refused the request
// for what it carries, and stored nothing of it.
TAVO_DECLARE_EXCEPTION(ETavoWebRefused, ETavoWebInternalError);
TAVO_DECLARE_EXCEPTION(ETavoWebConverter, ETavoWebException);     // a success body that cannot be read

// Applications whose latest published version can be asked for.
enum class TTavoAplicacao { appServer, appPDV, appCheckin, appTicket };

// One published version of a point of sale's event list: the service's tag
// for it (empty when the service gives none) and the digest of its body.
struct TEventoVersao {
    QByteArray etag;
    QByteArray digest;

    bool operator==(const TEventoVersao&) const = default;
};

struct TEventoDownload {
    // The service still publishes the version the terminal named: nothing
    // was read, and `eventos` is empty.
    bool unchanged = false;
    TEventoVersao versao;
    std::vector<TEventoDTO> eventos;
};

class IEventoResource {
public:
    virtual ~IEventoResource() = default;
    virtual std::vector<TEventoDTO> FindAllByPontoVenda(const QString& pApiKey) = 0;
    // The same list, unless it is still the `pKnown` version: the request
    // names its tag, and an answer of 304, or a body with the same digest,
    // is reported unchanged without being read. The statuses are those of
    // FindAllByPontoVenda. By default: always the whole list, never unchanged.
    virtual TEventoDownload FindAllByPontoVendaIfChanged(const QString& pApiKey, const TEventoVersao& pKnown);
    virtual std::vector<TEventoDTO> FindAllByServidor(const QString& pApiKey) = 0;
    virtual std::vector<TEventoDTO> FindAllByEquipamento(const QString& pApiKey) = 0;
    virtual TSituacaoDTO CheckSituacao(const QString& pApiKey, qint64 pEventoId) = 0;
    virtual TSituacaoDTO CheckSituacaoIngresso(const QString& pApiKey, qint64 pIngressoId) = 0;
};

class IPontoVendaResource {
public:
    virtual ~IPontoVendaResource() = default;
    // Nothing when the service does not know the key (404).
    virtual std::optional<TPontoVendaDTO> Find(const QString& pApiKey) = 0;
    virtual std::vector<TPontoVendaDTO> FindAll() = 0;
};

class IVendaResource {
public:
    virtual ~IVendaResource() = default;
    // Returns normally when the service took the sales or already held them (409).
    virtual void Send(const QString& pApiKey, const std::vector<TVendaDTO>& pList) = 0;
    virtual void Send(const std::vector<TVendaDTO>& pList) = 0;
    virtual std::vector<TVendaDTO> FindAll(qint64 pEventoId) = 0;
};

class ICaixaResource {
public:
    virtual ~ICaixaResource() = default;
    virtual void Send(const std::vector<TCaixaDTO>& pList) = 0;
    virtual void SendControle(const std::vector<TCaixaControleDTO>& pList) = 0;
};

class IFichaReimpressaoResource {
public:
    virtual ~IFichaReimpressaoResource() = default;
    virtual void Send(const std::vector<TFichaReimpressaoDTO>& pList) = 0;
};

class IIngressoReimpressaoResource {
public:
    virtual ~IIngressoReimpressaoResource() = default;
    virtual void Send(const std::vector<TIngressoReimpressaoDTO>& pList) = 0;
};

class IStatusResource {
public:
    virtual ~IStatusResource() = default;
    // True exactly when the service answers its status with 200; never raises.
    virtual bool Online() = 0;
};

class IVersaoResource {
public:
    virtual ~IVersaoResource() = default;
    virtual std::optional<TVersaoDTO> FindUltimaVersao(TTavoAplicacao pAplicacao) = 0;
};

class ICamaroteResource {
public:
    virtual ~ICamaroteResource() = default;
    // True when the service confirmed the sale (200, or 409 for a sale it
    // already holds); false when it does not know the box (404).
    // The answer is awaited as briefly as a look-up's; a 5xx raises
    // ETavoWebServerFailure.
    virtual bool Send(const TCamaroteVendaDTO* pObj) = 0;
    virtual std::optional<TCamaroteSituacaoDTO> FindSituacao(qint64 pCamaroteId) = 0;
};

// Base of every resource: one HTTP client, the status rules and the reading of
// answers into records.
class TWebResource {
public:
    explicit TWebResource(const TWebSettings& settings);
    virtual ~TWebResource() = default;
    TWebResource(const TWebResource&) = delete;
    TWebResource& operator=(const TWebResource&) = delete;

protected:
    // Lists and uploads are transfers; a status request or the look-up of one
    // record is a look-up, with its short time-out.
    THttpResponse Get(const QString& path, const QByteArray& ifNoneMatch = QByteArray())
    {
        return m_client.Get(path, TRequestKind::Transfer, ifNoneMatch);
    }
    THttpResponse LookUp(const QString& path) { return m_client.Get(path, TRequestKind::LookUp); }
    THttpResponse Post(const QString& path, const QByteArray& body) { return m_client.Post(path, body); }
    // A POST whose answer is awaited as briefly as a look-up's (a confirmation
    // the operator waits for).
    THttpResponse Confirm(const QString& path, const QByteArray& body)
    {
        return m_client.Post(path, body, TRequestKind::LookUp);
    }

    // Reading answers: true on 200; false on 404 when `notFoundGivesNothing`;
    // otherwise raises the status's exception.
    static bool AcceptRead(const THttpResponse& response, bool notFoundGivesNothing = false);
    // Sending answers: 200 and 409 are delivered; 404 raises with `notFoundMessage`.
    static void AcceptSend(const THttpResponse& response, const QString& notFoundMessage);
    [[noreturn]] static void RaiseForStatus(const THttpResponse& response, const QString& notFoundMessage);

    template <class R> static R ReadObject(const THttpResponse& response)
    {
        try {
            return JsonToObject<R>(response.body);
        } catch (const ETavoWebDTOException& e) {
            throw ETavoWebConverter(ConverterMessage(e));
        }
    }

    template <class R> static std::vector<R> ReadList(const THttpResponse& response, const QString& name = QString())
    {
        try {
            return JsonToList<R>(response.body, name);
        } catch (const ETavoWebDTOException& e) {
            throw ETavoWebConverter(ConverterMessage(e));
        }
    }

    static QString Segment(const QString& value) { return TTavoHttpClient::PathSegment(value); }
    static QString Number(qint64 value) { return QString::number(value); }

private:
    static QString ConverterMessage(const ETavoWebDTOException& e);

    TTavoHttpClient m_client;
};

class TEventoResource : public TWebResource, public IEventoResource {
public:
    using TWebResource::TWebResource;
    std::vector<TEventoDTO> FindAllByPontoVenda(const QString& pApiKey) override;
    TEventoDownload FindAllByPontoVendaIfChanged(const QString& pApiKey, const TEventoVersao& pKnown) override;
    std::vector<TEventoDTO> FindAllByServidor(const QString& pApiKey) override;
    std::vector<TEventoDTO> FindAllByEquipamento(const QString& pApiKey) override;
    TSituacaoDTO CheckSituacao(const QString& pApiKey, qint64 pEventoId) override;
    TSituacaoDTO CheckSituacaoIngresso(const QString& pApiKey, qint64 pIngressoId) override;

private:
    std::vector<TEventoDTO> FindAll(const QString& path);
};

class TPontoVendaResource : public TWebResource, public IPontoVendaResource {
public:
    using TWebResource::TWebResource;
    std::optional<TPontoVendaDTO> Find(const QString& pApiKey) override;
    std::vector<TPontoVendaDTO> FindAll() override;
};

class TVendaResource : public TWebResource, public IVendaResource {
public:
    using TWebResource::TWebResource;
    void Send(const QString& pApiKey, const std::vector<TVendaDTO>& pList) override;
    void Send(const std::vector<TVendaDTO>& pList) override;
    std::vector<TVendaDTO> FindAll(qint64 pEventoId) override;
};

class TCaixaResource : public TWebResource, public ICaixaResource {
public:
    using TWebResource::TWebResource;
    void Send(const std::vector<TCaixaDTO>& pList) override;
    void SendControle(const std::vector<TCaixaControleDTO>& pList) override;
};

class TFichaReimpressaoResource : public TWebResource, public IFichaReimpressaoResource {
public:
    using TWebResource::TWebResource;
    void Send(const std::vector<TFichaReimpressaoDTO>& pList) override;
};

class TIngressoReimpressaoResource : public TWebResource, public IIngressoReimpressaoResource {
public:
    using TWebResource::TWebResource;
    void Send(const std::vector<TIngressoReimpressaoDTO>& pList) override;
};

class TStatusResource : public TWebResource, public IStatusResource {
public:
    using TWebResource::TWebResource;
    bool Online() override;
};

class TVersaoResource : public TWebResource, public IVersaoResource {
public:
    using TWebResource::TWebResource;
    std::optional<TVersaoDTO> FindUltimaVersao(TTavoAplicacao pAplicacao) override;
};

class TCamaroteResource : public TWebResource, public ICamaroteResource {
public:
    using TWebResource::TWebResource;
    bool Send(const TCamaroteVendaDTO* pObj) override;
    std::optional<TCamaroteSituacaoDTO> FindSituacao(qint64 pCamaroteId) override;
};

// Factories: a new resource for one call site, addressed by the installation's
// settings (TavoWeb.properties) or by the given ones.
std::unique_ptr<IEventoResource> NewEventoResource();
std::unique_ptr<IEventoResource> NewEventoResource(const TWebSettings& settings);
std::unique_ptr<IPontoVendaResource> NewPontoVendaResource();
std::unique_ptr<IPontoVendaResource> NewPontoVendaResource(const TWebSettings& settings);
std::unique_ptr<IVendaResource> NewVendaResource();
std::unique_ptr<IVendaResource> NewVendaResource(const TWebSettings& settings);
std::unique_ptr<ICaixaResource> NewCaixaResource();
std::unique_ptr<ICaixaResource> NewCaixaResource(const TWebSettings& settings);
std::unique_ptr<IFichaReimpressaoResource> NewFichaReimpressaoResource();
std::unique_ptr<IFichaReimpressaoResource> NewFichaReimpressaoResource(const TWebSettings& settings);
std::unique_ptr<IIngressoReimpressaoResource> NewIngressoReimpressaoResource();
std::unique_ptr<IIngressoReimpressaoResource> NewIngressoReimpressaoResource(const TWebSettings& settings);
std::unique_ptr<IStatusResource> NewStatusResource();
std::unique_ptr<IStatusResource> NewStatusResource(const TWebSettings& settings);
std::unique_ptr<IVersaoResource> NewVersaoResource();
std::unique_ptr<IVersaoResource> NewVersaoResource(const TWebSettings& settings);
std::unique_ptr<ICamaroteResource> NewCamaroteResource();
std::unique_ptr<ICamaroteResource> NewCamaroteResource(const TWebSettings& settings);

} // namespace tavo
