#pragma once

#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Base.CTR.h"
#include "framework/Tavo.Currency.h"
#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"
#include "reports/Tavo.PDV.Relatorio.DAO.h"
#include "store/Tavo.PDV.Venda.BC.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tavo {

// The event, point of sale and organizer every report line names.
struct TRelEventoPontoVenda {
    qint64 EVE_ID = 0;
    QString EVE_NOME;
    QString EVE_LOCAL;
    qint64 POV_ID = 0;
    QString POV_DESCRICAO;
    QString ORG_NOME;
};

// One line of the sales report: the tickets of one type sold at one price
// kind and one unit value (and, on a promoter point, by one promoter).
struct TRelVendasRow : TRelEventoPontoVenda {
    qint64 ING_ID = 0;
    QString ING_DESCRICAO;
    QString ING_TIPO;
    QString VEN_TIPO;
    int VEN_QDTE = 0;
    Currency VEN_VALOR;
    Currency VEN_TOTAL;
    QString VEN_PROMOTER_CPF;
    QString VEN_PROMOTER_NOME;
    QString VEN_PROMOTER_FONE;
    QString VEN_PROMOTER_EMAIL;
};

// One line of the cash report: a movement, or the sale credits of one sale
// item in one cash control added up (AGRUPADO).
struct TRelCaixaRow : TRelEventoPontoVenda {
    qint64 CAC_ID = 0;  // 0: the movement belongs to no cash control
    QString CAC_USUARIO;
    QDateTime CAC_DTHR_ABERTURA;    // invalid: empty
    QDateTime CAC_DTHR_FECHAMENTO;  // invalid: empty (control still open)
    QDateTime CAX_DTHR;
    int CAX_TIPO = 1;
    Currency CAX_VALOR;
    QString CAX_HISTORICO;
    Currency CREDITO;
    Currency DEBITO;
    Currency SALDO;
    qint64 QTDE = 1;
    bool AGRUPADO = false;
};

// One sold box.
struct TRelCamarotesRow : TRelEventoPontoVenda {
    qint64 CAM_ID = 0;
    QVariant CAM_NUMERO;
    QString CAM_DESCRICAO;
    Currency CAM_VALOR;
    QDateTime CAM_VENDA_DATAHORA;
    QString CAM_VENDA_NOME;
    QString CAM_VENDA_CPF;
    QString CAM_VENDA_EMAIL;
    QString CAM_VENDA_TELEFONE;
};

struct TPDVRelatorioTextos;

// Controller of the reports screen: the events that may be reported on, the
// three reports (built in memory, grouped and totalled here, shown in the
// print preview as an A4 page or a receipt-printer layout), the suggested
// period and the maintenance of the report flags. Lives as long as its screen.
class TPDVRelatorioCTR : public TPDVBaseCTR {
public:
    // Opens the event list.
    TPDVRelatorioCTR();
    ~TPDVRelatorioCTR() override;

    // Events listed for reports (newest first); the screen's grid moves its
    // current row. Closed while the reports cover every event.
    TTavoRecordSet& Evento();
    void AbrirEventos();
    void FecharEventos();
    // The event leaves the reports; the list is read again without it.
    void RemoverEventoDosRelatorios(qint64 pEventoId);

    // Each fetches its rows, builds its table and shows its report in the
    // preview. Event id 0: every event. Either moment invalid: no period.
    // Nothing to report raises the report's "Nenhum..." text; any later
    // failure empties the table, is logged with the report's prefix and is
    // raised as EPDVRelatorioCTRException with its message.
    void PrintVendasImpressasByEvento(const QDateTime& pDtHrFinal, const QDateTime& pDtHrInicial, qint64 pEventoId);
    void PrintCaixasImpressasByEvento(const QDateTime& pDtHrFinal, const QDateTime& pDtHrInicial, qint64 pEventoId);
    void PrintCamarotesVendidosByEvento(const QDateTime& pDtHrFinal, const QDateTime& pDtHrInicial, qint64 pEventoId);

    // Suggested period: today from 00:00:01 to 23:59:59, or, for the current
    // event of an open, non-empty list, the opening (and, once closed, the
    // closing) of its last cash control at this point of sale.
    QDateTime GetCashDataHoraInicial();
    QDateTime GetCashDataHoraFinal();

    // Report flags. "Remover Caixas Fechados" and "Restaurar Caixa Atual":
    // only what was recorded since the newest open cash control was opened
    // (since now, when none is open) stays in the reports.
    void RemoverCaixasFechados();
    void RestaurarCaixaAtual();
    // Only what was recorded while the newest closed cash control was open
    // stays in the reports.
    void RestaurarUltimoCaixaFechado();

    // The tables of the last report (emptied before every report).
    const std::vector<TRelVendasRow>& RelVendas() const { return m_relVendas; }
    const std::vector<TRelCaixaRow>& RelCaixa() const { return m_relCaixa; }
    const std::vector<TRelCamarotesRow>& RelCamarotes() const { return m_relCamarotes; }

    // The tables as the layouts read them.
    ReportData RelVendasData() const;
    ReportData RelCaixaData() const;
    ReportData RelCamarotesData() const;

private:
    void Mostrar(const TPDVRelatorioTextos& relatorio, bool semLinhas, const std::function<void()>& esvaziar,
                 const std::function<ReportData()>& preencher, const std::function<ReportLayout(bool termica)>& layout,
                 const QDateTime& inicio, const QDateTime& fim);

    // Returns whether a sale with promoter CPF and name was seen.
    bool PreencherRelVendas(const std::vector<TTavoRow>& vendas);
    void PreencherRelCaixa(const std::vector<TTavoRow>& lancamentos);
    void PreencherRelCamarotes(const std::vector<TTavoRow>& camarotes);
    // The newest cash control of the current listed event at this point of sale.
    std::optional<TTavoRow> UltimoControleDoEvento();

    std::unique_ptr<TPDVVendaBC> m_vendaBC;
    std::unique_ptr<TPDVCaixaBC> m_caixaBC;
    std::unique_ptr<TPDVRelatorioDAO> m_relatorioDAO;
    std::vector<TRelVendasRow> m_relVendas;
    std::vector<TRelCaixaRow> m_relCaixa;
    std::vector<TRelCamarotesRow> m_relCamarotes;
};

} // namespace tavo
