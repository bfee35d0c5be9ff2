#pragma once

#include "store/Tavo.PDV.Caixa.BC.h"
#include "cash/Tavo.PDV.Caixa.Layouts.h"
#include "framework/Tavo.Base.CTR.h"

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
// widget: failures are raised (and logged with the operation's prefix), and
// what the operator must know after a closing is reported through the
// message context.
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
    // Closes the current event's control and prints its closing report; with
    // `pIsReimpressao` only prints again the report of the newest closed
    // control. A closing whose printing fails stays closed and the operator
    // is told how to print the report again.
    void Fechamento(bool pIsReimpressao);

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
