/*
 * Counts print jobs, starting at 1, and throws the print service's refusal on job m_failAt without
 * forwarding that job; every other job goes on to m_next. A failAt of 0 never matches.
 */
#include "support/RefusingOutput.h"

#include "ui/Tavo.Report.PrintService.h"

namespace tavo::test {

void RefusingOutput::print(const RenderedReport& report, const QString& printerName)
{
    if (++m_jobs == m_failAt)
        throw ETavoPrintException(
            QStringLiteral("A impressora \"%1\" recusou a impressão de \"%2\".").arg(printerName, report.documentName()));
    m_next.print(report, printerName);
}

} // namespace tavo::test
