/*
 * Runs the cash screen: it lists the events kept for cash work, holds the event row the cashier
 * chose and the movement being entered, and drives TPDVCaixaBC to open and close controls and to
 * record credits and debits. DefinirEvento must come first, since EventoAtual reads the event id
 * from the movement it creates, and CancelarCaixa drops that movement, so EventoAtual returns 0
 * again. Lancamento and Fechamento report in a TPDVFinalizacao, which keeps a failure to record
 * apart from a failure to print once the record is already written.
 */
#include "cash/Tavo.PDV.Caixa.CTR.h"

#include "store/Tavo.PDV.Tabelas.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Logger.h"
#include "reportengine/Tavo.Report.Output.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "config/Tavo.PDV.Impressao.Estilo.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"

namespace tavo {

namespace {

// The events with their category and organizer, and the cash screen's own columns.
const QString EventoColumns =
    QStringLiteral("SELECT %1 FROM EVENTO "
                   "LEFT JOIN CATEGORIA ON EVE_CAT_ID = CAT_ID "
                   "LEFT JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
                   "INNER JOIN PONTO_VENDA ON POV_ID = ? ")
        .arg(TPDVTabelas::Lista(TPDVTabelas::EventoComOrganizador() +
                                std::vector<const char*>{"EVE_CAIXA", "EVE_SENHA"}));

// Shared by the list query and by RemoverEvento, which accepts only events in this situation.
const QString Finalizado = QStringLiteral("Finalizado");

constexpr TLogPrefix kLogCaixa("TPDVCaixaCTR");

// The bare throw rethrows the exception being handled, so this may only be called from inside a
// catch block.
[[noreturn]] void logAndRethrow(const char* operation, const std::exception& e)
{
    Logger().Error(kLogCaixa(operation) + messageOf(e));
    throw;
}

} // namespace

// The events of the cash screen. Only EVENTO columns are written back.
class TPDVCaixaCTR::TEventoDAO : public TPDVBaseDAO {
public:
    TEventoDAO()
    {
        m_evento = &AddRecordSet(
            QStringLiteral("Evento"), QStringLiteral("EVENTO"),
            TPDVTabelas::Campos(QStringLiteral("EVENTO"),
                                std::vector<const char*>{"EVE_ID", "EVE_CAT_ID", "EVE_ORG_ID"} +
                                    TPDVTabelas::EventoExibido() + std::vector<const char*>{"EVE_CAIXA", "EVE_SENHA"}));
    }

    TTavoRecordSet& Evento() { return *m_evento; }

    void Open(qint64 povId)
    {
        // Lists events that are Aberto, Cancelado or Finalizado, not excluded and flagged for
        // cash, newest id first; povId fills the PONTO_VENDA join's parameter.
        m_evento->OpenSql(EventoColumns + QStringLiteral(
                                              "WHERE EVE_SITUACAO IN (?, ?, ?) AND EVE_EXCLUIDO = ? AND EVE_CAIXA = ? "
                                              "ORDER BY EVE_ID DESC"),
                          {povId, QStringLiteral("Aberto"), QStringLiteral("Cancelado"), Finalizado,
                           QStringLiteral("N"), true});
    }

