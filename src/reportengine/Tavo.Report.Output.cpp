/*
 * Keeps one process-wide output behind an atomic pointer that current() reads and install() swaps.
 * ReportPdfFolderOutput turns every print or preview into a numbered PDF in its folder and records
 * each path with its printer name under one mutex, so the numbering and both lists stay in step.
 */
#include "reportengine/Tavo.Report.Output.h"

#include <QDir>
#include <QRegularExpression>
#include <atomic>

namespace tavo {

namespace {
// Not owned; nullptr means no output is installed.
std::atomic<ReportOutput*> installed{nullptr};
}

ReportOutput& ReportOutput::current()
{
    ReportOutput* output = installed.load();
    if (!output)
        throw ETavoReportException(QStringLiteral("Nenhuma saída de impressão foi configurada neste terminal."));
    return *output;
}

ReportOutput* ReportOutput::install(ReportOutput* output)
{
    return installed.exchange(output);
}

ReportPdfFolderOutput::ReportPdfFolderOutput(QString folder) : m_folder(std::move(folder)) {}

void ReportPdfFolderOutput::print(const RenderedReport& report, const QString& printerName)
{
    write(report, printerName, QString());
}

void ReportPdfFolderOutput::preview(const RenderedReport& report, const QString& printerName)
{
    write(report, printerName, QStringLiteral("-preview"));
}

QString ReportPdfFolderOutput::write(const RenderedReport& report, const QString& printerName, const QString& suffix)
{
    std::lock_guard lock(m_mutex);
    if (!QDir().mkpath(m_folder))
        throw ETavoReportException(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(m_folder));
    QString name = report.documentName();
    // Every character other than ASCII letters, digits, "_" and "-" becomes "_", so "Nota fiscal"
    // gives "Nota_fiscal".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    const QString path = QDir(m_folder).filePath(
        QStringLiteral("%1-%2%3.pdf").arg(m_files.size() + 1, 4, 10, QLatin1Char('0')).arg(name, suffix));
    // Recorded only after writePdf returns; if it throws, the lists stay as they were and the next
    // job reuses this number.
    report.writePdf(path);
    m_files << path;
    m_printers << printerName;
    return path;
}

QStringList ReportPdfFolderOutput::files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

QStringList ReportPdfFolderOutput::printers() const
{
    std::lock_guard lock(m_mutex);
    return m_printers;
}

} // namespace tavo
