#pragma once

// Sends rendered reports to the installed printers (CUPS queues), to PDF files
// and to the preview window. The program installs one instance as the report
// output, so controllers print without knowing any of this.
//
// Every print() is one CUPS job carrying the report as a PDF document, and it
// returns only once CUPS reports that job completed: a ticket counts as
// printed only when the printer has it.

#include "reportengine/Tavo.Report.Output.h"

#include <QStringList>
#include <chrono>
#include <optional>

class QWidget;

namespace tavo {

// A printer that is not configured or not installed, a job the printer refused,
// stopped, cancelled or aborted, or one it did not finish in time. The message
// names the printer.
TAVO_DECLARE_EXCEPTION(ETavoPrintException, ETavoReportException);

// What became of a job CUPS no longer knows. The scheduler's history keeps
// every job until it is finished and, when full (MaxJobs), lets the oldest
// finished ones go: a job older than every job it still holds (`oldestHeld`)
// went that way and had come out, so it counts as printed, never to be
// printed again (the Reimpressão, logged, remains). Otherwise the history was
// cleared with the job still waiting: nothing will come out.
ReportJobOutcome ForgottenJobOutcome(int jobId, std::optional<int> oldestHeld);

// What became of a job that ended cancelled or aborted. One that had begun
// printing (`startedPrinting`: CUPS gave it a processing moment) before it
// was stopped, cancelled or aborted may have come out, wholly or in part: it
// counts as printed, never to be printed again unlogged (the Reimpressão,
// logged, remains for a ticket that did not come out). One that never began
// printing did not come out.
ReportJobOutcome EndedJobOutcome(int jobId, bool startedPrinting);

class ReportPrintService : public ReportOutput {
public:
    // How long one job may take from its submission until CUPS reports it completed.
    static constexpr std::chrono::milliseconds DefaultJobTimeout{std::chrono::seconds(30)};

    explicit ReportPrintService(QWidget* previewParent = nullptr) : m_previewParent(previewParent) {}

    // Names of the installed printers (CUPS queues), and the default one (may be empty).
    static QStringList printers();
    static QString defaultPrinter();
    // The default printer, for the page documents that print there (A4
    // reports, cash slips on a page printer). Raises ETavoPrintException when
    // the scheduler does not answer, or when no default printer is set: that
    // message names the missing setting and how to set it.
    static QString requireDefaultPrinter(const QString& document);

    // One job on the named printer (matched ignoring case), no dialog, the
    // layout's paper. Returns once the job is completed. Raises
    // ETavoPrintException, naming the printer, for an empty name or a printer
    // that is not installed (nothing is sent), a job the printer refuses, a job
    // stopped, cancelled or aborted, and a job not completed within the job
    // time-out; a job given up on is cancelled, so it cannot come out later.
    void print(const RenderedReport& report, const QString& printerName) override;
    // As print(); `created` learns the job's number as soon as CUPS gave it,
    // before the document is sent (a failure there cancels the job).
    // `whilePrinting` runs once the document is sent; the job is then awaited
    // as always, and a failure of `whilePrinting` raised after it completed.
    void printWithJob(const RenderedReport& report, const QString& printerName, const JobCreated& created,
                      const WhilePrinting& whilePrinting = {}) override;
    // From CUPS's own job history: completed is Printed; cancelled or aborted
    // as EndedJobOutcome says; now another printer's job is NotPrinted; one
    // CUPS no longer knows as ForgottenJobOutcome says; a job
    // still waiting, held or stopped is cancelled (then as EndedJobOutcome); one being
    // printed is awaited up to the job time-out, then cancelled. Unknown
    // when CUPS does not answer or the cancel fails.
    ReportJobOutcome settleJob(const ReportPrintJob& job) override;
    // The preview window, modal, until the operator closes it. An empty printer
    // name prints from the preview on the default printer.
    void preview(const RenderedReport& report, const QString& printerName) override;

    // Shortens (tests) or lengthens the wait for a job to be completed.
    void setJobTimeout(std::chrono::milliseconds timeout) { m_jobTimeout = timeout; }
    std::chrono::milliseconds jobTimeout() const { return m_jobTimeout; }

    // The document a print job carries, written to a file (no printer needed).
    static void savePdf(const RenderedReport& report, const QString& path) { report.writePdf(path); }

private:
    QWidget* m_previewParent;
    std::chrono::milliseconds m_jobTimeout = DefaultJobTimeout;
};

} // namespace tavo