    // The event from the whole catalogue, listed or not.
    std::optional<TTavoRow> FindInCatalogue(qint64 povId, qint64 eveId)
    {
        // Has no situation or flag filter, so events that left the list are still found here.
        auto rows = Query(EventoColumns + QStringLiteral("WHERE EVE_ID = ?"), {povId, eveId});
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }

private:
    TTavoRecordSet* m_evento;
};

// Loading the list is part of construction; a failure is logged and rethrown, so no controller is
// built.
TPDVCaixaCTR::TPDVCaixaCTR() : m_eventoDAO(std::make_unique<TEventoDAO>())
{
    try {
        AtualizarEventos();
    } catch (const std::exception& e) {
        logAndRethrow("DataModuleCreate", e);
    }
}

TPDVCaixaCTR::~TPDVCaixaCTR() = default;

qint64 TPDVCaixaCTR::PovId() { return PontoVendaBC().Id(); }

TTavoRecordSet& TPDVCaixaCTR::Evento() { return m_eventoDAO->Evento(); }

void TPDVCaixaCTR::AtualizarEventos() { m_eventoDAO->Open(PovId()); }

TPDVCaixaMovimento& TPDVCaixaCTR::Caixa()
{
    // The movement is created on first use, including by DefinirEvento.
    if (!m_caixa)
        m_caixa.emplace();
    return *m_caixa;
}

void TPDVCaixaCTR::CancelarCaixa() { m_caixa.reset(); }

qint64 TPDVCaixaCTR::EventoAtual() const { return m_caixa ? m_caixa->CAX_EVE_ID : 0; }

void TPDVCaixaCTR::DefinirEvento(qint64 pEveId)
{
    TTavoRecordSet& evento = Evento();
    TTavoRow found;
    bool listed = false;
    // Event id 0 never matches, so it leaves found empty. For a match at index 2, the cursor goes
    // First and then Next twice, so Current is the chosen row and the cursor stays on it.
    for (int i = 0; i < evento.RecordCount() && !listed; ++i)
        if (evento.Rows()[static_cast<size_t>(i)].AsInt64(QStringLiteral("EVE_ID")) == pEveId && pEveId != 0) {
            evento.First();
            for (int k = 0; k < i; ++k)
                evento.Next();
            found = evento.Current();
            listed = true;
        }
    if (!listed && pEveId != 0) {
        // An event that left the list (removed, excluded, another situation)
        // may still have an open control that must be closed.
        std::optional<TTavoRow> row = m_eventoDAO->FindInCatalogue(PovId(), pEveId);
        if (!row)
            throw EPDVCaixaCTRException(
                QStringLiteral("O evento %1 não foi encontrado no catálogo deste ponto de venda.").arg(pEveId));
        found = std::move(*row);
    }
    m_evento = found;
    // Creates the movement if none exists yet; an id of 0 is stored too, and Gravar rejects it
    // later.
    Caixa().CAX_EVE_ID = pEveId;
}

bool TPDVCaixaCTR::IsOpenCash() { return m_caixaBC.IsOpenCash(EventoAtual()); }

bool TPDVCaixaCTR::ContaisLastCash()
{
    TPDVCaixaDAO& dao = m_caixaBC.GetPersistence();
    // True when the current event has a closed control on this point of sale.
    dao.FilterLastControleFechadoByPovIdAndEveId(PovId(), EventoAtual());
    return !dao.Controle().IsEmpty();
}

// Runs on the caller's connection, so it takes part in the caller's transaction.
void TPDVCaixaCTR::LimparRelatorios(sql::Connection& connection)
{
    // Every earlier movement, ticket sale and box sale leaves the reports.
    connection.exec(QStringLiteral("UPDATE CAIXA SET CAX_RELATORIO = 0"));
    connection.exec(QStringLiteral("UPDATE VENDA SET VEN_RELATORIO = 0"));
    connection.exec(QStringLiteral("UPDATE CAMAROTE SET CAM_RELATORIO = 0"));
}

void TPDVCaixaCTR::Abertura(Currency pValor, const QString& pUsuario)
{
    // The amount must be positive and is rounded to cents before the control is written.
    if (pValor <= Currency())
        throw EPDVCaixaCTRException(QStringLiteral("Você deve informar um valor maior que 0 (zero)."));
    const qint64 eveId = EventoAtual();
    const bool limpar = TPDVConfig::Instance().EhParaLimparRelatoriosAutomaticamente();
    sql::Connection& connection = m_caixaBC.GetPersistence().Connection();
    // The check, the clearing of the reports and the new control are one
    // write: a second opening can never slip in between, and a failed opening
    // clears nothing.
    RunInTransaction<EPDVCaixaCTRException>(connection, [&] {
        // The check inside the transaction is what makes a second opening of the same event fail
        // with this message.
        if (m_caixaBC.IsOpenCash(eveId))
            throw EPDVCaixaCTRException(
                QStringLiteral("Já existe um caixa aberto. Feche o caixa antes de fazer uma nova abertura."));
        if (limpar)
            LimparRelatorios(connection);
        m_caixaBC.OpenControle(PovId(), eveId, pValor.roundedToCents(), pUsuario);
    });
    // Reached only when the transaction body threw nothing.
    if (OnAbertura)
        OnAbertura();
}

void TPDVCaixaCTR::Gravar()
{
    // With no movement there is nothing to record, and no error is raised.
    if (!m_caixa)
        return;
    try {
        TPDVCaixaMovimento& caixa = *m_caixa;
        if (caixa.CAX_EVE_ID == 0)
            throw EPDVCaixaCTRException(QStringLiteral("Nenhum identificador de evento foi informado!"));
        // Rounding comes before the check, so a value that rounds to 0.00 is rejected.
        caixa.CAX_VALOR = caixa.CAX_VALOR.roundedToCents();
        if (caixa.CAX_VALOR <= Currency())
            throw EPDVCaixaCTRException(
                QStringLiteral("ATENÇÃO! Verifique o R$ Valor, pois ele deve ser maior que 0 (zero)!"));
        caixa.CAX_HISTORICO = caixa.CAX_HISTORICO.toUpper();
        TPDVCaixaDAO& dao = m_caixaBC.GetPersistence();
        const qint64 povId = PovId();
        const qint64 cacId = dao.FindControleId(povId, caixa.CAX_EVE_ID);
        const QString controleId = dao.FindControleUUID(povId, caixa.CAX_EVE_ID);
        // Type 1 is a credit; any other type is recorded as a debit.
        if (caixa.CAX_TIPO == 1)
            m_caixaBC.AddCredito(povId, caixa.CAX_EVE_ID, caixa.CAX_VALOR, caixa.CAX_HISTORICO, cacId, controleId);
        else
            m_caixaBC.AddDebito(povId, caixa.CAX_EVE_ID, caixa.CAX_VALOR, caixa.CAX_HISTORICO, cacId, controleId);
    } catch (const std::exception& e) {
        logAndRethrow("Gravar", e);
    }
}

void TPDVCaixaCTR::ImprimirComprovante()
{
    const TPDVConfig& config = TPDVConfig::Instance();
    // Prints nothing for the inkjet setting, with no movement, or with no event chosen.
    if (config.ImpressaoCaixaNaJatoTinta() || !m_caixa || m_evento.IsNull(QStringLiteral("EVE_ID")))
        return;
    try {
        ReportLayout layout = BuildCaixaRBComprovante(ImpressaoWebAddress());
        layout.page.margins = ImpressaoMargins();
        const ReportData data = BuildComprovanteCaixaData(m_caixa->CAX_EVE_ID, m_caixa->CAX_TIPO, m_caixa->CAX_VALOR,
                                                          m_caixa->CAX_HISTORICO, m_evento);
        // The same layout prints twice, with only the via label changed between copies.
        for (const QString& via : {CaixaPrimeiraVia, CaixaSegundaVia}) {
            layout.setText(QStringLiteral("LblVia"), via);
            ReportOutput::current().print(ReportRenderer::render(layout, data, Clock::now()), config.Printer());
        }
    } catch (const std::exception& e) {
        logAndRethrow("Imprimir", e);
    }
}

TPDVFinalizacao TPDVCaixaCTR::Lancamento()
{
    TPDVFinalizacao fim;
    try {
        Gravar();
    } catch (const std::exception& e) {
        // A recording failure returns at once, so nothing is printed.
        fim.falha = TPDVFinalizacao::Falha::Registro;
        fim.motivo = messageOf(e);
        return fim;
    }
    if (m_caixa)
        fim.registrados = {m_caixa->CAX_EVE_ID};
    try {
        if (!TPDVConfig::Instance().ImpressaoCaixaNaJatoTinta())
            ImprimirComprovante();
        // Marked delivered only after printing returns without error.
        fim.entregue = true;
    } catch (const std::exception& e) {
        // The movement stays recorded; only the printing is reported as failed.
        fim.falha = TPDVFinalizacao::Falha::Entrega;
        fim.motivo = messageOf(e);
    }
    return fim;
}

TPDVFinalizacao TPDVCaixaCTR::Fechamento(bool pIsReimpressao)
{
    TPDVFinalizacao fim;
    qint64 cacId = 0;
    try {
        TPDVCaixaDAO& dao = m_caixaBC.GetPersistence();
        const qint64 povId = PovId();
        const qint64 eveId = EventoAtual();
        // A real closing closes the control and clears the reports in one transaction, then
        // notifies. A reprint changes nothing and only looks up the last closed control.
        if (!pIsReimpressao) {
            // Taken before the control is closed, so that the report below covers this control.
            cacId = dao.FindControleId(povId, eveId);
            const bool limpar = TPDVConfig::Instance().EhParaLimparRelatoriosAutomaticamente();
            RunInTransaction<EPDVCaixaCTRException>(dao.Connection(), [&] {
                m_caixaBC.CloseControle(povId, eveId);
                if (limpar)
                    LimparRelatorios(dao.Connection());
            });
            fim.registrados = {eveId};
            if (OnFechamento)
                OnFechamento();
        } else {
            dao.FilterLastControleFechadoByPovIdAndEveId(povId, eveId);
            TTavoRecordSet& controle = dao.Controle();
            // With no closed control, cacId stays 0 and the report falls back to all of the
            // event's movements.
            cacId = controle.IsEmpty() ? 0 : controle.Current().AsInt64(QStringLiteral("CAC_ID"));
        }
    } catch (const std::exception& e) {
        Logger().Error(kLogCaixa("Fechamento") + messageOf(e));
        // Reprint errors reach the caller, while closing errors come back as a Registro failure.
        if (pIsReimpressao)
            throw;
        fim.falha = TPDVFinalizacao::Falha::Registro;
        fim.motivo = messageOf(e);
        return fim;
    }

    try {
        // A cacId of 0 prints the event-wide report.
        ImprimirFechamento(cacId);
        fim.entregue = true;
    } catch (const std::exception& e) {
        if (pIsReimpressao)
            logAndRethrow("Fechamento", e);
        Logger().Error(kLogCaixa("Fechamento") + messageOf(e));
        // The control is closed and stays closed; repeating the closing is
        // no longer possible, printing the report again is.
        fim.falha = TPDVFinalizacao::Falha::Entrega;
        fim.motivo = messageOf(e);
    }
    return fim;
}

void TPDVCaixaCTR::ImprimirFechamento(qint64 pCacId)
{
    TPDVCaixaDAO& dao = m_caixaBC.GetPersistence();
    std::vector<TTavoRow> lancamentos;
    TTavoRow controle;
    if (pCacId > 0) {
        lancamentos = dao.FindLancamentosByCacId(pCacId);
        dao.FilterById(&dao.Controle(), pCacId);
        if (!dao.Controle().IsEmpty())
            controle = dao.Controle().Rows().front();
    } else {
        lancamentos = dao.FindLancamentosByEveId(EventoAtual());
    }
    const TPDVCaixaFechamento fechamento = AgruparFechamento(lancamentos);
    // With no movements to group, nothing is printed or previewed.
    if (fechamento.isEmpty())
        return;

    const bool hasControle = !controle.IsNull(QStringLiteral("CAC_ID"));
    TPDVCaixaFechamentoRotulos rotulos;
    if (hasControle) {
        rotulos.abertura = CaixaMomentoText(controle.AsDateTime(QStringLiteral("CAC_DTHR_ABERTURA")));
        rotulos.fechamento = CaixaMomentoText(controle.AsDateTime(QStringLiteral("CAC_DTHR_FECHAMENTO")));
        const QString usuario = controle.AsString(QStringLiteral("CAC_USUARIO"));
        if (!usuario.isEmpty())
            rotulos.usuario = QStringLiteral("Usuário: ") + usuario;
    } else {
        // Without a control, the period runs from the event's start date at 00:00 until now; for
        // example, a start date of the 5th reads as the 5th at midnight.
        rotulos.abertura = CaixaMomentoText(QDateTime(m_evento.AsDate(QStringLiteral("EVE_DT_INICIO")), QTime(0, 0)));
        rotulos.fechamento = CaixaMomentoText(Clock::now());
    }
    rotulos.povId = PontoVendaBC().Id();
    rotulos.povDescricao = PontoVendaBC().Descricao();

    const TPDVConfig& config = TPDVConfig::Instance();
    const ReportData data = BuildFechamentoCaixaData(fechamento, m_evento);
    // The inkjet setting shows a preview instead of sending the report to the receipt printer.
    if (config.ImpressaoCaixaNaJatoTinta()) {
        ReportLayout layout = BuildCaixaRBFechamentoJatoTinta(ImpressaoWebAddress());
        AplicarRotulosFechamento(layout, fechamento, rotulos);
        ReportOutput::current().preview(ReportRenderer::render(layout, data, Clock::now()), QString());
    } else {
        ReportLayout layout = BuildCaixaRBFechamentoNaoFiscal(ImpressaoWebAddress());
        layout.page.margins = ImpressaoMargins();
        AplicarRotulosFechamento(layout, fechamento, rotulos);
        ReportOutput::current().print(ReportRenderer::render(layout, data, Clock::now()), config.Printer());
    }
}

void TPDVCaixaCTR::RemoverEvento(qint64 pEveId)
{
    // Only the flag is written, so that nothing else of the event row (which
    // the catalogue download may have renewed meanwhile) is overwritten.
    const int changed = m_eventoDAO->Connection().exec(
        QStringLiteral("UPDATE EVENTO SET EVE_CAIXA = ? WHERE EVE_ID = ? AND EVE_SITUACAO = ?"),
        {false, pEveId, Finalizado});
    if (changed == 0)
        throw EPDVCaixaCTRException(QStringLiteral("Para remover este evento ele deve estar com a situação FINALIZADO!"));
    // Reloading drops the event from the list, since the list requires EVE_CAIXA to be true.
    AtualizarEventos();
}

} // namespace tavo
