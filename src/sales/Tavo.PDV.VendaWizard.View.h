#pragma once

// The pieces the two sale screens (tickets and boxes) are built from. Both
// lead the cashier through the same five pages of one page control: the
// event, the event's cash register when it must be opened first, the choice
// (ticket types or a box), the payment, and the event's map. The pieces here
// hold what the two screens share; each screen adds its own choice page, the
// middle of its payment page and its finishing.

#include "framework/Tavo.Currency.h"

#include <QByteArray>
#include <QFont>
#include <QIcon>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

class TPDVMapaView;
class TPDVVendaCTR;
class TTavoGrid;
class TTavoKeypad;
class TTavoRow;

// --------------------------------------------------------------- screen size

// Width of the screen the terminal shows its windows on. A sale screen keeps
// its keypad on the payment page only on screens wider than 1024 pixels;
// narrower ones get the calculator button instead. Tests set the width
// (0 goes back to the real screen's).
int LarguraDaTela();
void SetLarguraDaTela(int pixels);
bool TecladoNaTela();

// `font` at `pixels` pixels, bold when asked: the faces of the sale screens.
QFont PixelFont(QFont font, int pixels, bool bold = false);

// A touch button of the sale screens' pages: named, bold 21 pixels, 50 high
// and `width` wide, never taking the focus.
QPushButton* NewSaleButton(QWidget* parent, const char* name, const QString& text, int width = 180);

// Whether the cash page must come before the choice: the point of sale
// requires an open cash register and the event under the controller's event
// cursor has none.
bool CaixaNecessario(TPDVVendaCTR& ctr);

// -------------------------------------------------------------- page control

// The page control of a sale screen (PcVenda). The four step pages are
// reached only through the footer buttons: showing a step enables its tab and
// disables the other three (a disabled tab's page takes no input). The map
// page (TabMapa, made here) is enabled and shown exactly when the event has a
// map, can be opened from any step and is left through the tab of the
// current step. The cash page's tab is shown only while the cash page is
// needed.
class TPDVVendaWizard : public QTabWidget {
    Q_OBJECT
public:
    enum Pagina { PaginaEvento = 0, PaginaCaixa = 1, PaginaEscolha = 2, PaginaPagamento = 3, PaginaMapa = 4 };

    explicit TPDVVendaWizard(QWidget* parent = nullptr);

    // The four step pages, with their captions, in this order (the map page
    // follows them).
    void SetPaginas(QWidget* evento, const QString& captionEvento, QWidget* caixa, const QString& captionCaixa,
                    QWidget* escolha, const QString& captionEscolha, QWidget* pagamento,
                    const QString& captionPagamento);

    void MostrarEtapa(Pagina etapa);
    Pagina Etapa() const { return m_etapa; }
    void SetCaixaVisivel(bool visivel);
    // The current event's map picture (EVE_MAPA); empty hides the map page.
    void SetMapa(const QByteArray& picture);
    bool TemMapa() const;

    // Below this width the tabs go without icons, in a smaller face.
    static constexpr int LarguraEstreita = 1000;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AjustarAbas(bool estreito);

    Pagina m_etapa = PaginaEvento;
    TPDVMapaView* m_mapa;
    std::vector<QIcon> m_icones;
    bool m_estreito = false;
};

// ---------------------------------------------------------------- event page

// "Selecione o Evento" (TabEvento): the controller's events in GrdEventos and
// the footer BtnCancelar / BtnProximoEvento. Moving the grid's cursor moves
// the controller to that event (its ticket types and boxes are read) and
// emits EventoMovido.
class TPDVEventoPage : public QWidget {
    Q_OBJECT
public:
    TPDVEventoPage(TPDVVendaCTR& ctr, QWidget* parent = nullptr);

    TTavoGrid* Grid() const { return m_grdEventos; }
    QPushButton* BtnCancelar() const { return m_btnCancelar; }
    QPushButton* BtnProximo() const { return m_btnProximo; }

    // The event under the cursor, nullptr when there is none.
    const TTavoRow* Evento() const;
    qint64 EventoId() const;
    QString EventoTexto(const QString& field) const;
    // "Próximo": true for an event "Aberto"; otherwise the warning "ATENÇÃO!
    // Você deve selecionar um evento ***Aberto***!" and false.
    bool ConfirmarEventoAberto() const;

    // Below this width the grid leaves out organizer and city.
    static constexpr int LarguraEstreita = 960;

signals:
    void EventoMovido();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void MostrarColunas(bool estreito);

