// Upload of 100 000 pending sales to the simulator (a process of its own):
// time, and the peak resident memory above the idle program.
#include "BenchSupport.h"
#include "BenchTable.h"

#include "store/Tavo.PDV.Venda.BC.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bench {
namespace {

// Sales filled into the terminal's file for each round, all pending.
constexpr int kSales = 100000;
// Rows per POST: 100 000 sales make 100 pages, and a final empty read ends the loop.
constexpr int kPage = 1000;

// Straight against the file and libcurl: pages of 1 000 pending sales in key
// order, one POST each, then the page marked in one transaction.
void FloorUpload(const Terminal& terminal)
{
    FloorDatabase db(terminal.DatabasePath());
    // Keyset paging: each page starts after the highest key already sent, so marking rows sent
    // never shifts where the next page begins.
    FloorStatement page(db.get(),
                        "SELECT VEN_ID, VEN_EVE_ID, VEN_ING_ID, VEN_POV_ID, VEN_EAN, VEN_VALOR, VEN_TIPO, VEN_DTHR, "
                        "VEN_PROMOTER_CPF, VEN_PROMOTER_NOME, VEN_PROMOTER_FONE, VEN_PROMOTER_EMAIL FROM VENDA "
                        "WHERE VEN_ONLINE = 'N' AND VEN_ID > ? ORDER BY VEN_ID LIMIT ?");
    // Marks only the page's key range, and within it only rows still pending.
    FloorStatement mark(db.get(), "UPDATE VENDA SET VEN_ONLINE = 'S' WHERE VEN_ID BETWEEN ? AND ? AND VEN_ONLINE = 'N'");
    const auto text = [](sqlite3_stmt* s, int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    // The one endpoint every page is posted to, keyed by the terminal's API key.
    const std::string url = terminal.Url("/rest/venda/" + Terminal::ApiKey().toStdString());
    // Highest key read so far; 0 places the first page before every key.
    qint64 last = 0;
    for (;;) {
        sqlite3_bind_int64(page.get(), 1, last);
        sqlite3_bind_int(page.get(), 2, kPage);
        QJsonArray list;
        // Lowest key of this page; rows come in ascending order, so it is taken from the first row
        // read.
        qint64 first = 0;
        while (page.step()) {
            sqlite3_stmt* s = page.get();
            last = sqlite3_column_int64(s, 0);
            if (!first)
                first = last;
            // The stored moment is parsed in its stored format and sent as dd/MM/yyyy HH:mm:ss.
            const QDateTime moment = QDateTime::fromString(text(s, 7), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            list.append(QJsonObject{{QStringLiteral("eventoId"), sqlite3_column_int64(s, 1)},
                                    {QStringLiteral("ingressoId"), sqlite3_column_int64(s, 2)},
                                    {QStringLiteral("pontoVendaId"), sqlite3_column_int64(s, 3)},
                                    {QStringLiteral("ean"), text(s, 4)},
                                    {QStringLiteral("valor"), sqlite3_column_double(s, 5)},
                                    {QStringLiteral("tipo"), text(s, 6)},
                                    {QStringLiteral("dtHr"), moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
                                    {QStringLiteral("checkin"), false},
                                    {QStringLiteral("origem"), QStringLiteral("Antecipado")},
                                    {QStringLiteral("qtdeEntrada"), 0},
                                    {QStringLiteral("promoterCpf"), text(s, 8)},
                                    {QStringLiteral("promoterNome"), text(s, 9)},
                                    {QStringLiteral("promoterFone"), text(s, 10)},
                                    {QStringLiteral("promoterEmail"), text(s, 11)}});
        }
        // Reset so the same statement can be rebound with the new last key for the next page.
        page.reset();
        // No pending row past the last key: the upload is finished.
        if (list.isEmpty())
            return;
        const long status = FloorPost(url, QJsonDocument(list).toJson(QJsonDocument::Compact));
        // A 409 counts as delivered, like a 200; any other status ends the benchmark with an
        // exception, and the page stays pending.
        if (status != 200 && status != 409)
            throw std::runtime_error("the simulator refused a page");
        // The page is marked only after the service accepted it, in one transaction of its own.
        db.exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(mark.get(), 1, first);
        sqlite3_bind_int64(mark.get(), 2, last);
        mark.done();
        db.exec("COMMIT");
    }
}

void Upload(benchmark::State& state, bool floor)
{
    // One simulator process serves every iteration; each iteration gets a fresh terminal file.
    SimulatorProcess simulator;
    double peak = 0;
    int round = 0;
    for (auto _ : state) {
        Terminal terminal(simulator.Port());
        // Ticket codes of their own every round: the service stores each page.
        FillSales(terminal.DatabasePath(), kSales, false, QStringLiteral("%1%2-").arg(floor ? "F" : "P").arg(round++));
        // Memory and clock both start after the fill, so filling is neither timed nor counted.
        PeakMemory memory;
        QElapsedTimer timer;
        timer.start();
        if (floor)
            FloorUpload(terminal);
        else
            tavo::TPDVVendaBC().Upload();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // The counter reports the largest peak of all iterations, not their mean.
        peak = std::max(peak, memory.Stop());
    }
    state.counters["peak_MiB"] = peak;
}

const bool registered = [] {
    const std::string work = "upload of 100 k pending sales to the simulator";
    benchmark::RegisterBenchmark(FloorName(work).c_str(), [](benchmark::State& s) { Upload(s, true); })
        ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    benchmark::RegisterBenchmark(ProjectName(work).c_str(), [](benchmark::State& s) { Upload(s, false); })
        ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    return true;
}();

} // namespace
} // namespace bench
