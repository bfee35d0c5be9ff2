#include "boxes/Tavo.PDV.Camarote.CTR.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Cpf.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.KeepResponsive.h"
#include "framework/Tavo.Logger.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "store/Tavo.PDV.VendaCamarote.BC.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "web/Tavo.Web.HttpClient.h"
#include "web/Tavo.Web.Resource.h"

#include <mutex>
#include <optional>

namespace tavo {

TPDVCamaroteCTR::TPDVCamaroteCTR()
    : m_vendaCamarote(QStringLiteral("VendaCamarote"),
                      {{QStringLiteral("EVE_ID"), false, true},
                       {QStringLiteral("CAM_ID"), false, true},
                       {QStringLiteral("CAM_VENDA_NOME")},
                       {QStringLiteral("CAM_VENDA_CPF")},
                       {QStringLiteral("CAM_VENDA_EMAIL")},
                       {QStringLiteral("CAM_VENDA_TELEFONE")}})
{
}

TPDVCamaroteCTR::~TPDVCamaroteCTR() { m_vendaCamarote.EmptyDataSet(); }

void TPDVCamaroteCTR::ImprimirCamarotes(const QList<qint64>& ids) { Impressora().ImprimirCamarotes(ids); }

namespace {

const QString kAtivo = QStringLiteral("Ativo");
const QString kVendido = QStringLiteral("Vendido");
const QString kInativo = QStringLiteral("Inativo");
const QString kSincronizando = QStringLiteral("Sincronizando todos os dados...");

// The box sale was the sale controller's: its lines keep that name.
const TLogPrefix kLogCamarote("TPDVVendaCTR");

// What the service says about a box after a confirmation went unanswered.
QString SemConfirmacaoText(const QString& falha, const std::optional<TCamaroteSituacaoDTO>& situacao,
                           const QString& falhaConsulta, bool vendidoAOutro)
{
    QString text = QStringLiteral("ATENÇÃO! O servidor não respondeu à confirmação da venda do camarote (%1).").arg(falha);
    const QString pendente = QStringLiteral(" Nada foi registrado neste terminal por enquanto: se o servidor tiver "
                                            "registrado esta venda, ela será registrada aqui, com o seu crédito no "
                                            "caixa, na próxima sincronização.");
    if (!falhaConsulta.isEmpty())
        return text + QStringLiteral(" Também não foi possível consultar a situação do camarote no servidor (%1). "
                                     "Uma nova tentativa confirma a venda sem vender o camarote duas vezes.")
                          .arg(falhaConsulta) +
               pendente;
    if (!situacao)
        return text + QStringLiteral(" O servidor não reconhece este camarote. Nada foi registrado neste terminal.");
    if (situacao->situacao == kAtivo)
        return text + QStringLiteral(" O servidor informa que o camarote está ***Ativo***: a venda não foi concluída "
                                     "e nada foi registrado neste terminal.");
    if (situacao->situacao == kVendido && vendidoAOutro)
        return text + QStringLiteral(" O servidor informa que o camarote foi ***Vendido*** por outro ponto de venda. "
                                     "Impossível realizar esta venda! Nada foi registrado neste terminal.");
    if (situacao->situacao == kVendido)
        return text + QStringLiteral(" O servidor informa que o camarote está ***Vendido***: se esta venda chegou ao "
                                     "servidor, uma nova tentativa a confirma sem vender o camarote duas vezes; se ele "
                                     "foi vendido a outro comprador, a nova tentativa será recusada.") +
               pendente;
    return text + QStringLiteral(" O servidor informa que o camarote está ***%1***. Impossível realizar esta venda! "
                                 "Nada foi registrado neste terminal.")
                      .arg(situacao->situacao);
}

// A situation as the operator reads it: an empty one is said to be empty.
QString SituacaoTexto(const QString& situacao)
{
    return situacao.isEmpty() ? QStringLiteral("(vazia)") : situacao;
}

std::mutex waitNoticeMutex;
TPDVCamaroteCTR::WaitNotice waitNotice;

// A request to the service while the wait window says what it waits for and
// keeps painting; the window's earlier text comes back afterwards.
void AguardarServidor(const QString& text, const std::function<void()>& request)
{
    TPDVCamaroteCTR::WaitNotice notice;
    {
        std::lock_guard lock(waitNoticeMutex);
        notice = waitNotice;
    }
    const QString before = notice ? notice(text) : QString();
    struct Restore {
        const TPDVCamaroteCTR::WaitNotice& notice;
        const QString& before;
        ~Restore()
        {
            if (notice)
                notice(before);
        }
    } restore{notice, before};
    RunKeepingResponsive(request);
}

std::optional<TCamaroteSituacaoDTO> ConsultarSituacao(qint64 camId)
{
    std::unique_ptr<ICamaroteResource> resource = NewCamaroteResource();
    std::optional<TCamaroteSituacaoDTO> situacao;
    AguardarServidor(QStringLiteral("Consultando a situação do camarote no servidor..."),
                     [&] { situacao = resource->FindSituacao(camId); });
    return situacao;
}

} // namespace

void TPDVCamaroteCTR::SetWaitNotice(WaitNotice notice)
{
    std::lock_guard lock(waitNoticeMutex);
    waitNotice = std::move(notice);
}

bool EPDVCamaroteSemConfirmacaoException::PodeTentarNovamente() const
{
    return m_podeTentarNovamente;
}

TTavoRow& TPDVCamaroteCTR::VendaCamaroteAtual()
{
    if (m_vendaCamarote.IsEmpty()) {
        TTavoRow& row = m_vendaCamarote.Append();
        row.Set(QStringLiteral("EVE_ID"), qlonglong(0));
        row.Set(QStringLiteral("CAM_ID"), qlonglong(0));
        return row;
    }
    m_vendaCamarote.First();
    return m_vendaCamarote.Current();
}

TPDVCamaroteVerificacao TPDVCamaroteCTR::SelecionarCamarote()
{
    TTavoRecordSet& camarote = Camarote();
    if (!camarote.HasCurrent())
        return {};
    const TTavoRow box = camarote.Current();
    if (box.AsString(QStringLiteral("CAM_SITUACAO")) != kAtivo)
        return {false, QStringLiteral("ATENÇÃO! Você deve selecionar um camarote ***Ativo***!"), {}};
    const qint64 camId = box.AsInt64(QStringLiteral("CAM_ID"));
    TPDVCamaroteVerificacao verificacao = VerificarCamaroteOnline(camId);
    if (!verificacao.disponivel)
        return verificacao;
    TTavoRow& venda = VendaCamaroteAtual();
    venda.Set(QStringLiteral("EVE_ID"), box.AsInt64(QStringLiteral("CAM_EVE_ID")));
    venda.Set(QStringLiteral("CAM_ID"), camId);
    return verificacao;
}

TPDVCamaroteVerificacao TPDVCamaroteCTR::VerificarCamaroteOnline(qint64 pCamId)
{
    TPDVCamaroteVerificacao verificacao;
    if (const std::optional<TCamaroteSituacaoDTO> online = ConsultarSituacao(pCamId)) {
        // Only the situation that means "for sale" passes, written exactly so;
        // anything else (sold, inactive, empty, a word this terminal does not
        // know) refuses the sale with what the service said.
        if (online->situacao == kAtivo)
            verificacao.disponivel = true;
        else
            verificacao.aviso = QStringLiteral("ATENÇÃO! A situação online do camarote é ***%1***. Impossível "
                                               "realizar esta venda!")
                                    .arg(SituacaoTexto(online->situacao));
    }
    if (!verificacao.disponivel) {
        try {
            SincronizarCamarotes();
        } catch (const std::exception& e) {
            verificacao.sincronizacao = messageOf(e);
        }
    }
    return verificacao;
}

void TPDVCamaroteCTR::SincronizarCamarotes()
{
    if (!IsConnectedInternet() || !NewStatusResource()->Online())
        return;
    // The grid shows what the service holds, even when the download fails halfway.
    try {
        RunForeground(SyncEverything, kSincronizando);
    } catch (...) {
        RefreshEventosAndIngressosAndCamarotes();
        throw;
    }
    RefreshEventosAndIngressosAndCamarotes();
}

void TPDVCamaroteCTR::FinalizarCamarote()
{
    if (m_vendaCamarote.IsEmpty())
        return;
    TPDVVendaDAO& vendaDao = VendaBC().GetPersistence();
    try {
        const TTavoRow venda = m_vendaCamarote.Rows().front();
        const qint64 eveId = venda.AsInt64(QStringLiteral("EVE_ID"));
        const qint64 camId = venda.AsInt64(QStringLiteral("CAM_ID"));
        const qint64 povId = PontoVendaBC().Id();

        vendaDao.FilterCamarotePorId(camId);
        const TTavoRow box = vendaDao.Camarote().Current();
        // The service is told the box's own event: a sale row naming another
        // event would sell the box under the wrong event.
        if (box.AsInt64(QStringLiteral("CAM_EVE_ID")) != eveId)
            throw EPDVVendaCTRException(QStringLiteral("O camarote selecionado não pertence ao evento da venda."));
        const Currency valor = box.AsCurrency(QStringLiteral("CAM_VALOR"));
        const QString descricao = box.AsString(QStringLiteral("CAM_DESCRICAO"));

        TCamaroteVendaDTO dto;
        dto.eventoId = eveId;
        dto.pontoVendaId = povId;
        dto.camaroteId = camId;
        dto.comprador.nome = venda.AsString(QStringLiteral("CAM_VENDA_NOME"));
        dto.comprador.cpf = FormatCpf(venda.AsString(QStringLiteral("CAM_VENDA_CPF")));
        dto.comprador.telefone = venda.AsString(QStringLiteral("CAM_VENDA_TELEFONE"));
        dto.comprador.email = venda.AsString(QStringLiteral("CAM_VENDA_EMAIL"));

        // Kept as pending before it goes out: whatever happens to the answer,
        // a sale the service holds is recorded here once.
        TPDVVendaCamaroteBC vendas;
        vendas.Pendente(dto);

        bool aceita = false;
        try {
            std::unique_ptr<ICamaroteResource> resource = NewCamaroteResource();
            AguardarServidor(QStringLiteral("Aguardando a confirmação da venda do camarote pelo servidor..."),
                             [&] { aceita = resource->Send(&dto); });
        } catch (const ETavoHttpException& e) {
            ConfirmarSemResposta(camId, e.message());
            return; // the service holds it and it was recorded
        } catch (const ETavoWebServerFailure& e) {
            ConfirmarSemResposta(camId, e.message());
            return;
        } catch (...) {
            // An answer that refuses (4xx): nothing is pending any more.
            vendas.Descartar(camId);
            throw;
        }
        if (!aceita) {
            vendas.Descartar(camId);
            throw EPDVVendaCTRException(
                QStringLiteral("Não foi possível confirmar a venda do camarote. Repita o processo de venda."));
        }

        // The service holds the sale from here on: the box and its credit
        // are written together or not at all (and, failing that, by the
        // next synchronization).
        try {
            vendas.Registrar(camId);
        } catch (const std::exception& e) {
            throw EPDVCamaroteVendidoException(
                QStringLiteral("ATENÇÃO! O camarote \"%1\" foi vendido no servidor, mas a venda não pôde ser registrada "
                               "neste terminal: %2 O valor de R$ %3 não foi lançado no caixa. A venda será registrada "
                               "neste terminal, com o seu crédito, na próxima sincronização; os vouchers deste "
                               "camarote podem então ser impressos em \"Reimpressão\".")
                    .arg(descricao, messageOf(e), VendaValorTexto(valor)));
        }
    } catch (const std::exception& e) {
        Logger().Error(kLogCamarote("FinalizarCamarote") + messageOf(e));
        RaiseAsController(e);
    }
}

void TPDVCamaroteCTR::ConfirmarSemResposta(qint64 camId, const QString& falha)
{
    // No clear answer is not a refusal: the service may hold the sale. Ask
    // what it says now; a box it shows sold is looked up in its catalogue,
    // which names the point of sale that bought it.
    std::optional<TCamaroteSituacaoDTO> situacao;
    QString falhaConsulta;
    try {
        situacao = ConsultarSituacao(camId);
    } catch (const std::exception& consulta) {
        falhaConsulta = messageOf(consulta);
    }
    bool vendidoAOutro = false;
    if (falhaConsulta.isEmpty() && situacao && situacao->situacao == kVendido) {
        TPDVVendaCamaroteBC vendas;
        try {
            SyncEventos();
        } catch (const std::exception& download) {
            Logger().Error(kLogCamarote("FinalizarCamarote") + messageOf(download));
        }
        // The download settles pending box sales (SyncEventos): this one is
        // recorded when the catalogue shows it sold to this point of sale,
        // dropped when it shows it sold to another one.
        if (vendas.IsRegistrado(camId, PontoVendaBC().Id())) {
            Logger().Info(kLogCamarote("FinalizarCamarote") + QStringLiteral("sem resposta (%1), o servidor mostra o "
                                         "camarote %2 vendido a este ponto de venda; a venda foi registrada")
                              .arg(falha)
                              .arg(camId));
            return;
        }
        vendidoAOutro = !vendas.IsPendente(camId);
    }
    const bool pode = !vendidoAOutro && (!falhaConsulta.isEmpty() ||
                                         (situacao && (situacao->situacao == kAtivo || situacao->situacao == kVendido)));
    throw EPDVCamaroteSemConfirmacaoException(SemConfirmacaoText(falha, situacao, falhaConsulta, vendidoAOutro),
                                              situacao && falhaConsulta.isEmpty() ? situacao->situacao : QString(),
                                              pode);
}

void TPDVCamaroteCTR::ImprimirCamarote()
{
    if (m_vendaCamarote.IsEmpty())
        return;
    const qint64 camId = m_vendaCamarote.Rows().front().AsInt64(QStringLiteral("CAM_ID"));
    if (camId == 0)
        return;
    ImprimirCamarotes({camId});
}

TPDVFinalizacao TPDVCamaroteCTR::FinalizarImprimirSincronizarCamarote()
{
    TPDVFinalizacao fim;
    const qint64 camId =
        m_vendaCamarote.IsEmpty() ? 0 : m_vendaCamarote.Rows().front().AsInt64(QStringLiteral("CAM_ID"));
    try {
        RunForeground(
            [this, &fim, camId] {
                FinalizarCamarote();
                // Without a box prepared nothing was recorded.
                if (camId != 0)
                    fim.registrados = {camId};
                ImprimirCamarote();
            },
            QStringLiteral("Finalizando e Imprimindo..."));
    } catch (const EPDVCamaroteSemConfirmacaoException& e) {
        fim.falha = TPDVFinalizacao::Falha::SemConfirmacao;
        fim.motivo = e.message();
        fim.podeRepetir = e.PodeTentarNovamente();
        return fim;
    } catch (const EPDVCamaroteVendidoException& e) {
        fim.falha = TPDVFinalizacao::Falha::NaoRegistrada;
        fim.motivo = e.message();
        return fim;
    } catch (const std::exception& e) {
        fim.motivo = messageOf(e);
        // Recorded and credited, only the vouchers are missing; or nothing recorded.
        fim.falha = fim.Registrada() ? TPDVFinalizacao::Falha::Entrega : TPDVFinalizacao::Falha::Registro;
        return fim;
    }
    fim.entregue = true;
    fim.sincronizacao = SincronizarTudo();
    return fim;
}

TPDVFinalizacao TPDVCamaroteCTR::DesistirSemConfirmacao()
{
    TPDVFinalizacao fim;
    if (m_vendaCamarote.IsEmpty())
        return fim;
    const qint64 camId = m_vendaCamarote.Rows().front().AsInt64(QStringLiteral("CAM_ID"));
    TPDVVendaCamaroteBC vendas;
    const bool pendente = vendas.IsPendente(camId);
    // The grid shows what this terminal knows when this fails.
    fim.sincronizacao = FalhaDe([this] { SincronizarCamarotes(); });
    // The synchronization found the sale at the service and recorded it: the
    // buyer is still here, so the vouchers print now.
    if (!pendente || !vendas.IsRegistrado(camId, PontoVendaBC().Id())) {
        fim.falha = TPDVFinalizacao::Falha::Registro;
        return fim;
    }
    fim.registrados = {camId};
    try {
        RunForeground([this] { ImprimirCamarote(); }, QStringLiteral("Finalizando e Imprimindo..."));
        fim.entregue = true;
    } catch (const std::exception& e) {
        fim.motivo = messageOf(e);
        fim.falha = TPDVFinalizacao::Falha::Entrega;
    }
    return fim;
}

QString TPDVCamaroteCTR::SincronizarTudo()
{
    return FalhaDe([] { RunForeground(SyncEverything, kSincronizando); });
}

} // namespace tavo
