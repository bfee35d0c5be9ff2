#pragma once

// Sends rendered reports to the installed printers (CUPS, through QPrinter),
// to PDF files and to the preview window. The program installs one instance
// as the report output, so controllers print without knowing any of this.

#include "reportengine/Tavo.Report.Output.h"

#include <QStringList>

class QPrinter;
class QWidget;

namespace tavo {

// A printer that is not configured or not installed, or a job the system refused.
TAVO_DECLARE_EXCEPTION(ETavoPrintException, ETavoReportException);

class ReportPrintService : public ReportOutput {
public:
    explicit ReportPrintService(QWidget* previewParent = nullptr) : m_previewParent(previewParent) {}

    // Names of the installed printers, and the system's default one (may be empty).
    static QStringList printers();
    static QString defaultPrinter();

    // One job on the named printer, no dialog, the layout's paper and margins.
    // An empty name or a printer that is not installed raises ETavoPrintException
    // before anything is sent.
    void print(const RenderedReport& report, const QString& printerName) override;
    // The preview window, modal, until the operator closes it. An empty printer
    // name prints from the preview on the default printer.
    void preview(const RenderedReport& report, const QString& printerName) override;

    // Paints the report as one job on a printer already set up (any output format).
    static void printTo(QPrinter& printer, const RenderedReport& report);
    static void savePdf(const RenderedReport& report, const QString& path) { report.writePdf(path); }

private:
    QWidget* m_previewParent;
};

} // namespace tavo
