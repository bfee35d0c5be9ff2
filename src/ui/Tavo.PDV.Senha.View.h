#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"

class QLabel;
class QLineEdit;

namespace tavo {

// The release-password dialog: the supervisor types the release code of the
// day (TodaysReleaseCode) to unlock the configuration, the reprints and the
// report maintenance. It ends with OK exactly when the code was typed as it
// is, without blanks; wrong or missing input shows its message and keeps the
// dialog open, without counting attempts.
class TPDVSenhaView : public TPDVBaseModalView {
    Q_OBJECT
public:
    explicit TPDVSenhaView(QWidget* owner = nullptr);

    void BtnConfirmarClick();
    // Asks "Tem certeza que deseja cancelar?" (No pre-selected); Yes ends with
    // Cancel. Escape asks the same.
    void BtnCancelarClick();

protected:
    // The layout shared with the event-password dialog.
    TPDVSenhaView(QWidget* owner, const QString& title, const QString& label, int height);
    // Whether the typed (non-empty) text opens the lock.
    virtual bool Confere(const QString& typed) const;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_imgLogo;
    QLineEdit* m_edtSenha;
};

// Creates the release dialog, shows it modally, releases it and returns its
// result: QDialog::Accepted (1) exactly when the right code was typed.
int ExecutarSenhaView(QWidget* owner = nullptr);

} // namespace tavo
