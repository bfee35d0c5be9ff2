#pragma once

#include "reprint/Tavo.PDV.Reimpressao.View.h"

namespace tavo {

// "TavoPDV | Reimpressão de Vendas de Camarotes": boxes sold in the period
// (one row per pass), whose vouchers are printed again exactly as after the
// sale, through the sale controller's ImprimirCamarotes. Box vouchers are not
// logged.
class TPDVReimpressaoCamaroteView : public TPDVReimpressaoPeriodoView {
    Q_OBJECT
public:
    explicit TPDVReimpressaoCamaroteView(QWidget* owner = nullptr);

protected:
    std::vector<TTavoRow> Pesquisar(const QDateTime& inicio, const QDateTime& fim) override;
    void Reimprimir(const QList<qint64>& ids) override;
};

} // namespace tavo
