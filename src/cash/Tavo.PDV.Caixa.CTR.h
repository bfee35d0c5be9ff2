#pragma once

#include "store/Tavo.PDV.Caixa.BC.h"
#include "cash/Tavo.PDV.Caixa.Layouts.h"
#include "framework/Tavo.Base.CTR.h"
#include "framework/Tavo.PDV.Finalizacao.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavo {

// The movement being entered on the cash screen (the in-memory `Caixa`).
// A new movement is a debit until the cashier changes it.
struct TPDVCaixaMovimento {
    qint64 CAX_EVE_ID = 0;
    int CAX_TIPO = -1;
    Currency CAX_VALOR;
    QString CAX_HISTORICO;
};

// The cashier's side of the cash book: the events offered for cash work, the
// current event, opening, recording a movement and closing its control, and
// the printouts (movement receipt, closing report). Every control and
// movement it creates belongs to the stored point of sale. Never shows a
// widget or a message: failures are raised (and logged with the operation's
// prefix); a finishing (a movement with its slip, a closing with its report)
// returns what it stored and what it left undone for the screen to word.
class TPDVCaixaCTR : public TPDVBaseCTR {
public:
    TPDVCaixaCTR();
    ~TPDVCaixaCTR() override;

    // Events offered for cash work: open, cancelled or finished, not
    // excluded, kept in the cash list, newest id first.
    TTavoRecordSet& Evento();
    // Reads the list again.
    void AtualizarEventos();

    // The movement being entered; `Caixa()` inserts it (a debit of the
    // current event) when there is none.
    bool HasCaixa() const { return m_caixa.has_value(); }
    TPDVCaixaMovimento& Caixa();
    // Drops the movement being entered (the current event goes with it).
    void CancelarCaixa();

    // Makes `pEveId` the current event. The event is looked up among the
    // listed rows (and `Evento` positioned on it) and otherwise in the whole
    // catalogue, so that an event that left the list keeps its open control
    // reachable. An id that is in neither is refused; 0 leaves no event.
    void DefinirEvento(qint64 pEveId);
    qint64 EventoAtual() const;
    // The current event's row (EVE_*, CAT_DESCRICAO, ORG_*); empty when none.
    const TTavoRow& EventoRow() const { return m_evento; }

    // Whether the current event has an open control / a closed control.
    bool IsOpenCash();
    bool ContaisLastCash();

    // Opens a control for the current event with its opening float.
    void Abertura(Currency pValor, const QString& pUsuario);
    // Records the movement held in `Caixa` under the open control, if any.
    void Gravar();
    // Two copies of the movement receipt on the receipt printer (nothing when
    // cash printing goes to the ink-jet printer).
    void ImprimirComprovante();
    // The cash screen's "Gravar": Gravar, then ImprimirComprovante unless
    // cash printing goes to the ink-jet printer. Never raises: a movement not
    // recorded is Registro, one recorded whose slip did not print is Entrega
    // (it must not be entered again); `registrados` holds the movement's
    // event once it is recorded.
    TPDVFinalizacao Lancamento();
    // Closes the current event's control and prints its closing report; with
    // `pIsReimpressao` only prints again the report of the newest closed
    // control. A closing never raises: one that closed nothing is Registro;
    // once closed, `registrados` holds the event; one whose printing failed
    // stays closed and is Entrega, and the screen tells how to print the
    // report again. A reprint stores nothing: its failure is raised.
    TPDVFinalizacao Fechamento(bool pIsReimpressao);

    // Takes a finished event off the cash list (its cash records stay).
    void RemoverEvento(qint64 pEveId);

    // Run after a successful opening and after a closing.
    std::function<void()> OnAbertura;
    std::function<void()> OnFechamento;

    TPDVCaixaBC& CaixaBC() { return m_caixaBC; }

private:
    class TEventoDAO;

    static qint64 PovId();
    void ImprimirFechamento(qint64 pCacId);
    static void LimparRelatorios(sql::Connection& connection);

    TPDVCaixaBC m_caixaBC;
    std::unique_ptr<TEventoDAO> m_eventoDAO;
    std::optional<TPDVCaixaMovimento> m_caixa;
    TTavoRow m_evento;
};

} // namespace tavo
