// The local store with a year of history: the pending counts the main window
// asks for every five seconds, and the rows of a purchase (20 sales and 20
// cash credits in one transaction), written through the data modules and
// finished by the sale controller, on an empty file and on one holding a
// million sales and a million cash movements already sent.
#include "BenchSupport.h"
#include "BenchTable.h"

#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/Purchase.h"
#include "sync/Tavo.PDV.Synchronize.h"

namespace bench {
namespace {

void PendingCounts(benchmark::State& state, bool floor)
{
    Terminal terminal(0);
    UseHistory(terminal);
    if (floor) {
        FloorDatabase db(terminal.DatabasePath());
        FloorStatement vendas(db.get(), "SELECT COUNT(*) FROM VENDA WHERE VEN_ONLINE = 'N'");
        FloorStatement caixas(db.get(), "SELECT COUNT(*) FROM CAIXA WHERE CAX_ONLINE = 'N'");
        FloorStatement controles(db.get(), "SELECT COUNT(*) FROM CAIXA_CONTROLE WHERE CAC_ONLINE = 'N' AND "
                                           "CAC_DTHR_FECHAMENTO IS NOT NULL");
        FloorStatement reimpressoes(db.get(), "SELECT COUNT(*) FROM INGRESSO_REIMPRESSAO WHERE IRE_ONLINE = 0");
        for (auto _ : state) {
            qint64 total = 0;
            for (FloorStatement* count : {&vendas, &caixas, &controles, &reimpressoes}) {
                count->step();
                total += sqlite3_column_int64(count->get(), 0);
                count->reset();
            }
            benchmark::DoNotOptimize(total);
        }
    } else {
        tavo::PendingUploads(); // the connection is opened once, at start
        for (auto _ : state)
            benchmark::DoNotOptimize(tavo::PendingUploads().vendas);
    }
}

// 20 sales and 20 credits, straight through the C API: the next key read for
// each row, every column bound, one transaction.
class FloorPurchase {
public:
    explicit FloorPurchase(const QString& path)
        : m_db(path),
          m_nextVenda(m_db.get(), "SELECT COALESCE(MAX(VEN_ID), 0) FROM VENDA"),
          m_venda(m_db.get(), "INSERT INTO VENDA (VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EAN, VEN_EVE_ID, VEN_VALOR, "
                              "VEN_TIPO, VEN_DTHR, VEN_ONLINE, VEN_IMPRESSA, VEN_RELATORIO, VEN_PROMOTER_CPF, "
                              "VEN_PROMOTER_NOME, VEN_PROMOTER_FONE, VEN_PROMOTER_EMAIL) VALUES (?, 11, 100, ?, 10, 50, "
                              "'Normal', ?, 'N', 'N', 1, NULL, NULL, NULL, NULL)"),
          m_nextCaixa(m_db.get(), "SELECT COALESCE(MAX(CAX_ID), 0) FROM CAIXA"),
          m_caixa(m_db.get(), "INSERT INTO CAIXA (CAX_ID, CAX_POV_ID, CAX_EVE_ID, CAX_DTHR, CAX_TIPO, CAX_VALOR, "
                              "CAX_HISTORICO, CAX_ONLINE, CAX_RELATORIO, CAX_CONTROLE_ID, CAX_CAC_ID) VALUES (?, 11, 10, "
                              "?, 1, 50, ?, 'N', 1, NULL, NULL)")
    {
    }

