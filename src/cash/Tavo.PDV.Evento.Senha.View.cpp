/*
 * Event-password dialog: the constructor filters the event record set down to the given id, and
 * Confere compares the typed text with that event's EVE_SENHA.
 */
#include "cash/Tavo.PDV.Evento.Senha.View.h"

#include "store/Tavo.PDV.Evento.BC.h"

namespace tavo {

TPDVEventoSenhaView::TPDVEventoSenhaView(QWidget* owner, qint64 eventoId)
    : TPDVSenhaView(owner, QStringLiteral("Senha do Evento"), QStringLiteral("Informe a Senha do Evento:"), 250),
      m_eventoBC(std::make_unique<TPDVEventoBC>())
{
    setObjectName(QStringLiteral("TPDVEventoSenhaView"));
    TPDVEventoDAO& dao = m_eventoBC->GetPersistence();
    dao.FilterById(&dao.Evento(), eventoId);
}

TPDVEventoSenhaView::~TPDVEventoSenhaView() = default;

bool TPDVEventoSenhaView::Confere(const QString& typed) const
{
    TTavoRecordSet& evento = m_eventoBC->GetPersistence().Evento();
    // With no current row, for example when the id matched no event, every entry is refused.
    if (!evento.HasCurrent())
        return false;
    // Blanks alone are no password, whatever is stored.
    const QString senha = typed.trimmed();
    // Both sides are trimmed and the comparison keeps case, so " abc " matches a stored "abc" but
    // "ABC" does not.
    return !senha.isEmpty() && evento.Current().AsString(QStringLiteral("EVE_SENHA")).trimmed() == senha;
}

} // namespace tavo
