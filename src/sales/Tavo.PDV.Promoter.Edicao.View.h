#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"

class QLineEdit;

namespace tavo {

class TPDVPromoterBC;
class TTavoRecordSet;

// "Cadastro de Promoter": edits the current row of the caller's promoter
// component, whose `Promoter` record set is inserting or editing it. Leaving
// the CPF writes it as ddd.ddd.ddd-dd; "Salvar" checks name, CPF and the CPF's
// digits, in that order, and writes the row; any other end ("Cancelar",
// Escape, closing) drops the pending insert or edit, so the table is as before.
class TPDVPromoterEdicaoView : public TPDVBaseModalView {
    Q_OBJECT
public:
    // The component is the caller's and stays the caller's.
    TPDVPromoterEdicaoView(QWidget* owner, TPDVPromoterBC* promoterBC);
    ~TPDVPromoterEdicaoView() override;

    // The dialog ended by saving the row.
    bool RegistroSalvo() const { return m_registroSalvo; }

    void BtnSalvarClick();
    void BtnCancelarClick();
    // Leaving EdtCpf: the CPF in its grouped form.
    void EdtCpfExit();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TTavoRecordSet& Promoter() const;
    bool Editing() const;
    QLineEdit* AddField(const char* name, const QString& field, int maxLength);
    bool Require(bool condition, const QString& warning, QLineEdit* focus, bool select = false);

    TPDVPromoterBC* m_promoterBC;
    bool m_registroSalvo = false;
    QLineEdit* m_edtNome;
    QLineEdit* m_edtCpf;
    QLineEdit* m_edtEmail;
    QLineEdit* m_edtTelefone;
};

} // namespace tavo