    void Write()
    {
        const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        m_db.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < 20; ++i) {
            m_nextVenda.step();
            const qint64 venda = sqlite3_column_int64(m_nextVenda.get(), 0) + 1;
            m_nextVenda.reset();
            const QByteArray ean = "11100010" + QByteArray::number(venda) + "1797000000";
            sqlite3_bind_int64(m_venda.get(), 1, venda);
            sqlite3_bind_text(m_venda.get(), 2, ean.constData(), static_cast<int>(ean.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_venda.get(), 3, now.constData(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
            m_venda.done();
            m_nextCaixa.step();
            const qint64 caixa = sqlite3_column_int64(m_nextCaixa.get(), 0) + 1;
            m_nextCaixa.reset();
            const QByteArray historico = "VENDA INGRESSO " + QByteArray::number(venda);
            sqlite3_bind_int64(m_caixa.get(), 1, caixa);
            sqlite3_bind_text(m_caixa.get(), 2, now.constData(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_caixa.get(), 3, historico.constData(), static_cast<int>(historico.size()), SQLITE_TRANSIENT);
            m_caixa.done();
        }
        m_db.exec("COMMIT");
    }

private:
    FloorDatabase m_db;
    FloorStatement m_nextVenda, m_venda, m_nextCaixa, m_caixa;
};

enum class Side { Floor, Project, ProjectNormal, Finalizar };

void Purchase(benchmark::State& state, bool history, Side side)
{
    Terminal terminal(0);
    if (history)
        UseHistory(terminal);
    if (side == Side::Floor) {
        FloorPurchase purchase(terminal.DatabasePath());
        for (auto _ : state)
            purchase.Write();
        return;
    }
    if (side == Side::Finalizar) {
        // The sale screen's controller with 20 tickets of one type chosen;
        // each iteration is one "Finalizar" (rows, credits, one transaction).
        tavo::PontoVendaBC().Refresh();
        tavo::TPDVVendaCTR ctr;
        const QString missing = tavo::test::ChoosePurchase(ctr, {{100, 20}}, 10);
        if (!missing.isEmpty()) {
            const std::string message = missing.toStdString();
            state.SkipWithError(message.c_str());
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(ctr.Finalizar());
        return;
    }
    if (side == Side::ProjectNormal)
        tavo::TPDVDatabase::Connection().exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The file is opened (and verified) before the clock runs: a purchase is
    // timed, not the start of the terminal.
    tavo::TPDVDatabase::Connection();
    for (auto _ : state)
        tavo::test::WritePurchase(11, 100, 10, 20);
}

const bool registered = [] {
    const std::string counts = "pending counts with 1 M sales and 1 M cash rows sent";
    benchmark::RegisterBenchmark(FloorName(counts).c_str(), [](benchmark::State& s) { PendingCounts(s, true); })
        ->Unit(benchmark::kMicrosecond)->Apply(Repeated);
    benchmark::RegisterBenchmark(ProjectName(counts).c_str(), [](benchmark::State& s) { PendingCounts(s, false); })
        ->Unit(benchmark::kMicrosecond)->Apply(Repeated);
    // A purchase's rows through the data modules, then finished by the sale
    // controller, each against the same rows written directly.
    const std::pair<Side, const char*> purchases[] = {
        {Side::Project, "20 sale rows + 20 cash credits in one transaction, "},
        {Side::Finalizar, "Finalizar of a purchase of 20 tickets (floor: its rows written directly), "},
    };
    for (const auto& [side, what] : purchases) {
        for (const bool history : {false, true}) {
            const std::string work = std::string(what) + (history ? "1 M rows stored" : "empty file");
            benchmark::RegisterBenchmark(FloorName(work).c_str(),
                                         [history](benchmark::State& s) { Purchase(s, history, Side::Floor); })
                ->Unit(benchmark::kMillisecond)->Apply(Repeated);
            benchmark::RegisterBenchmark(ProjectName(work).c_str(), [history, side = side](benchmark::State& s) {
                Purchase(s, history, side);
            })->Unit(benchmark::kMillisecond)->Apply(Repeated);
        }
    }
    // What synced commits cost: the same purchase with synchronous=NORMAL in
    // the floor column and the terminal's FULL in the project column.
    const std::string sync = "the same purchase, synchronous=NORMAL (floor column) against FULL";
    benchmark::RegisterBenchmark(FloorName(sync).c_str(),
                                 [](benchmark::State& s) { Purchase(s, false, Side::ProjectNormal); })
        ->Unit(benchmark::kMillisecond)->Apply(Repeated);
    benchmark::RegisterBenchmark(ProjectName(sync).c_str(),
                                 [](benchmark::State& s) { Purchase(s, false, Side::Project); })
        ->Unit(benchmark::kMillisecond)->Apply(Repeated);
    return true;
}();

} // namespace
} // namespace bench
