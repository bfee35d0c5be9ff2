#pragma once

// Where rendered reports go. Controllers print through the installed output
// without knowing about printers or windows: the program installs the print
// service of the user interface (CUPS printers and the preview window); tests
// and the demo may install a folder of PDF files instead.

#include "reportengine/Tavo.Report.Renderer.h"

#include <QString>
#include <QStringList>
#include <mutex>

namespace tavo {

class ReportOutput {
public:
    virtual ~ReportOutput() = default;

    // Straight to the named printer: no dialog, one print job per call.
    // Returns only once the printer has the job; raises otherwise.
    virtual void print(const RenderedReport& report, const QString& printerName) = 0;
    // The preview window, from which the operator may print or save a PDF;
    // returns when it is closed. An empty printer name means the default printer.
    virtual void preview(const RenderedReport& report, const QString& printerName) = 0;

    // The installed output; throws ETavoReportException when none is.
    static ReportOutput& current();
    // Installs `output` (not owned; nullptr removes it) and returns the previous one.
    static ReportOutput* install(ReportOutput* output);
};

// Keeps every job as a numbered PDF file in a folder ("0001-Ingresso.pdf"),
// previews included ("0002-Report-preview.pdf"): for the demo and for tests.
class ReportPdfFolderOutput : public ReportOutput {
public:
    explicit ReportPdfFolderOutput(QString folder);

    void print(const RenderedReport& report, const QString& printerName) override;
    void preview(const RenderedReport& report, const QString& printerName) override;

    // Paths written so far, oldest first, and the printer named for each.
    QStringList files() const;
    QStringList printers() const;

private:
    QString write(const RenderedReport& report, const QString& printerName, const QString& suffix);

    QString m_folder;
    mutable std::mutex m_mutex;
    QStringList m_files;
    QStringList m_printers;
};

} // namespace tavo
