/*
 * Shows a rendered report one page at a time in a maximised dialog, each page drawn as a picture
 * fitted to the scroll area's width. Both public constructors delegate to a private one that
 * either keeps its own copy of the report or refers to the caller's. refresh() updates the page
 * label and buttons, and paints the page only once the dialog is visible and the page or width has
 * changed. The print and save buttons turn any Exception into text shown in a message box.
 */
#include "ui/Tavo.Report.Preview.View.h"

#include "ui/Tavo.Report.PrintService.h"
#include "framework/Tavo.WindowPlacement.View.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tavo {

ReportPreviewView::ReportPreviewView(RenderedReport report, QString printerName, QWidget* parent)
    : ReportPreviewView(std::move(report), nullptr, std::move(printerName), parent)
{
}

ReportPreviewView::ReportPreviewView(const RenderedReport* report, QString printerName, QWidget* parent)
    : ReportPreviewView(RenderedReport(), report, std::move(printerName), parent)
{
}

// m_report binds to *shown when given, else to m_owned. This relies on m_owned being declared
// before m_report, so the copy exists when the reference binds. The pointer constructor passes an
// empty report as m_owned, which is then never shown.
ReportPreviewView::ReportPreviewView(RenderedReport owned, const RenderedReport* shown, QString printerName,
                                     QWidget* parent)
    : QDialog(parent), m_owned(std::move(owned)), m_report(shown ? *shown : m_owned),
      m_printerName(std::move(printerName))
{
    setObjectName(QStringLiteral("ReportPreviewView"));
    setWindowTitle(QStringLiteral("Visualização de Impressão - %1").arg(m_report.documentName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The whole screen: an A4 page zoomed to the width is readable there.
    SetOpenMaximized(this);

    // Auto-default is off so that Enter does not press whichever button has focus.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* print = button("BtnImprimir", QStringLiteral("Imprimir"));
    QPushButton* save = button("BtnSalvarPdf", QStringLiteral("Salvar PDF"));
    m_previous = button("BtnAnterior", QStringLiteral("Anterior"));
    m_next = button("BtnProxima", QStringLiteral("Próxima"));
    QPushButton* close = button("BtnFechar", QStringLiteral("Fechar"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("LblPagina"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(print);
    bar->addWidget(save);
    bar->addSpacing(24);
    bar->addWidget(m_previous);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addStretch();
    bar->addWidget(close);

    // Created without a parent, because setWidget hands it to the scroll area. The area is
    // resizable and has no horizontal bar, so the picture follows the viewport width.
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("ImgPagina"));
    m_picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrPagina"));
    m_scroll->setWidget(m_picture);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(print, &QPushButton::clicked, this, &ReportPreviewView::printAndTell);
    connect(save, &QPushButton::clicked, this, &ReportPreviewView::askAndSavePdf);
    // showPage ignores an index out of range, so these never move past the first or last page.
    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Only sets the label and buttons here: the dialog is not yet visible, so no page is painted.
    refresh();
}

void ReportPreviewView::showPage(int index)
{
    if (index < 0 || index >= m_report.pageCount())
        return;
    m_page = index;
    refresh();
    // Each newly shown page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreviewView::refresh()
{
    const int total = m_report.pageCount();
    // For example, the second page of three reads "Página 2 de 3" with both buttons enabled; on
    // page 3, Próxima is disabled.
    m_pageLabel->setText(total == 0 ? QStringLiteral("Sem páginas")
                                    : QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(total));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < total);
    if (total == 0)
        return;
    // Zoomed to the width of the page: the picture fills the visible width.
    // The window asks again as it is built, resized and shown: the page is
    // painted once the window is shown (its width known), and a page already
    // painted at this width is not painted again.
    if (!isVisible())
        return;
    // A viewport 802 pixels wide gives a width of 800, and for a page 80 mm wide the zoom is then
    // 10 pixels per millimetre.
    const int width = std::max(100, m_scroll->viewport()->width() - 2);
    // Repeated show and resize events at an unchanged width return here without rendering again.
    if (m_shownPage == m_page && m_shownWidth == width)
        return;
    m_zoom = width / m_report.page.paperWidth();
    // NoOpaqueDetection spares Qt a scan of the image for transparency.
    m_picture->setPixmap(QPixmap::fromImage(m_report.toImage(m_page, m_zoom), Qt::NoOpaqueDetection));
    m_shownPage = m_page;
    m_shownWidth = width;
}

void ReportPreviewView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    refresh();
}

void ReportPreviewView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refresh();
}

QString ReportPreviewView::printReport()
{
    try {
        // A blank printer name means the system default. requireDefaultPrinter throws when the
        // scheduler does not answer or no default is set, and that message is returned like a
        // print failure.
        const QString printer = m_printerName.trimmed().isEmpty()
                                    ? ReportPrintService::requireDefaultPrinter(m_report.documentName())
                                    : m_printerName;
        ReportPrintService().print(m_report, printer);
        return {};
    } catch (const Exception& e) {
        return e.message();
    }
}

QString ReportPreviewView::savePdf(const QString& path)
{
    try {
        ReportPrintService::savePdf(m_report, path);
        return {};
    } catch (const Exception& e) {
        return e.message();
    }
}

void ReportPreviewView::printAndTell()
{
    const QString error = printReport();
    if (!error.isEmpty())
        QMessageBox::critical(this, windowTitle(), error);
}

QString ReportPreviewView::defaultSaveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation may return an empty path, or one that does not exist yet; then the home
    // folder is used.
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

void ReportPreviewView::askAndSavePdf()
{
    QFileDialog dialog(this, QStringLiteral("Salvar PDF"), defaultSaveFolder(), QStringLiteral("PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("DlgSalvarPdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Suggests the document name with .pdf, and the default suffix adds .pdf to a name typed
    // without one.
    dialog.selectFile(m_report.documentName() + QStringLiteral(".pdf"));
    // A cancelled dialog or an empty selection returns quietly, with no file written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString error = savePdf(dialog.selectedFiles().constFirst());
    if (!error.isEmpty())
        QMessageBox::critical(this, windowTitle(), error);
}

} // namespace tavo
