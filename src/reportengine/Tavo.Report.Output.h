#pragma once

// Where rendered reports go. Controllers print through the installed output
// without knowing about printers or windows: the program installs the print
// service of the user interface (CUPS printers and the preview window); tests
// and the demo may install a folder of PDF files instead.

#include "reportengine/Tavo.Report.Renderer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace tavo {

// One print job a printer was given: the printer (queue) as the scheduler
// names it and the job's number there.
struct ReportPrintJob {
    QString printer;
    int id = 0;
};

// What became of a print job given earlier (settled after a crash or after
// the print gave up waiting).
enum class ReportJobOutcome {
    Printed,     // the printer finished it
    NotPrinted,  // cancelled, aborted, or lost with the scheduler's history while waiting; nothing will come out
    Unknown,     // the scheduler could not be asked, or the job could not be stopped
};

class ReportOutput {
public:
    virtual ~ReportOutput() = default;

    // Called with each job an output creates, before its document is sent:
    // whoever must later know whether that copy came out writes the job down
    // here. A failure of the callback cancels the job and is raised.
    using JobCreated = std::function<void(const ReportPrintJob& job)>;

    // Straight to the named printer: no dialog, one print job per call.
    // Returns only once the printer has the job; raises otherwise.
    virtual void print(const RenderedReport& report, const QString& printerName) = 0;
    // Work to do while the printer prints a job whose document was sent: the
    // next copy laid out meanwhile. It must not print.
    using WhilePrinting = std::function<void()>;

    // As print(), telling `created` about the job once it exists, and doing
    // `whilePrinting` (when given) once the document is sent, before the wait
    // for the printer; a failure of it is raised once the job is settled
    // (a failure of the job itself is raised instead). Outputs without print
    // jobs (files, doubles) print, tell nothing, then do `whilePrinting`.
    virtual void printWithJob(const RenderedReport& report, const QString& printerName, const JobCreated& created,
                              const WhilePrinting& whilePrinting = {})
    {
        (void)created;
        print(report, printerName);
        if (whilePrinting)
            whilePrinting();
    }
    // Settles a job given earlier: a finished job is Printed; a job still
    // waiting is cancelled (NotPrinted) rather than left to come out later.
    // Outputs without print jobs know none (Unknown).
    virtual ReportJobOutcome settleJob(const ReportPrintJob& job)
    {
        (void)job;
        return ReportJobOutcome::Unknown;
    }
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
