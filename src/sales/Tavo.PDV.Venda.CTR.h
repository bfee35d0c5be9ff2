#pragma once

// The controller of a ticket sale: the events, ticket types, boxes and
// promoters the sale screen shows, the purchase being assembled, and the
// operations that store a purchase (one transaction), print its tickets copy
// by copy and send it afterwards. It shows no widget and no message: it
// raises failures and returns a finishing's outcome (TPDVFinalizacao) for the
// screen to word; printing goes through the installed report output, and the
// wait window through the foreground runner the program installs.

#include "framework/Tavo.Preloader.h"
#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Base.CTR.h"
#include "framework/Tavo.PDV.Finalizacao.h"
#include "framework/Tavo.RecordSet.h"
#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"
#include "sales/Tavo.PDV.Venda.Impressao.h"
#include "store/Tavo.PDV.Venda.BC.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace tavo {

class TPDVVendaCatalogoDAO;
class IPDVImpressaoTemplates;

// The price a ticket type is sold at: the first positive of its normal,
// half and other prices, with its kind ("Normal", "Meia", "Outro"), or a
// courtesy ("Cortesia") at 0 when none is positive. The sale charges it and
// every screen shows it.
struct TPDVPrecoVenda {
    QString tipo;
    Currency valor;
};
TPDVPrecoVenda PrecoDeVenda(Currency normal, Currency meia, Currency outro);
// The same from a ticket type's row (ING_VLR_NORMAL, ING_VLR_MEIA, ING_VLR_OUTRO).
TPDVPrecoVenda PrecoDeVenda(const TTavoRow& ingresso);


class TPDVVendaCTR : public TPDVBaseCTR {
public:
    // Runs a foreground step while the wait window shows `text`.
    using ForegroundRunner = PreloaderRunner;

    // Opens the sale and cash rows, the events of the stored point of sale
    // with the ticket types and boxes of the first one, the promoters and the
    // stored print templates (seeding the built-in ones when missing). A
    // failure is logged as "TVendaCTR.DataModuleCreate: " and raised.
    TPDVVendaCTR();
    // Closes the record sets and tables and frees the components.
    ~TPDVVendaCTR() override;

    // The wait window of the finishing sequence and of the synchronization
    // after a sale; the program installs RunWithPreloader. Without one the
    // steps run directly.
    static void SetForegroundRunner(ForegroundRunner runner);

    // --- record sets on the local database
    // Events the point of sale may sell ("Aberto" or "Cancelado"), by EVE_ID.
    TTavoRecordSet& Evento();
    // Ticket types of the current event on sale now (local time), of the
    // point of sale's kind (box office or not), by ING_ID.
    TTavoRecordSet& Ingresso();
    // Boxes of the current event ("Ativo" or "Vendido"), by CAM_NUMERO.
    TTavoRecordSet& Camarote();
    // Every promoter, by name.
    TTavoRecordSet& Promoter();
    // Reads the promoters again (after the sale screen registered a new one).
    void RefreshPromoter();
    // The stored print templates (IMP_NOME, IMP_TEMPLATE).
    TTavoRecordSet& ImpressaoConfig();

    // --- in-memory tables
    // The purchase header: VEN_EVE_ID and VEN_PRO_ID; at most one row.
    TTavoMemTable& Venda() { return FVenda; }
    // The header row, created (both ids 0) when there is none.
    TTavoRow& VendaHeader();
    // The ticket types offered for the event, with ING_SELECIONADO (1 = chosen).
    TTavoMemTable& IngressoVendido() { return FIngressoVendido; }
    // The purchase lines: VEI_ING_ID, VEI_DESCRICAO, VEI_QTDE, VEI_TIPO and
    // the prices VEI_VLR_NORMAL, VEI_VLR_MEIA, VEI_VLR_OUTRO, VEI_VLR_VENDA.
    TTavoMemTable& VendaItem() { return FVendaItem; }
    // The copy being printed (one row while it prints) and the receipt lines.
    const ReportData& Impressao() const { return FImpressora->Impressao(); }
    TTavoMemTable& Comprovante() { return FImpressora->Comprovante(); }
    // The box printing tables (box sale).
    const ReportData& ImpressaoCamarote() const { return FImpressora->ImpressaoCamarote(); }
    TTavoMemTable& ComprovanteCamarote() { return FImpressora->ComprovanteCamarote(); }

    // --- the purchase
    // Moves the event cursor to the row at `position` (or to the event of
    // that id) and opens that event's ticket types and boxes.
    void MoverEvento(int position);
    bool LocateEvento(qint64 eveId);
    // Empties IngressoVendido and fills it again from Ingresso; every choice is lost.
    void RefreshIngressosVendidos();
    // Reads events (keeping the current one when it is still offered),
    // ticket types and boxes again, then RefreshIngressosVendidos.
    void RefreshEventosAndIngressosAndCamarotes();
    // Chooses or unchooses the current offered ticket type.
    void SelecionarIngresso();
    // Unchooses every ticket type, empties the lines, zeroes the total.
    void RemoverSelecaoDeIngressos();
    // One line per chosen ticket type at the first positive price of normal,
    // half and other ("Normal", "Meia", "Outro"), else a courtesy at 0.
    void CarregarItensDaVenda();
    // Current line's quantity plus one / minus one (never below 1).
    void AdicionarQtde();
    void RemoverQtde();
    // Sum of the unit prices of the lines as loaded, each counted once.
    Currency GetValorTotalItensDaVenda() const { return FValorTotalItensDaVenda; }
    // Tickets of the purchase: the sum of the quantities.
    int GetQtdeTotalVendaItem() const;
    // Whether the cash register of the current event is open.
    bool IsOpenCash();

