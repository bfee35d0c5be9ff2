#pragma once

#include <QList>
#include <QString>

namespace tavo {

// What a finishing did (a ticket sale, a box sale, a cash movement or a cash
// closing): what it stored, what it handed out (tickets or vouchers printed,
// turns released at the turnstile, the slip or report printed), and what
// failed and why. Controllers return it and show nothing; the screen words
// it for the cashier, who must know above all whether the operation may be
// repeated (nothing stored) or must not be (stored, only the handing out is
// missing).
struct TPDVFinalizacao {
    enum class Falha {
        Nenhuma,        // stored and handed out
        Registro,       // nothing was stored: the operation may be repeated
        Entrega,        // stored, but not (wholly) handed out: the printer or the turnstile failed
        Comprovante,    // stored and handed out; only the receipt after it failed
        SemConfirmacao, // the service gave no clear answer: nothing stored here, the sale may be pending there
        NaoRegistrada,  // the service accepted it, but this terminal could not record it
    };

    // What was stored: the new sale ids, the box sold, the cash control
    // closed or the movement's event. Empty when nothing was.
    QList<qint64> registrados;
    // Everything the operation hands out went out.
    bool entregue = false;
    Falha falha = Falha::Nenhuma;
    // The failure's own message (empty when nothing failed).
    QString motivo;
    // SemConfirmacao: whether a new attempt may be offered.
    bool podeRepetir = false;
    // The synchronization that followed failed with this message (empty:
    // sent, nothing to send, or not tried).
    QString sincronizacao;

    bool Registrada() const { return !registrados.isEmpty(); }
    bool Concluida() const { return falha == Falha::Nenhuma; }
};

// The cashier's text for a synchronization that failed after a finished
// operation: what was stored stands and what was not sent stays pending.
inline QString FalhaSincronizacaoTexto(const QString& motivo)
{
    return QStringLiteral("A venda foi concluída, mas não foi possível sincronizar os dados: ") + motivo;
}

} // namespace tavo
