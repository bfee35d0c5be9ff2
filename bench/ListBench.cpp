// The reprint list of one day: 3 000 sales of that day found by the list's
// query and each one's moment read for its row, as the list shows them.
#include "BenchSupport.h"
#include "BenchTable.h"

#include "store/Tavo.PDV.Venda.BC.h"
#include "store/Tavo.PDV.Database.h"

namespace bench {
namespace {

constexpr int kSalesOfTheDay = 3000;

// The list's own statement, with the day's bounds written in.
const char* const kDayList =
    "SELECT EVE_ID, EVE_DESCRICAO, EVE_DT_INICIO, EVE_HR_INICIO, EVE_DT_FIM, EVE_HR_FIM, ORG_NOME, ORG_CABECALHO, "
    "EVE_LOGO_CABECALHO AS ORG_LOGO_CABECALHO, EVE_NOME, EVE_LOCAL, EVE_CEP, EVE_ENDERECO, EVE_BAIRRO, "
    "EVE_COMPLEMENTO, EVE_CIDADE, EVE_ENDNRO, EVE_UF, POV_ID, POV_DESCRICAO, ING_ID, ING_DESCRICAO, ING_TIPO, "
    "ING_PASSAPORTE, VEN_ID, VEN_EAN, VEN_TIPO, VEN_DTHR, VENDA.VEN_VALOR AS VEN_VALOR_ORIGINAL, "
    "CASE WHEN IVI_VALOR IS NULL THEN VENDA.VEN_VALOR WHEN IVI_VALOR >= 0 THEN IVI_VALOR ELSE VENDA.VEN_VALOR END "
    "AS VEN_VALOR, CASE WHEN TRIM(COALESCE(IVI_DESCRICAO, '')) = '' THEN ING_DESCRICAO ELSE IVI_DESCRICAO END "
    "AS ING_DESCRICAO_IMPRESSAO, IVI_NUMERO, IVI_DESCRICAO FROM VENDA "
    "INNER JOIN EVENTO ON VEN_EVE_ID = EVE_ID INNER JOIN INGRESSO ON VEN_ING_ID = ING_ID "
    "INNER JOIN PONTO_VENDA ON VEN_POV_ID = POV_ID INNER JOIN ORGANIZADOR ON EVE_ORG_ID = ORG_ID "
    "LEFT JOIN INGRESSO_VIA ON ING_ID = IVI_ING_ID "
    "WHERE VEN_DTHR BETWEEN '2026-12-20 00:00:00.000' AND '2026-12-20 23:59:59.999' "
    "ORDER BY VEN_DTHR DESC, VEN_ID ASC, IVI_NUMERO ASC";

void ReprintList(benchmark::State& state, bool floor)
{
    Terminal terminal(0);
    // Both branches read the same 3 000 sales, written once before timing begins.
    FillSales(terminal.DatabasePath(), kSalesOfTheDay, true, QStringLiteral("LISTA"));
    if (floor) {
        FloorDatabase db(terminal.DatabasePath());
        // The statement is prepared once, outside the loop, so each floor iteration times only the
        // reading of every row.
        FloorStatement list(db.get(), kDayList);
        for (auto _ : state)
            benchmark::DoNotOptimize(FloorReadAll(list));
    } else {
        const QDate day(2026, 12, 20);
        for (auto _ : state) {
            // Built inside the loop, so each iteration's timing includes setting up the BC.
            tavo::TPDVVendaBC vendaBC;
            // These bounds are 00:00:00.000 to 23:59:59.999 of 2026-12-20, the same day as the
            // BETWEEN literals in kDayList, so both sides list the same sales.
            const auto rows = vendaBC.GetPersistence().FindVendasByPeriodo(QDateTime(day, QTime(0, 0)),
                                                                            QDateTime(day, QTime(23, 59, 59, 999)));
            qint64 seconds = 0;
            // Summing every row's VEN_DTHR in epoch seconds forces each moment to be read;
            // DoNotOptimize then keeps the sum from being discarded.
            for (const tavo::TTavoRow& row : rows)
                seconds += row.AsDateTime(QStringLiteral("VEN_DTHR")).toSecsSinceEpoch();
            benchmark::DoNotOptimize(seconds);
        }
    }
    // Runs after either branch's loop, so it is never timed.
    tavo::TPDVDatabase::Reset();
}

// Runs during static initialisation, so both benchmarks are registered before main runs.
const bool registered = [] {
    const std::string work = "reprint list of one day, 3 000 sales, each row's moment read";
    // The floor variant is registered first, then the project's. Each runs 20 iterations, reported
    // in milliseconds, with Repeated applied to both.
    for (const bool floor : {true, false})
        benchmark::RegisterBenchmark((floor ? FloorName(work) : ProjectName(work)).c_str(),
                                     [floor](benchmark::State& s) { ReprintList(s, floor); })
            ->Iterations(20)->Unit(benchmark::kMillisecond)->Apply(Repeated);
    return true;
}();

} // namespace
} // namespace bench
