#pragma once

// A web point of sale bound to the central-service simulator, with the
// catalogue downloaded, for box sales: event 101 ("Festival Viola Caipira
// 2027") holds, besides the repository's boxes, box 205 "Camarote Lago
// (8 pessoas)" at 500,00 with three passes (150,00 "Pulseira Titular"; 0,00
// "Pulseira Acompanhante"; 0,00 "Estacionamento") and box 206 "Camarote
// Sombra" at 800,00 without passes. Printouts go to numbered PDF files, the
// wait window only records its texts, messages go to a scripted appender.

#include "reportengine/Tavo.Report.Output.h"
#include "boxes/Tavo.PDV.Camarote.CTR.h"
#include "support/RefusingOutput.h"
#include "support/LocalQueries.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"

#include <QJsonObject>
#include <QStringList>
#include <memory>

namespace tavo::test {

// The history line of the fixture's lake box, as the cash book records it.
inline const QString kLagoHistorico = QStringLiteral("CAMAROTE LAGO (8 PESSOAS)");

struct Comprador {
    QString nome = QStringLiteral("ANA PAULA SOUZA");
    QString cpf = QStringLiteral("52998224725");
    QString telefone = QStringLiteral("(62) 99876-5432");
    QString email = QStringLiteral("ana@exemplo.com.br");
};

// One printed job: its document name ("Camarote", "Comprovante") and its text.
struct PrintedJob {
    QString document;
    QString text;
};

class BoxFixture : public TerminalFixture {
public:
    static constexpr qint64 Evento = 101;
    static constexpr qint64 Lago = 205;
    static constexpr qint64 Sombra = 206;
    static constexpr qint64 PontoVenda = 11;
    static QDateTime Moment() { return QDateTime(QDate(2026, 12, 10), QTime(10, 0, 5)); }
    // The wire form of a box sale of this event, as a terminal sends it.
    static QJsonObject VendaDe(qint64 camId, qint64 povId, const QString& cpf);

protected:
    void SetUp() override;
    void TearDown() override;

    // Rewrites TavoPDV.properties: printer "Termica", receipts off, then `extra` lines.
    void Settings(const QString& extra = {});
    // Chooses the event and the box as the screen does and types the buyer;
    // the online check is not made (see SelecionarCamarote).
    static void Prepare(TPDVCamaroteCTR& ctr, qint64 camId, const Comprador& comprador = {});
    // Paths of the requests the simulator received under /rest/camarotes and /rest/eventos.
    QStringList BoxRequests() const;
    int Downloads() const { return requestsTo("/rest/eventos/"); }
    // The printed jobs, oldest first (TAVO_KEEP_PDF=<folder> keeps a copy).
    std::vector<PrintedJob> Jobs() const;

    ReportPdfFolderOutput& Output() { return *m_output; }
    QStringList m_waitTexts;
    ScopedScriptedMessages m_messages;

private:
    std::unique_ptr<ReportPdfFolderOutput> m_output;
    ReportOutput* m_previous = nullptr;
};

// A printed text without its blanks and line breaks: the 68 mm roll wraps
// names wherever they meet the margin.
QString Squeezed(const QString& text);

} // namespace tavo::test
