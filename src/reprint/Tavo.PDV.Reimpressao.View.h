#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"
#include "framework/Tavo.RecordSet.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <vector>

class QLabel;

namespace tavo {

class TTavoDateTimeEdit;
class TTavoGrid;
struct TTavoGridColumn;

// The two reprint dialogs work alike: the operator gives a period (preset to
// the whole of today), "Localizar" lists what was sold in it, one row per
// printed copy, the rows to print again are selected with their "Selecionar"
// button (painted green) and "Confirmar" prints them. A sale or box is listed
// once per copy but always printed whole, so selecting one of its rows is
// enough. The errors of "Localizar" and "Confirmar" are shown and leave the
// dialog open with its list.
//
// Components by name: LblPeriodo, EdtDataInicial, LblAte, EdtDataFinal,
// BtnLocalizar, LblRegistros, GrdRegistro (button column BtnSelecionar),
// BtnCancelar, BtnConfirmar.
class TPDVReimpressaoPeriodoView : public TPDVBaseModalView {
    Q_OBJECT
public:
    ~TPDVReimpressaoPeriodoView() override;

    // The selection list (the in-memory table "Registro"): SELECIONADO first,
    // then the dialog's fields.
    std::vector<TTavoRow>& Registro() { return m_registro; }

    // Empties the list and the period fields get today from 00:00:00 to
    // 23:59:59.999.
    void Iniciar();
    // Lists what was sold in the period; raises the dialog's messages.
    void Localizar();
    // Toggles the selection of a listed row.
    void Selecionar(int row);
    // Prints the selected rows again (their ids, each once, in list order)
    // and ends with OK; raises the selection message or the printing error.
    void Confirmar();

    void BtnLocalizarClick();
    void BtnConfirmarClick();
    // Asks "Tem certeza que deseja cancelar?" (No pre-selected); Yes ends
    // with Cancel. Escape asks the same.
    void BtnCancelarClick();

protected:
    // `idField` names the key printed (VEN_ID, CAM_ID); `fields` the list's
    // fields after SELECIONADO, copied by name from the rows found.
    TPDVReimpressaoPeriodoView(QWidget* owner, const QString& caption, const QString& idField, QStringList fields,
                               std::vector<TTavoGridColumn> columns);

    // The rows sold between the two moments (both included).
    virtual std::vector<TTavoRow> Pesquisar(const QDateTime& inicio, const QDateTime& fim) = 0;
    // Prints the given ids again.
    virtual void Reimprimir(const QList<qint64>& ids) = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs a step of a button; its failure is shown as the program shows
    // any failure, and the dialog stays as it is.
    template <class Step>
    void Executar(Step step);

    QString m_idField;
    QStringList m_fields;
    std::vector<TTavoRow> m_registro;
    TTavoDateTimeEdit* m_edtDataInicial;
    TTavoDateTimeEdit* m_edtDataFinal;
    TTavoGrid* m_grid;
};

// "TavoPDV | Reimpressão de Vendas de Ingressos": tickets sold in the period
// (one row per printed copy), printed again through the sale controller's
// ReImprimir, which logs every copy it prints. With the turnstile on nothing
// is printed: one turn is released per selected sale.
class TPDVReimpressaoView : public TPDVReimpressaoPeriodoView {
    Q_OBJECT
public:
    explicit TPDVReimpressaoView(QWidget* owner = nullptr);

protected:
    std::vector<TTavoRow> Pesquisar(const QDateTime& inicio, const QDateTime& fim) override;
    void Reimprimir(const QList<qint64>& ids) override;
};

} // namespace tavo
