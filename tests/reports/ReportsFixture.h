#pragma once

#include "framework/Tavo.Currency.h"
#include "reportengine/Tavo.Report.Output.h"
#include "support/LocalDatabaseFixture.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace tavo::test {

// A point of sale (1, "Bilheteria Central") with two events of one organizer,
// settings written to its properties file, and every report sent to a folder
// of PDF files instead of the preview window. Rows are written straight into
// the local database with the moments a test chooses.
class ReportsFixture : public LocalDatabaseFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites the properties file (the settings are read again on next use).
    void settings(const QByteArray& text);
    void makePromoterPoint(bool promoter);

    void venda(qint64 id, qint64 eveId, qint64 ingId, const QString& tipo, Currency valor, const QDateTime& dthr,
               const QString& promoterCpf = {}, const QString& promoterNome = {}, const QString& impressa = "S");
    void controle(qint64 id, qint64 eveId, const QDateTime& abertura, const QDateTime& fechamento,
                  const QString& usuario = QStringLiteral("MARIA"));
    // Movement of type 1 (credit) or -1 (debit); cacId 0: no cash control.
    void lancamento(qint64 id, qint64 eveId, qint64 cacId, int tipo, Currency valor, const QString& historico,
                    const QDateTime& dthr);
    void camarote(qint64 id, qint64 eveId, qint64 numero, const QString& descricao, Currency valor,
                  const QString& situacao, const QDateTime& vendidoEm, qint64 pontoVenda = 1);

    // The report flag of one row.
    bool flag(const char* table, const char* keyColumn, const char* flagColumn, qint64 id);

    // Files the reports went to, and the text of the newest one.
    QStringList reports() const { return m_output->files(); }
    QString lastReportText() const;
    QString log();

    static QDateTime at(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
    }

    std::unique_ptr<ReportPdfFolderOutput> m_output;
    ReportOutput* m_previous = nullptr;
};

} // namespace tavo::test
