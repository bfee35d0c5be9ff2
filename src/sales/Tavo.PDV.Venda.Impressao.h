#pragma once

// The printing of sold tickets and box vouchers: each copy a print job of
// its own, marked printed once the printer has it, then the receipt. The
// sale controller prints through it, and so do the reprint screens, without
// the sale's record sets.

#include "framework/Tavo.RecordSet.h"
#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"

#include <QList>
#include <QString>
#include <memory>

namespace tavo {

class TPDVVendaBC;
class TPDVReimpressaoBC;

class TPDVImpressaoVendas {
public:
    TPDVImpressaoVendas();
    ~TPDVImpressaoVendas();
    TPDVImpressaoVendas(const TPDVImpressaoVendas&) = delete;
    TPDVImpressaoVendas& operator=(const TPDVImpressaoVendas&) = delete;

    // Prints the listed sales, or every sale never printed when the list is
    // empty: one print job per copy not yet printed, then the receipt when
    // configured. Each copy's print job is written down as it is created; a
    // copy is marked printed once the printer has it, and its sale once its
    // last copy came out. When a copy fails the copies before it stay
    // marked, the rest stay unprinted, and the failure is logged as
    // "TPDVVendaCTR.ImpressaoInterna: " and raised. Copies left waiting on a
    // job are settled first (AcertarImpressoes). While the printer prints a
    // copy, the next one is laid out.
    void Imprimir(const QList<qint64>& ids = {});
    // Prints the listed sales again: every copy. A copy that had come out is
    // logged as a reprint; one that never had is a first print (marked as
    // above, not logged).
    void ReImprimir(const QList<qint64>& ids);
    // After a copy was printed: the copy `numero` of sale `venId` is marked
    // printed, and its sale with its last copy. A failure is logged as
    // "TVendaCTR.ppDetailBand1AfterPrint: " and raised into the print run.
    void ppDetailBand1AfterPrint(qint64 venId, qint64 numero);
    // Settles the copies a crash or a print given up on left waiting on a
    // print job, from the printer's own job history: a finished job marks
    // its copy printed (and its sale with its last copy), a job still
    // waiting is cancelled and its copy stays to print. Returns the number
    // of copies whose job could not be settled (the print service did not
    // answer); they are settled at the next call.
    static int AcertarImpressoes();
    // Sales stored but not wholly printed (what Imprimir() would print).
    static int CountVendasNaoImpressas();

    // Prints the vouchers of the listed boxes that were sold (one per pass,
    // one for a box without passes), then the receipt when configured,
    // listing each box once. Nothing for an empty list. Failures are logged
    // as "TPDVVendaCTR.ImprimirCamarotes: " and raised; what was printed
    // before the failure stays printed.
    void ImprimirCamarotes(const QList<qint64>& ids);

    // The copy being printed (one row while it prints) and the receipt
    // lines; the same for a box voucher.
    const ReportData& Impressao() const { return m_impressao; }
    TTavoMemTable& Comprovante() { return m_comprovante; }
    const ReportData& ImpressaoCamarote() const { return m_impressaoCamarote; }
    TTavoMemTable& ComprovanteCamarote() { return m_comprovanteCamarote; }

private:
    void ImpressaoInterna(bool reimpressao, const QList<qint64>& ids);
    void AdicionarAoComprovante(const TTavoRow& printRow, const ReportData& impressao);
    void ImprimirComprovante(bool promoter, const QString& printer, const ReportMargins& margins);
    void AdicionarAoComprovanteCamarote(const TTavoRow& printRow);
    void ImprimirComprovanteCamarote(const QString& printer, const ReportMargins& margins);

    std::unique_ptr<TPDVVendaBC> m_vendaBC;
    std::unique_ptr<TPDVReimpressaoBC> m_reimpressaoBC;
    TTavoMemTable m_comprovante;
    TTavoMemTable m_comprovanteCamarote;
    ReportData m_impressao;
    ReportData m_impressaoCamarote;
};

} // namespace tavo
