#pragma once

#include "framework/Tavo.PDV.Base.MDIChild.View.h"

#include <memory>

class QPushButton;

namespace tavo {

class TPDVPromoterBC;
class TTavoGrid;

// "Gerenciamento de Promoters": the promoter registry of a promoter point of
// sale. Every promoter in the grid GrdPromoters, each row with an edit and a
// remove button; "Novo Promoter" appends one through the edit dialog. The
// window owns its promoter component for its lifetime.
class TPDVPromoterView : public TPDVBaseMDIChildView {
    Q_OBJECT
public:
    static constexpr const char* FalhaMsg = "ATENÇÃO! Ocorreu um erro no cadastro de promoters. Erro: ";

    explicit TPDVPromoterView(QWidget* parent = nullptr);
    ~TPDVPromoterView() override;

    void BtnNovoClick();
    void BtnEditarClick(int row);
    void BtnRemoverClick(int row);
    void BtnFinalizarSairClick();

    TTavoGrid* GrdPromoters() const { return m_grdPromoters; }

private:
    // Opens the edit dialog on the row being inserted or edited, then shows
    // the registry as it is now.
    void Editar();

    std::unique_ptr<TPDVPromoterBC> m_promoterBC;
    TTavoGrid* m_grdPromoters;
};

} // namespace tavo
