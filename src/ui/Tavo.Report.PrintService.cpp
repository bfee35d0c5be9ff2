#include "ui/Tavo.Report.PrintService.h"

#include "ui/Tavo.Report.Preview.View.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace tavo {

QStringList ReportPrintService::printers()
{
    return QPrinterInfo::availablePrinterNames();
}

QString ReportPrintService::defaultPrinter()
{
    return QPrinterInfo::defaultPrinterName();
}

void ReportPrintService::print(const RenderedReport& report, const QString& printerName)
{
    const QString name = printerName.trimmed();
    if (name.isEmpty())
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! Nenhuma impressora foi configurada para imprimir \"%1\".").arg(report.documentName()));
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) {
        const QStringList installed = printers();
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! A impressora \"%1\" não foi encontrada. Impressoras instaladas: %2.")
                .arg(name, installed.isEmpty() ? QStringLiteral("nenhuma") : installed.join(QStringLiteral(", "))));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printTo(printer, report);
}

void ReportPrintService::printTo(QPrinter& printer, const RenderedReport& report)
{
    if (report.pageCount() == 0)
        throw ETavoPrintException(QStringLiteral("\"%1\" não tem páginas para imprimir.").arg(report.documentName()));
    printer.setFullPage(true);
    printer.setDocName(report.documentName());
    printer.setCreator(QStringLiteral("Tavo PDV"));
    try {
        report.paint(printer);
    } catch (const ETavoReportException& e) {
        throw ETavoPrintException(QStringLiteral("Falha ao imprimir \"%1\" em \"%2\": %3")
                                      .arg(report.documentName(), printer.printerName(), e.message()));
    }
    if (printer.printerState() == QPrinter::Error)
        throw ETavoPrintException(QStringLiteral("A impressora \"%1\" recusou a impressão de \"%2\".")
                                      .arg(printer.printerName(), report.documentName()));
}

void ReportPrintService::preview(const RenderedReport& report, const QString& printerName)
{
    ReportPreviewView view(report, printerName, m_previewParent);
    view.exec();
}

} // namespace tavo
