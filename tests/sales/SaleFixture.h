#pragma once

#include "framework/Tavo.Currency.h"
#include "reportengine/Tavo.Report.Output.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "support/RefusingOutput.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalQueries.h"
#include "support/ScriptedMessageAppender.h"

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace tavo::test {

inline Currency Reais(int value) { return Currency::fromCents(value * 100); }

// A ticket type of event `eveId` with its three prices, always on sale.
void SeedTipo(qint64 id, qint64 eveId, const QString& descricao, Currency normal, Currency meia, Currency outro,
              bool bilheteria = false);
void SeedPromoter(qint64 id, const QString& nome, const QString& cpf);

// Chooses the event and the ticket types and sets the quantities, as the
// sale screen does: header, offered types, choice, lines, plus buttons.
void Choose(TPDVVendaCTR& ctr, const std::vector<std::pair<qint64, int>>& lines, qint64 eveId, qint64 proId = 0);


// For its lifetime, printouts go to numbered PDF files in `folder` and the
// sale controller's wait window only records its texts.
class ScopedSaleOutput {
public:
    explicit ScopedSaleOutput(const QString& folder);
    ~ScopedSaleOutput();
    ScopedSaleOutput(const ScopedSaleOutput&) = delete;
    ScopedSaleOutput& operator=(const ScopedSaleOutput&) = delete;

    ReportPdfFolderOutput& Output() { return m_output; }
    QStringList waitTexts;

private:
    ReportPdfFolderOutput m_output;
    ReportOutput* m_previous;
};

// A point of sale (7) with an event (30, "Rock na Praça", 10/07/2026 20:00
// to 11/07/2026 02:00) in a fresh program folder; printouts go to numbered
// PDF files, messages to a scripted appender, and the wait window's texts
// are recorded. The clock stands at 20/05/2026 14:29:59.
class SaleFixture : public LocalDatabaseFixture {
public:
    static QDateTime Moment() { return QDateTime(QDate(2026, 5, 20), QTime(14, 29, 59)); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes TavoPDV.properties: a printer "Termica", receipts on, turnstile
    // off, then `extra` lines (later keys win).
    void Settings(const QString& extra = {});
    static void Choose(TPDVVendaCTR& ctr, const std::vector<std::pair<qint64, int>>& lines, qint64 eveId = 30,
                       qint64 proId = 0)
    {
        test::Choose(ctr, lines, eveId, proId);
    }
    QStringList LoggedErrors() const { return test::LoggedErrors(folder()); }

    ReportPdfFolderOutput& Output() { return m_sale->Output(); }
    QStringList& WaitTexts() { return m_sale->waitTexts; }
    ScopedScriptedMessages m_messages;

private:
    std::unique_ptr<ScopedSaleOutput> m_sale;
};

} // namespace tavo::test