    TPDVVendaCTR& m_ctr;
    bool m_estreito = false;
    TTavoGrid* m_grdEventos;
    QPushButton* m_btnCancelar;
    QPushButton* m_btnProximo;
};

// ----------------------------------------------------------------- cash page

// "Abertura do Caixa" (TabCaixa): the group cxGroupBox2 ("Caixa do Evento " +
// name) with the large button BtnAberturaCaixa ("Abertura de Caixa " + name)
// and the footer BtnAnteriorCaixa / BtnProximoCaixa. The button opens the
// event's cash register through the value dialog; after a successful opening
// "Próximo" is enabled and the button disabled, and CaixaAberto is emitted.
class TPDVCaixaPage : public QWidget {
    Q_OBJECT
public:
    // `notificar` runs after the opening (the main window's cash banner).
    explicit TPDVCaixaPage(std::function<void()> notificar, QWidget* parent = nullptr);

    // The event whose cash register the button opens, and the two captions.
    void SetEvento(qint64 eveId, const QString& nome);
    // Showing the page: the button enabled exactly when no cash register is
    // open for the event; "Próximo" disabled.
    void Preparar(bool caixaAberto);

    QPushButton* BtnAbertura() const { return m_btnAbertura; }
    QPushButton* BtnAnterior() const { return m_btnAnterior; }
    QPushButton* BtnProximo() const { return m_btnProximo; }

    void BtnAberturaCaixaClick();

signals:
    void CaixaAberto();

private:
    std::function<void()> m_notificar;
    qint64 m_eveId = 0;
    QGroupBox* m_grupo;
    QPushButton* m_btnAbertura;
    QPushButton* m_btnAnterior;
    QPushButton* m_btnProximo;
};

// ------------------------------------------------------------- payment block

// The amounts of a payment page: what was paid (EdtValorPago, typed on the
// keypad GbCalc or, on narrow screens, in the calculator dialog opened by
// BtnCalc), the change (EdtValorTroco) and the total (EdtValorTotal). The
// amounts are shown "R$ 1.234,56" / "-R$ 1.234,56". Each screen places the
// blocks in its own layout.
//
// The rules: a keypad digit sets the change to paid − total; "C" sets paid and
// change to 0; the calculator's amount, when above 0, becomes the paid amount
// (change = paid − total), otherwise both go to 0; a new total recomputes the
// change only when something was paid.
class TPDVPagamentoPanel : public QObject {
    Q_OBJECT
public:
    // The fields and the keypad are made as children of `page`; whether the
    // keypad or the calculator button is shown follows TecladoNaTela().
    explicit TPDVPagamentoPanel(QWidget* page);

    // "R$ Valor Pago" with EdtValorPago and BtnCalc beside it.
    QWidget* BlocoValorPago() const { return m_blocoPago; }
    // "R$ Valor de Troco" with EdtValorTroco.
    QWidget* BlocoValorTroco() const { return m_blocoTroco; }
    // "R$ Valor Total" with EdtValorTotal.
    QWidget* BlocoValorTotal() const { return m_blocoTotal; }
    // "Calcular R$ Valor Pago": the keypad 7 8 9 / 4 5 6 / 1 2 3 / 0 , C.
    QGroupBox* GbCalc() const { return m_gbCalc; }

    Currency Pago() const;
    Currency Troco() const { return m_troco; }
    Currency Total() const { return m_total; }

    // A new total (a line's quantity changed, a box chosen); the next digit
    // starts a whole number again.
    void SetTotal(Currency total);
    // Paid 0, change 0, the next digit starts a whole number.
    void Limpar();
    // Finishing: a negative change shows "ATENÇÃO! Verifique o valor do troco,
    // pois ele deve ser igual ou maior que 0 (zero)!" and answers false.
    bool ConfirmarTroco() const;

    void BtnCalcClick();

private:
    void OnTecla(QChar key);
    void Mostrar();

    QWidget* m_page;
    TTavoKeypad* m_keypad;
    QLineEdit* m_edtValorPago;
    QLineEdit* m_edtValorTroco;
    QLineEdit* m_edtValorTotal;
    QPushButton* m_btnCalc;
    QWidget* m_blocoPago;
    QWidget* m_blocoTroco;
    QWidget* m_blocoTotal;
    QGroupBox* m_gbCalc;
    Currency m_troco;
    Currency m_total;
};

} // namespace tavo
