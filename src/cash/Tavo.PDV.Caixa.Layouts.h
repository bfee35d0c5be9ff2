#pragma once

// The printouts of the cash register: the movement receipt (RBComprovante,
// two copies on the receipt printer after every movement), the closing report
// on the receipt printer (RBFechamentoNaoFiscal) and the A4 closing report
// shown in the print preview (RBFechamentoJatoTinta); the closing data they
// print, grouped by description and sign, and the texts computed for them.

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.RecordSet.h"
#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace tavo {

// The copy labels of the movement receipt.
inline const QString CaixaPrimeiraVia = QStringLiteral("C A I X A  1ª VIA");
inline const QString CaixaSegundaVia = QStringLiteral("C A I X A  2ª VIA");

// The built-in layouts. `webAddress` is the line printed under the logo.
ReportLayout BuildCaixaRBComprovante(const QString& webAddress);
ReportLayout BuildCaixaRBFechamentoNaoFiscal(const QString& webAddress);
ReportLayout BuildCaixaRBFechamentoJatoTinta(const QString& webAddress);

// One group of the closing: the movements that share a description and a sign.
struct TPDVCaixaFechamentoGrupo {
    qint64 ID = 0;          // CAX_ID of the newest movement of the group
    QString TIPO;           // "+" credits, "-" debits
    QString HISTORICO;
    Currency VALOR;         // sum of the amounts (positive)
    int QTDE = 0;
};

// The closing data (CdsFechamento) and its totals, all exact.
struct TPDVCaixaFechamento {
    std::vector<TPDVCaixaFechamentoGrupo> grupos;  // in ascending ID
    Currency creditos;
    Currency debitos;
    Currency saldo() const { return creditos - debitos; }
    bool isEmpty() const { return grupos.empty(); }
};

// Groups movements (CAIXA rows, in CAX_ID order) by description and sign.
TPDVCaixaFechamento AgruparFechamento(const std::vector<TTavoRow>& lancamentos);

// The texts computed for a closing report.
struct TPDVCaixaFechamentoRotulos {
    QString abertura;     // opening moment
    QString fechamento;   // closing moment
    QString usuario;      // "Usuário: <name>", or empty
    qint64 povId = 0;
    QString povDescricao;
};

// A moment as the closing prints it: "dd/MM/yyyy HH:mm:ss", the time left
// out when it is exactly midnight (an event's start date prints as a date).
QString CaixaMomentoText(const QDateTime& moment);

// Sets the computed labels of both closing layouts (names missing from a
// layout are skipped): moments, user line, totals and point of sale.
void AplicarRotulosFechamento(ReportLayout& layout, const TPDVCaixaFechamento& fechamento,
                              const TPDVCaixaFechamentoRotulos& rotulos);

// Print tables. `evento` is the event row (EVE_NOME, EVE_LOCAL, ORG_NOME).
QStringList ComprovanteCaixaFields();
QStringList FechamentoCaixaFields();
ReportData BuildComprovanteCaixaData(qint64 eveId, int tipo, Currency valor, const QString& historico,
                                     const TTavoRow& evento);
ReportData BuildFechamentoCaixaData(const TPDVCaixaFechamento& fechamento, const TTavoRow& evento);

} // namespace tavo
