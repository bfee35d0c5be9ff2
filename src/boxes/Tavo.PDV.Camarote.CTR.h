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

// How the box sale screen goes on after "Finalizar e Imprimir".
enum class TPDVCamaroteFinalizacao {
    Encerrada,     // finished (or reported); the screen closes
    NaoConcluida,  // nothing sold: back to the box page, whose grid shows the service's state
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
    // refused with "ATENÇÃO! Você deve selecionar um camarote ***Ativo***!"
    // without asking the service; otherwise the online check decides
    // (VerificarCamaroteOnline). When it passes the box is stored in the sale
    // row (its event too) and true is returned.
    bool SelecionarCamarote();
    // Online check: asks the service for the box's situation. "Inativo" or
    // "Vendido" is warned ("ATENÇÃO! A situação online do camarote é
    // ***Vendido***. Impossível realizar esta venda!") and fails; a box the
    // service does not know fails silently; any other situation passes. A
    // failed check brings the service's state: with internet and the service
    // up, SyncEverything then RefreshEventosAndIngressosAndCamarotes in the
    // wait window ("Sincronizando todos os dados..."). Failures of the
    // request itself pass to the caller.
    bool VerificarCamaroteOnline(qint64 pCamId);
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
    // The box screen's "Finalizar e Imprimir" after its checks and the
    // cashier's confirmation: in the wait window, FinalizarCamarote and
    // ImprimirCamarote, then SyncEverything. Every failure is shown here
    // through the message context. After an unanswered confirmation the
    // cashier is told what the service says and, when it makes sense, asked
    // whether to try again; declining brings the service's state back.
    TPDVCamaroteFinalizacao FinalizarImprimirSincronizarCamarote();

private:
    void SincronizarCamarotes();
    // After a confirmation without a clear answer: records the sale when the
    // service shows the box sold to this point of sale, else raises
    // EPDVCamaroteSemConfirmacaoException.
    void ConfirmarSemResposta(qint64 camId, const QString& falha);

    TTavoMemTable m_vendaCamarote;
};

} // namespace tavo