    // Stores the purchase in one transaction: one sale row and one cash
    // credit per ticket, in line order; returns the new sale ids (empty when
    // there is no header or no line). Any failure stores nothing, is logged
    // as "TVendaCTR.Finalizar: " and raised as EPDVVendaCTRException.
    QList<qint64> Finalizar();
    // Prints the listed sales, or every sale never printed when the list is
    // empty: one print job per copy not yet printed, then the receipt when
    // configured. Each copy's print job is written down as it is created; a
    // copy is marked printed once the printer has it, and its sale once its
    // last copy came out. When a copy fails the copies before it stay
    // marked, the rest stay unprinted, and the failure is logged as
    // "TPDVVendaCTR.ImpressaoInterna: " and raised. Copies left waiting on a
    // job are settled first (AcertarImpressoes).
    void Imprimir(const QList<qint64>& ids = {});
    // Prints the listed sales again: every copy. A copy that had come out is
    // logged as a reprint; one that never had is a first print (marked as
    // above, not logged).
    void ReImprimir(const QList<qint64>& ids);
    // Settles the copies a crash or a print given up on left waiting on a
    // print job, from the printer's own job history: a finished job marks
    // its copy printed (and its sale with its last copy), a job still
    // waiting is cancelled and its copy stays to print. Returns the number
    // of copies whose job could not be settled (the print service did not
    // answer); they are settled at the next call.
    static int AcertarImpressoes();
    // Sales stored but not wholly printed (what Imprimir() would print).
    static int CountVendasNaoImpressas();

    // Template maintenance of the configuration dialog: the designer the
    // program registered (the built-in layouts seeded first), or the stored
    // layout deleted so that the next controller stores the built-in one.
    void ConfigurarImpressaoIngresso();
    void RestaurarImpressaoIngresso();
    void ConfigurarImpressaoCamarote();
    void RestaurarImpressaoCamarote();

    // --- the sale screen's finishing sequence
    // In the wait window: finish, then release the turnstile (one turn per
    // ticket) when it is on, else print the purchase; then, when all of it
    // went through, Synchronize. Never raises and shows nothing: the result
    // says what was stored (the new sale ids), whether every ticket was
    // handed out, what failed and why. After a failure nothing is sent: the
    // screen words the failure first and then calls Synchronize itself.
    TPDVFinalizacao FinalizarImprimirSincronizar();
    // Sends what the sale left pending: on a box office with automatic
    // delivery, the sales and reprints to the venue database; elsewhere,
    // with internet and the service up, everything. Never raises: a failure
    // comes back as its message (empty when nothing failed); the screen logs
    // it ("TPDVVendaView.Synchronize: ") and words it (FalhaSincronizacaoTexto).
    static QString Synchronize();
    // The sales the last FinalizarImprimirSincronizar stored (empty when its
    // finish stored nothing), also when printing them failed afterwards: the
    // screen then knows the purchase must not be repeated.
    const QList<qint64>& UltimasVendas() const { return FUltimasVendas; }
    // Whether every sale of the last purchase is marked printed (its tickets
    // all went to the printer); false when it stored nothing.
    bool UltimasVendasImpressas();

protected:
    // What the box sale (TPDVCamaroteCTR) shares with the ticket sale.
    TPDVVendaBC& VendaBC() { return *FVendaBC; }
    TPDVCaixaBC& CaixaBC() { return *FCaixaBC; }
    TPDVImpressaoVendas& Impressora() { return *FImpressora; }
    // A step of the finishing sequence inside the installed wait window.
    static void RunForeground(const std::function<void()>& step, const QString& text);
    // Runs a synchronization after a finished operation: the message of its
    // failure, never raised; empty when nothing failed.
    static QString FalhaDe(const std::function<void()>& sync);
    // An exception of the controller's class with the caught message.
    [[noreturn]] static void RaiseAsController(const std::exception& e);

private:
    void ConfigurarImpressao(void (IPDVImpressaoTemplates::*configurar)());
    void RestaurarImpressao(const QString& nome);
    void AbrirDetalhesDoEvento();
    qint64 EventoAtual() const;

    TTavoMemTable FVenda;
    TTavoMemTable FIngressoVendido;
    TTavoMemTable FVendaItem;
    // Tickets and box vouchers go to the printer through it.
    std::unique_ptr<TPDVImpressaoVendas> FImpressora;

    std::unique_ptr<TPDVVendaBC> FVendaBC;
    std::unique_ptr<TPDVCaixaBC> FCaixaBC;
    std::unique_ptr<TPDVVendaCatalogoDAO> FData;
    Currency FValorTotalItensDaVenda;
    QList<qint64> FUltimasVendas;
};

} // namespace tavo
