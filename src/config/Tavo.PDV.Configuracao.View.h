#pragma once

#include "framework/Tavo.PDV.Base.Modal.View.h"

#include <memory>

class QPushButton;

namespace tavo {

class IPDVImpressaoTemplates;

// "TavoPDV | Configurações": despite its name it configures the ticket and box
// print layouts. Opened modally after the release password; it holds its own
// layout operations (the sale controller's) for its lifetime.
class TPDVConfiguracaoView : public TPDVBaseModalView {
    Q_OBJECT
public:
    explicit TPDVConfiguracaoView(QWidget* parent = nullptr);
    ~TPDVConfiguracaoView() override;

    static constexpr const char* IndisponivelMsg =
        "ATENÇÃO! A configuração de impressão ainda não está disponível neste terminal.";

private:
    // Runs one layout operation; failures are shown, never raised.
    bool Run(void (IPDVImpressaoTemplates::*operation)());
    void ConfigurarIngresso();
    void RestaurarIngresso();
    void ConfigurarCamarote();
    void RestaurarCamarote();

    std::unique_ptr<IPDVImpressaoTemplates> m_templates;
};

} // namespace tavo
