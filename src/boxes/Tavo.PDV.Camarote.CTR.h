#pragma once

// The box sale: choosing a box, checking it with the central service,
// confirming and recording the sale, printing its vouchers. It shares the
// ticket sale's events, boxes and printing (TPDVVendaCTR), and adds the box
// sale being prepared.

#include "sales/Tavo.PDV.Venda.CTR.h"

namespace tavo {

// The service accepted a box sale, but this terminal could not record it
// (the box update and its cash credit, one transaction, were rolled back):
// the box is sold on the service. The message says so, names the amount not
// credited and points to "Reimpressão" for the vouchers.
TAVO_DECLARE_EXCEPTION(EPDVCamaroteVendidoException, EPDVVendaCTRException);

// The confirmation of a box sale got no clear answer (no connection,
// connection dropped, time-out, a 5xx status), and the service does not show
// the box sold to this point of sale: nothing was recorded here. The box's
// situation was asked again; `Situacao()` is what the service said ("Ativo",
// "Vendido", "Inativo"), empty when it could not tell. The message tells the
// cashier what the service says. The sale stays pending: a later catalogue
// that shows the box sold to this point of sale records it.
class EPDVCamaroteSemConfirmacaoException : public EPDVVendaCTRException {
public:
    EPDVCamaroteSemConfirmacaoException(QString message, QString situacao, bool podeTentarNovamente)
        : EPDVVendaCTRException(std::move(message)), m_situacao(std::move(situacao)),
          m_podeTentarNovamente(podeTentarNovamente)
    {
    }
    const QString& Situacao() const { return m_situacao; }
    // Whether a new attempt may be offered: the service answered that the
    // box is for sale, or sold (a repeat of this sale is then recognised), or
    // could not be asked; not when it is sold to another point of sale.
    bool PodeTentarNovamente() const;

private:
    QString m_situacao;
    bool m_podeTentarNovamente = false;
};

// The verdict on a box the cashier chose, and what a failed check left: the
// controller shows nothing, the screen words it.
struct TPDVCamaroteVerificacao {
    bool disponivel = false;
    // The warning for the cashier (empty when there is none).
    QString aviso;
    // Bringing the service's state after a failed check failed with this
    // message (empty when it did not fail or was not tried).
    QString sincronizacao;
};

class TPDVCamaroteCTR : public TPDVVendaCTR {
public:
    TPDVCamaroteCTR();
    ~TPDVCamaroteCTR() override;

    // Shows a text in the wait window while a box request waits for the
    // service, and returns the text it replaced (put back afterwards); the
    // program installs one that writes the wait window's label. The request
    // itself runs on a thread of its own while the user-interface thread
    // keeps handling its events, so the window keeps painting.
    using WaitNotice = std::function<QString(const QString& text)>;
    static void SetWaitNotice(WaitNotice notice);

    // The box sale being prepared.
    TTavoMemTable& VendaCamarote() { return m_vendaCamarote; }
    // The row of the box sale being prepared, created (no ids) when there is none.
    TTavoRow& VendaCamaroteAtual();

    // Box choice: the current Camarote row. A box that is not "Ativo" here is
    // refused with the warning "ATENÇÃO! Você deve selecionar um camarote
    // ***Ativo***!" without asking the service; otherwise the online check
    // decides (VerificarCamaroteOnline). When it passes the box is stored in
    // the sale row (its event too).
    TPDVCamaroteVerificacao SelecionarCamarote();
    // Online check: asks the service for the box's situation. "Inativo" or
    // "Vendido" fails with the warning "ATENÇÃO! A situação online do
    // camarote é ***Vendido***. Impossível realizar esta venda!"; a box the
    // service does not know fails without one; any other situation passes.
    // A failed check brings the service's state: with internet and the
    // service up, SyncEverything then RefreshEventosAndIngressosAndCamarotes
    // in the wait window ("Sincronizando todos os dados..."); its failure is
    // returned for the screen to report. Failures of the request itself pass
    // to the caller.
    TPDVCamaroteVerificacao VerificarCamaroteOnline(qint64 pCamId);
    // Confirms the prepared box sale with the service, then records it: the
    // box's buyer, moment and report flag (and the sold state the service
    // confirmed) and one cash credit of the box price, in one transaction.
    // A refusal records nothing and raises "Não foi possível confirmar a
    // venda do camarote. Repita o processo de venda." (or the service's
    // message). No clear answer (transport failure, time-out, 5xx) asks the
    // box's situation: a box the service's catalogue shows sold to this point
    // of sale is recorded as a confirmed sale; otherwise
    // EPDVCamaroteSemConfirmacaoException (the sale stays pending, see
    // TPDVVendaCamaroteBC). A local failure after the service accepted raises
    // EPDVCamaroteVendidoException. The buyer's texts are checked against
    // their columns before anything is sent.
    // Failures are logged as "TPDVVendaCTR.FinalizarCamarote: ".
    void FinalizarCamarote();
    // Prints the vouchers of the prepared box; nothing without a sale row or box.
    void ImprimirCamarote();
    // Prints the vouchers of the listed boxes that were sold (one per pass,
    // one for a box without passes), then the receipt when configured,
    // listing each box once. Nothing for an empty list. Failures are logged
    // as "TPDVVendaCTR.ImprimirCamarotes: " and raised; what was printed
    // before the failure stays printed.
    void ImprimirCamarotes(const QList<qint64>& ids);
    // One attempt of the box screen's "Finalizar e Imprimir", after its
    // checks and the cashier's confirmation: in the wait window,
    // FinalizarCamarote and ImprimirCamarote, then, when both went through,
    // the synchronization (SincronizarTudo). Never raises and shows nothing;
    // the result holds the box in `registrados` once it is recorded here,
    // and what failed:
    //   Registro        nothing recorded (refused, or failed before the
    //                   service accepted): the sale may be repeated;
    //   SemConfirmacao  no clear answer (`motivo` says what the service says,
    //                   `podeRepetir` whether a new attempt makes sense);
    //                   the screen asks, then tries again or calls
    //                   DesistirSemConfirmacao;
    //   NaoRegistrada   the service holds the sale, this terminal could not
    //                   record it (EPDVCamaroteVendidoException's message);
    //   Entrega         recorded and credited, the vouchers did not print.
    // After NaoRegistrada and Entrega nothing was sent: the screen words the
    // failure, then calls SincronizarTudo.
    TPDVFinalizacao FinalizarImprimirSincronizarCamarote();
    // After an unanswered confirmation the cashier does not try again: the
    // service's state comes back (its failure in `sincronizacao`).
    // When that synchronization found the sale at the service and recorded
    // it here, the vouchers print now: `registrados` holds the box and
    // `entregue` says whether they printed (else Entrega with the failure).
    // Otherwise nothing is recorded (Registro).
    TPDVFinalizacao DesistirSemConfirmacao();
    // The synchronization after a box sale, in the wait window ("Sincronizando
    // todos os dados..."): the service's catalogue brings the box's new
    // state (and, after a local failure, the buyer and moment the reprint
    // needs). A failure comes back as its message, never raised; empty when
    // nothing failed.
    QString SincronizarTudo();

private:
    void SincronizarCamarotes();
    // After a confirmation without a clear answer: records the sale when the
    // service shows the box sold to this point of sale, else raises
    // EPDVCamaroteSemConfirmacaoException.
    void ConfirmarSemResposta(qint64 camId, const QString& falha);

    TTavoMemTable m_vendaCamarote;
};

} // namespace tavo
