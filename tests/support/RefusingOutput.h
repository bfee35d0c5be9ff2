#pragma once

#include "reportengine/Tavo.Report.Output.h"

namespace tavo::test {

// A report output that passes jobs to another (a folder of PDF files, say)
// until job `failAt` (1 for the first), which it refuses as the print
// service does.
class RefusingOutput : public ReportOutput {
public:
    RefusingOutput(ReportOutput& next, int failAt) : m_next(next), m_failAt(failAt) {}
    void print(const RenderedReport& report, const QString& printerName) override;
    void preview(const RenderedReport& report, const QString& printerName) override
    {
        m_next.preview(report, printerName);
    }

private:
    ReportOutput& m_next;
    int m_failAt;
    int m_jobs = 0;
};

} // namespace tavo::test
