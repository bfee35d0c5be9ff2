#pragma once

// What the cash tests share: the printouts kept as PDF files, the terminal
// settings of a cash test and the question every test asks of the cash book.

#include "config/Tavo.PDV.Config.h"
#include "reportengine/PdfProbe.h"
#include "reportengine/Tavo.Report.Output.h"
#include "store/Tavo.PDV.Database.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tavo::test {

// Installs a PDF-folder output for its lifetime: every printed or previewed
// document of the test is a file. TAVO_KEEP_PDF=<folder> keeps a copy of
// each, named after the test, to look at.
class CapturedPrintouts {
public:
    explicit CapturedPrintouts(const QString& folder)
        : m_output(folder), m_previous(ReportOutput::install(&m_output))
    {
    }
    ~CapturedPrintouts()
    {
        const QString keep = qEnvironmentVariable("TAVO_KEEP_PDF");
        if (!keep.isEmpty())
            for (const QString& file : files())
                QFile::copy(file, QStringLiteral("%1/%2-%3")
                                      .arg(keep,
                                           QString::fromLatin1(
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                           QFileInfo(file).fileName()));
        ReportOutput::install(m_previous);
    }
    CapturedPrintouts(const CapturedPrintouts&) = delete;
    CapturedPrintouts& operator=(const CapturedPrintouts&) = delete;

    ReportPdfFolderOutput& output() { return m_output; }
    QStringList files() const { return m_output.files(); }
    QStringList printers() const { return m_output.printers(); }
    // Text of a printed document, runs of blanks folded into one.
    QString text(int index) const { return Folded(PdfProbe::ofFile(files().at(index)).text); }

    static QString Folded(QString text)
    {
        return text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    }

private:
    ReportPdfFolderOutput m_output;
    ReportOutput* m_previous;
};

// A printer that fails every job, as one out of paper would.
class FailingOutput : public ReportOutput {
public:
    void print(const RenderedReport&, const QString&) override { throw ETavoReportException(QStringLiteral("Impressora sem papel")); }
    void preview(const RenderedReport&, const QString&) override { throw ETavoReportException(QStringLiteral("Impressora sem papel")); }
};

// The terminal settings of a cash test: receipt printer "Termica" and the
// extra lines given.
inline void WriteCashSettings(TempProgramFolder& folder, const QByteArray& extra = {})
{
    folder.write(QStringLiteral("TavoPDV.properties"), "PDV.Printer=Termica\n" + extra);
    TPDVConfig::Reset();
}

inline sql::Connection& Db() { return TPDVDatabase::Connection(); }

// Open controls of an event.
inline qint64 OpenControls(qint64 eveId)
{
    return Db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA_CONTROLE WHERE CAC_EVE_ID = ? AND "
                                      "CAC_DTHR_FECHAMENTO IS NULL"),
                       {eveId})
        .toLongLong();
}

} // namespace tavo::test
