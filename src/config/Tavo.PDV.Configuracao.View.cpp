/*
 * Builds the print-layout dialog: one box of two buttons for the ticket layout, one for the box
 * layout, and a close button. Each button calls a slot that hands Run one member-function pointer
 * of the layout interface. The layout object is created once, by the registered factory, in the
 * constructor. When no provider is registered it is null, and every button only shows the
 * unavailable warning. A successful restore shows a confirmation and closes the dialog through
 * reject; a failure leaves it open.
 */
#include "config/Tavo.PDV.Configuracao.View.h"

#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.MessageContext.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {
namespace {

// Auto-default is turned off so that a button does not become the dialog's default button for
// Enter when it gets the focus. The object name lets the button be found by name.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(32);
    return b;
}

// The box owns its horizontal layout, and adding the two buttons reparents them into the box.
QGroupBox* group(QWidget* parent, const char* name, const QString& caption, QPushButton* first, QPushButton* second)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(first);
    layout->addWidget(second);
    return box;
}

} // namespace

// m_templates is filled before any button exists, so no click can run before the factory was
// asked; it may still be null.
TPDVConfiguracaoView::TPDVConfiguracaoView(QWidget* parent)
    : TPDVBaseModalView(parent), m_templates(TPDVImpressaoTemplates::Create())
{
    setObjectName(QStringLiteral("TPDVConfiguracaoView"));
    setWindowTitle(QStringLiteral("TavoPDV | Configurações"));
    UseToolWindowStyle();

    auto* configurarIngresso = button(this, "BtnConfigurarImpressaoIngresso", QStringLiteral("Configurar Impressão"));
    auto* restaurarIngresso = button(this, "BtnRestaurarImpressaoIngresso", QStringLiteral("Restaurar Impressão Original"));
    auto* configurarCamarote = button(this, "BtnConfigurarImpressaoCamarote", QStringLiteral("Configurar Impressão"));
    auto* restaurarCamarote = button(this, "BtnRestaurarImpressaoCamarote", QStringLiteral("Restaurar Impressão Original"));
    auto* fechar = button(this, "BtnFechar", QStringLiteral("Fechar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group(this, "GrpImpressaoIngresso", QStringLiteral("Configurar Impressão de Ingresso"),
                            configurarIngresso, restaurarIngresso));
    layout->addWidget(group(this, "GrpImpressaoCamarote", QStringLiteral("Configurar Impressão de Camarote"),
                            configurarCamarote, restaurarCamarote));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(fechar);
    layout->addLayout(bottom);

    connect(configurarIngresso, &QPushButton::clicked, this, &TPDVConfiguracaoView::ConfigurarIngresso);
    connect(restaurarIngresso, &QPushButton::clicked, this, &TPDVConfiguracaoView::RestaurarIngresso);
    connect(configurarCamarote, &QPushButton::clicked, this, &TPDVConfiguracaoView::ConfigurarCamarote);
    connect(restaurarCamarote, &QPushButton::clicked, this, &TPDVConfiguracaoView::RestaurarCamarote);
    // Fechar and both successful restores all leave through reject; no path shown here accepts the
    // dialog.
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

TPDVConfiguracaoView::~TPDVConfiguracaoView() = default;

// Calls the given member of the layout object through a pointer to member, for example
// &IPDVImpressaoTemplates::RestaurarImpressaoIngresso. It answers false without calling anything
// when no provider was registered. It also answers false after showing the message of a
// std::exception; exceptions of other types are not caught here.
bool TPDVConfiguracaoView::Run(void (IPDVImpressaoTemplates::*operation)())
{
    if (!m_templates) {
        TMessageContext::Show(QString::fromUtf8(IndisponivelMsg), TSeverity::Warning);
        return false;
    }
    try {
        ((*m_templates).*operation)();
        return true;
    } catch (const std::exception& e) {
        TMessageContext::Show(messageOf(e), TSeverity::Error);
        return false;
    }
}

void TPDVConfiguracaoView::ConfigurarIngresso()
{
    // The result is ignored: Run has already shown any failure, and the dialog stays open either
    // way.
    Run(&IPDVImpressaoTemplates::ConfigurarImpressaoIngresso);
}

void TPDVConfiguracaoView::RestaurarIngresso()
{
    // An unavailable or failed restore stops here, and Run has already shown the message; only a
    // success confirms and closes.
    if (!Run(&IPDVImpressaoTemplates::RestaurarImpressaoIngresso))
        return;
    TMessageContext::Show(QStringLiteral("Impressão de ingresso restaurada ao formato original com sucesso!"),
                          TSeverity::Information);
    reject();
}

void TPDVConfiguracaoView::ConfigurarCamarote()
{
    Run(&IPDVImpressaoTemplates::ConfigurarImpressaoCamarote);
}

void TPDVConfiguracaoView::RestaurarCamarote()
{
    // As for the ticket: the confirmation and the close come only after the restore succeeded.
    if (!Run(&IPDVImpressaoTemplates::RestaurarImpressaoCamarote))
        return;
    TMessageContext::Show(QStringLiteral("Impressão de camarote restaurada ao formato original com sucesso!"),
                          TSeverity::Information);
    reject();
}

} // namespace tavo
