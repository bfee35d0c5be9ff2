#pragma once

#include "ui/Tavo.PDV.Senha.View.h"

#include <memory>

namespace tavo {

class TPDVEventoBC;

// The event-password dialog, asked before an event's cash register is closed
// (when PDV.ValidaSenhaEvento is on and the event has a password). It ends
// with OK exactly when the event's EVE_SENHA was typed: blanks around either
// do not count, letters must match in case.
class TPDVEventoSenhaView : public TPDVSenhaView {
    Q_OBJECT
public:
    TPDVEventoSenhaView(QWidget* owner, qint64 eventoId);
    ~TPDVEventoSenhaView() override;

protected:
    bool Confere(const QString& typed) const override;

private:
    // Positioned on the event whose password is asked.
    std::unique_ptr<TPDVEventoBC> m_eventoBC;
};

} // namespace tavo
