/*
 * Modal editor for a stored print template, kept as JSON text. Each edit restarts a short timer,
 * and when it fires validate parses and renders the text against sample data, updating the
 * preview, a status line and whether Salvar is enabled. Save validates again before storing, and
 * the dialog accepts only when storing succeeds. A combo of ready layouts can replace the text,
 * and a provider class connects the configuration dialog's buttons to the static entry points that
 * open this editor.
 */
#include "sales/Tavo.PDV.ImpressaoEditor.View.h"

#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "framework/Tavo.Clock.h"
#include "reportengine/Tavo.Report.Json.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "framework/Tavo.WindowPlacement.View.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

TPDVImpressaoEditorView::TPDVImpressaoEditorView(const QString& nome, const QString& caption, ReportData sample,
                                                 QWidget* parent)
    : QDialog(parent), m_nome(nome), m_sample(std::move(sample))
{
    setObjectName(QStringLiteral("TPDVImpressaoEditorView"));
    setWindowTitle(caption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // The editor always opens maximized, with the maximize button added so it can be restored and
    // maximized again.
    SetOpenMaximized(this);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("EdtTemplate"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LblValidacao"));
    m_status->setWordWrap(true);
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("LstCampos"));
    // The field list is built once from the sample data, so it shows the fields the preview can
    // actually fill.
    m_fields->addItems(m_sample.fields());
    m_fields->setToolTip(QStringLiteral("Campos disponíveis; no texto rico use <<CAMPO>>."));
    // No parent here: the scroll area takes ownership when the label is set as its widget.
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("ImgPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_preview);
    scroll->setWidgetResizable(true);

    // Ready layouts to start from; the choice only fills the text.
    m_modelos = ModelosProntos(m_nome);
    m_modelo = new QComboBox(this);
    m_modelo->setObjectName(QStringLiteral("CmbModeloPronto"));
    for (const TPDVImpressaoModelo& modelo : m_modelos)
        m_modelo->addItem(modelo.caption);
    auto* usar = new QPushButton(QStringLiteral("Usar este modelo"), this);
    usar->setObjectName(QStringLiteral("BtnUsarModelo"));
    // Not an auto-default button, so it never becomes the dialog's default and Enter never
    // replaces the text by accident.
    usar->setAutoDefault(false);
    // The combo items were added in m_modelos order, so the current index selects the matching
    // entry; an empty combo gives -1, which UsarModelo ignores.
    connect(usar, &QPushButton::clicked, this, [this] { UsarModelo(m_modelo->currentIndex()); });

    auto* fieldsBox = new QVBoxLayout;
    fieldsBox->addWidget(new QLabel(QStringLiteral("Modelos prontos:")));
    fieldsBox->addWidget(m_modelo);
    fieldsBox->addWidget(usar);
    fieldsBox->addWidget(new QLabel(QStringLiteral("Campos:")));
    fieldsBox->addWidget(m_fields);
    auto* fieldsPane = new QWidget;
    fieldsPane->setLayout(fieldsBox);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(fieldsPane);
    splitter->addWidget(m_text);
    splitter->addWidget(scroll);
    // No pane can be dragged narrower than what it shows can be read in.
    splitter->setChildrenCollapsible(false);
    fieldsPane->setMinimumWidth(200);
    m_text->setMinimumWidth(300);
    scroll->setMinimumWidth(280);
    // On resize the text pane gets three parts of the extra width and the preview two; the field
    // pane keeps its size.
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({180, 600, 440});  // the preview shows the whole 68 mm width

    m_save = new QPushButton(QStringLiteral("Salvar"), this);
    m_save->setObjectName(QStringLiteral("BtnSalvar"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("BtnCancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Debounce: each text change restarts the single-shot timer, so typing three keys 100 ms apart
    // validates once, 400 ms after the last key.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, [this] { validate(); });
    connect(m_text, &QPlainTextEdit::textChanged, this, &TPDVImpressaoEditorView::scheduleValidation);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes only when save reports no problem; otherwise the message is shown and the
    // edit stays open.
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString problem = save();
        if (problem.isEmpty())
            accept();
        else
            QMessageBox::warning(this, windowTitle(), problem);
    });

    // Seeding comes before the lookup so the lookup can find what the seeding stores; a template
    // still not found leaves the text empty, which validate then reports as invalid.
    SeedImpressaoTemplates(ImpressaoWebAddress());
    const std::optional<QByteArray> stored = TPDVImpressaoDAO().FindTemplate(m_nome);
    m_text->setPlainText(QString::fromUtf8(stored.value_or(QByteArray())));
    // setPlainText has just started the timer through textChanged; stopping it avoids a second,
    // redundant validation 400 ms later.
    m_timer->stop();
    validate();
}

void TPDVImpressaoEditorView::scheduleValidation()
{
    m_timer->start();
}

QString TPDVImpressaoEditorView::validate()
{
    m_timer->stop();
    try {
        // Both parsing and rendering may throw; either failure counts as an invalid template, with
        // its message shown in red.
        const ReportLayout layout = layoutFromJson(m_text->toPlainText().toUtf8());
        const RenderedReport preview = ReportRenderer::render(layout, m_sample, Clock::now());
        // With no pages the previous preview image is left in place; only the first page is drawn.
        if (preview.pageCount() > 0)
            m_preview->setPixmap(QPixmap::fromImage(preview.toImage(0, 6)));
        m_status->setText(QStringLiteral("Modelo válido."));
        // Clearing the style sheet removes the red error colour left by an earlier failure.
        m_status->setStyleSheet(QString());
        // Salvar is enabled only while the last check passed, keeping the button in step with the
        // status line.
        m_save->setEnabled(true);
        return {};
    } catch (const Exception& e) {
        m_status->setText(e.message());
        m_status->setStyleSheet(QStringLiteral("color: #b00000"));
        m_save->setEnabled(false);
        return e.message();
    }
}

QString TPDVImpressaoEditorView::save()
{
    // Validating again here means the stored text is exactly the text just checked, even if the
    // debounce timer has not fired yet.
    const QString problem = validate();
    if (!problem.isEmpty())
        return problem;
    try {
        SaveImpressaoTemplateJson(m_nome, m_text->toPlainText().toUtf8());
        return {};
    } catch (const Exception& e) {
        // A storage failure is returned like a validation problem, so the dialog stays open and
        // shows it.
        return e.message();
    }
}

std::vector<TPDVImpressaoModelo> TPDVImpressaoEditorView::ModelosProntos(const QString& nome)
{
    // The address is captured by value in each builder, so a layout built later uses the address
    // read when the list was made.
    const QString web = ImpressaoWebAddress();
    if (nome == ImpressaoIngressoTemplate)
        return {{QStringLiteral("Ingresso original"), [web] { return BuildRBImpressao(web); }},
                {QStringLiteral("Ingresso com QR Code do código do ingresso"),
                 [web] { return BuildRBImpressaoQrCode(web); }}};
    if (nome == ImpressaoCamaroteTemplate)
        return {{QStringLiteral("Camarote original"), [web] { return BuildRBCamaroteImpressao(web); }}};
    // Any other template name has no ready layouts, which leaves the combo empty.
    return {};
}

void TPDVImpressaoEditorView::UsarModelo(int index)
{
    // Out-of-range indexes, including -1 from an empty combo, do nothing.
    if (index < 0 || index >= static_cast<int>(m_modelos.size()))
        return;
    // The ready layout goes through JSON so the text shows exactly what validate will parse;
    // validating at once also stops the timer that setPlainText started.
    m_text->setPlainText(QString::fromUtf8(layoutToJson(m_modelos[static_cast<size_t>(index)].build())));
    validate();
}

namespace {

// The sale subsystem's side of the configuration dialog's template buttons.
class TPDVImpressaoEditorTemplates : public IPDVImpressaoTemplates {
public:
    // The editor is parented to whatever window is active, normally the configuration dialog that
    // called it.
    void ConfigurarImpressaoIngresso() override
    {
        TPDVImpressaoEditorView::ConfigurarImpressaoIngresso(QApplication::activeWindow());
    }
    void RestaurarImpressaoIngresso() override { RestaurarImpressao(ImpressaoIngressoTemplate); }
    void ConfigurarImpressaoCamarote() override
    {
        TPDVImpressaoEditorView::ConfigurarImpressaoCamarote(QApplication::activeWindow());
    }
    void RestaurarImpressaoCamarote() override { RestaurarImpressao(ImpressaoCamaroteTemplate); }
};

} // namespace

void TPDVImpressaoEditorView::RegisterTemplatesProvider()
{
    // The factory creates a new provider on every call; registering again replaces nothing in this
    // code, it only passes a new factory.
    TPDVImpressaoTemplates::RegisterFactory([] { return std::make_unique<TPDVImpressaoEditorTemplates>(); });
}

bool TPDVImpressaoEditorView::ConfigurarImpressaoIngresso(QWidget* parent)
{
    // The editor lives on the stack for the duration of the modal exec and is destroyed when this
    // returns.
    TPDVImpressaoEditorView view(ImpressaoIngressoTemplate, QStringLiteral("Configuração Impressão de Ingresso"),
                                 SampleImpressaoData(), parent);
    return view.exec() == QDialog::Accepted;
}

bool TPDVImpressaoEditorView::ConfigurarImpressaoCamarote(QWidget* parent)
{
    TPDVImpressaoEditorView view(ImpressaoCamaroteTemplate, QStringLiteral("Configuração Impressão de Camarote"),
                                 SampleImpressaoCamaroteData(), parent);
    return view.exec() == QDialog::Accepted;
}

} // namespace tavo
