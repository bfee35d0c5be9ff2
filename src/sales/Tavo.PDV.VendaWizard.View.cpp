/*
 * Builds the shared parts of the two sale screens: the screen-width helpers, the page control that
 * holds the step pages and the map page, the event page, the cash page and the payment amounts
 * panel. The page control gets the four step pages through SetPaginas and makes the map page
 * itself; MostrarEtapa enables only the current step's tab. Resize events switch the tab bar and
 * the event grid between a wide and a narrow form. The event page moves the controller's event
 * cursor with the grid and emits EventoMovido; the cash page opens the event's register through a
 * dialog and emits CaixaAberto. The payment panel stores total and change itself, reads the paid
 * amount from the keypad, and refreshes the three fields through Mostrar.
 */
#include "sales/Tavo.PDV.VendaWizard.View.h"

#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "framework/Tavo.MessageContext.h"
#include "sales/Tavo.PDV.Calc.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "ui/Tavo.Buttons.h"
#include "ui/Tavo.Grid.h"
#include "ui/Tavo.Keypad.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <atomic>

namespace tavo {

namespace {

// Width set by SetLarguraDaTela; 0 means none is set, and LarguraDaTela then reads the primary
// screen. It is atomic, so reads and writes from different threads do not race.
std::atomic<int> larguraDaTela{0};

// A read-only amount field, large and bold, that a finger cannot type into.
QLineEdit* AmountField(QWidget* parent, const char* name, int pixels)
{
    // Read-only and without focus, so the amount changes only through the keypad, the calculator
    // or the panel's own code.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(PixelFont(parent->font(), pixels, true));
    edit->setMinimumHeight(50);
    return edit;
}

// A caption above a row of widgets.
QWidget* Block(QWidget* parent, const QString& caption, std::initializer_list<QWidget*> row)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(caption, block);
    label->setFont(PixelFont(parent->font(), 18, true));
    layout->addWidget(label);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    for (QWidget* widget : row) {
        // Widgets are made with the page as parent and moved into the block here, so the block's
        // layout owns their place.
        widget->setParent(block);
        // A line edit gets stretch 1 and the calculator button 0, so the field takes the spare
        // width and the button keeps its 60 pixels.
        line->addWidget(widget, widget->inherits("QLineEdit") ? 1 : 0);
    }
    layout->addLayout(line);
    return block;
}

// The calculator button's face: a small calculator.
QIcon CalcIcon()
{
    // Drawn on a transparent 32x32 pixmap, the same size BtnCalc uses for its icon, so the face is
    // not scaled.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1.5));
    p.setBrush(QColor(0xEC, 0xEF, 0xF1));
    p.drawRoundedRect(QRectF(5, 2, 22, 28), 3, 3);
    p.setBrush(QColor(0xA5, 0xD6, 0xA7));
    p.drawRect(QRectF(8, 5, 16, 7));
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    // A 3x3 grid of keys with a 5.5 step: the columns start at x 8.5, 14 and 19.5, and the last
    // ends at 23, inside the display drawn from 8 to 24.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(8.5 + col * 5.5, 15 + row * 4.8, 3.5, 3));
    return QIcon(pixmap);
}

} // namespace

// --------------------------------------------------------------- screen size

QFont PixelFont(QFont font, int pixels, bool bold)
{
    // `font` is taken by value, so the caller's font is not changed.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

int LarguraDaTela()
{
    // A width that was set wins over the real screen: after SetLarguraDaTela(800), TecladoNaTela
    // is false even on a 1920-wide monitor.
    if (const int width = larguraDaTela.load(); width > 0)
        return width;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the answer is 0, and TecladoNaTela then gives false.
    return screen ? screen->geometry().width() : 0;
}

// Zero and negative values are stored as 0, which goes back to the real screen's width.
void SetLarguraDaTela(int pixels) { larguraDaTela.store(pixels > 0 ? pixels : 0); }

// Strictly greater: a screen exactly 1024 wide gets the calculator button, not the keypad.
bool TecladoNaTela() { return LarguraDaTela() > 1024; }

QPushButton* NewSaleButton(QWidget* parent, const char* name, const QString& text, int width)
{
    QPushButton* button = NewButton(parent, name, text, QSize(width, 50));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(PixelFont(parent->font(), 21, true));
    return button;
}

bool CaixaNecessario(TPDVVendaCTR& ctr)
{
    // The conditions are checked in order and stop at the first false one, so IsOpenCash is only
    // asked when an event is under the cursor; with no event the answer is false.
    return PontoVendaBC().IsCaixaObrigatorio() && ctr.Evento().HasCurrent() && !ctr.IsOpenCash();
}

// ------------------------------------------------------------------ map page

// The event's map, read-only, scaled into the page without changing its shape.
class TPDVMapaView : public QLabel {
public:
    explicit TPDVMapaView(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("TabMapa"));
        setAlignment(Qt::AlignCenter);
        // A 1x1 minimum and the Ignored policy keep the pixmap's size from pushing the page
        // control larger; the label takes whatever room the page has.
        setMinimumSize(1, 1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

    void SetMapa(const QByteArray& picture)
    {
        // Reset first, so an empty or unreadable picture leaves a null map (TemMapa false) instead
        // of the previous event's map.
        m_mapa = QPixmap();
        if (!picture.isEmpty())
            m_mapa.loadFromData(picture);
        Ajustar();
    }
    bool TemMapa() const { return !m_mapa.isNull(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Ajustar();
    }

private:
    void Ajustar()
    {
        if (m_mapa.isNull())
            clear();
        else
            setPixmap(m_mapa.scaled(size().boundedTo(m_mapa.size() * 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    QPixmap m_mapa;
};

// -------------------------------------------------------------- page control

TPDVVendaWizard::TPDVVendaWizard(QWidget* parent) : QTabWidget(parent), m_mapa(new TPDVMapaView(this))
{
    setObjectName(QStringLiteral("PcVenda"));
    // Tabs a finger can hit; the steps themselves are reached with the footers.
    // Captions that still do not fit are shortened rather than scrolled behind
    // arrows too small to tap.
    setElideMode(Qt::ElideRight);
    setUsesScrollButtons(false);
    tabBar()->setExpanding(false);
    tabBar()->setFocusPolicy(Qt::NoFocus);
    // m_estreito is already false, but the tab bar's style sheet is still empty, so this first
    // call applies the wide style.
    AjustarAbas(false);
}

void TPDVVendaWizard::AjustarAbas(bool estreito)
{
    // Returns early only when the mode has not changed and a style was already applied, so the
    // first call always runs.
    if (m_estreito == estreito && !tabBar()->styleSheet().isEmpty())
        return;
    m_estreito = estreito;
    // A narrow page control drops the icons and takes a smaller face, so
    // that every caption is read whole. The style is the tab bar's own, so
    // the pages keep their faces.
    tabBar()->setFont(PixelFont(font(), estreito ? 14 : 17));
    tabBar()->setStyleSheet(estreito ? QStringLiteral("QTabBar::tab { min-height: 50px; padding: 0 10px; }")
                                     : QStringLiteral("QTabBar::tab { min-height: 50px; padding: 0 12px; }"));
    setIconSize(estreito ? QSize(0, 0) : QSize(22, 22));
    // Bounded by both counts, because this runs from the constructor and from resizes before
    // SetPaginas has filled m_icones.
    for (int i = 0; i < count() && i < static_cast<int>(m_icones.size()); ++i)
        setTabIcon(i, estreito ? QIcon() : m_icones[static_cast<size_t>(i)]);
}

void TPDVVendaWizard::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    // Example: a page control 990 wide goes narrow (no icons, 14-pixel face); at 1000 it stays
    // wide.
    AjustarAbas(width() < LarguraEstreita);
}

void TPDVVendaWizard::SetPaginas(QWidget* evento, const QString& captionEvento, QWidget* caixa,
                                 const QString& captionCaixa, QWidget* escolha, const QString& captionEscolha,
                                 QWidget* pagamento, const QString& captionPagamento)
{
    QStyle* s = style();
    // Five icons, one for each tab in the order the tabs are added below. The tabs must be added
    // in the order of the Pagina values, since the code uses those values as tab indices.
    m_icones = {s->standardIcon(QStyle::SP_FileDialogDetailedView), s->standardIcon(QStyle::SP_DialogSaveButton),
                s->standardIcon(QStyle::SP_FileDialogContentsView), s->standardIcon(QStyle::SP_DialogApplyButton),
                s->standardIcon(QStyle::SP_DirOpenIcon)};
    addTab(evento, captionEvento);
    addTab(caixa, captionCaixa);
    addTab(escolha, captionEscolha);
    addTab(pagamento, captionPagamento);
    addTab(m_mapa, QStringLiteral("Mapa do Evento"));
    // Icons are set after all tabs exist; a narrow mode set by an earlier resize keeps them off.
    for (int i = 0; i < count(); ++i)
        setTabIcon(i, m_estreito ? QIcon() : m_icones[static_cast<size_t>(i)]);
    // The map tab starts hidden and disabled until a picture is given for the event.
    SetMapa({});
    MostrarEtapa(PaginaEvento);
}

void TPDVVendaWizard::MostrarEtapa(Pagina etapa)
{
    m_etapa = etapa;
    // The map tab is left out, so its state stays as SetMapa set it and the map can be opened from
    // any step.
    for (Pagina pagina : {PaginaEvento, PaginaCaixa, PaginaEscolha, PaginaPagamento})
        setTabEnabled(pagina, pagina == etapa);
    // Showing the cash step forces its tab visible, even if SetCaixaVisivel(false) hid it before.
    if (etapa == PaginaCaixa)
        setTabVisible(PaginaCaixa, true);
    setCurrentIndex(etapa);
}

// A request to hide is ignored while the cash page is the current step, so the current page does
// not disappear.
void TPDVVendaWizard::SetCaixaVisivel(bool visivel) { setTabVisible(PaginaCaixa, visivel || m_etapa == PaginaCaixa); }

void TPDVVendaWizard::SetMapa(const QByteArray& picture)
{
    m_mapa->SetMapa(picture);
    const bool tem = m_mapa->TemMapa();
    // Enabled and visible change together: a tab is never visible but dead, or hidden but enabled.
    setTabEnabled(PaginaMapa, tem);
    setTabVisible(PaginaMapa, tem);
}

bool TPDVVendaWizard::TemMapa() const { return m_mapa->TemMapa(); }

// ---------------------------------------------------------------- event page

TPDVEventoPage::TPDVEventoPage(TPDVVendaCTR& ctr, QWidget* parent) : QWidget(parent), m_ctr(ctr)
{
    setObjectName(QStringLiteral("TabEvento"));
    m_grdEventos = new TTavoGrid(this);
    m_grdEventos->setObjectName(QStringLiteral("GrdEventos"));
    m_grdEventos->setFont(PixelFont(font(), 18));
    m_grdEventos->SetAutoWidth(true);
    m_grdEventos->setWordWrap(true);  // a long event name takes a second line
    // Columns are built before the record set is bound; m_estreito is false, but the column count
    // is 0, so they are built.
    MostrarColunas(false);
    m_grdEventos->SetEmptyText(QStringLiteral("<Não existem dados para exibir>"));
    m_grdEventos->SetRecordSet(&m_ctr.Evento());

    m_btnCancelar = NewSaleButton(this, "BtnCancelar", QStringLiteral("Cancelar"));
    m_btnProximo = NewSaleButton(this, "BtnProximoEvento", QStringLiteral("Próximo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grdEventos, 1);
    layout->addLayout(NewFooter(m_btnCancelar, m_btnProximo));

    // The controller follows the grid's cursor: the event's ticket types and
    // boxes are read for the event under it.
    connect(m_grdEventos, &TTavoGrid::CurrentRowChanged, this, [this](int row) {
        // A row of -1 (no current row) leaves the controller on its event and emits nothing.
        if (row < 0)
            return;
        m_ctr.MoverEvento(row);
        emit EventoMovido();
    });
}

void TPDVEventoPage::MostrarColunas(bool estreito)
{
    // Where the grid is narrow (a small screen beside the main window's menu)
    // organizer and city give way, so that date, name and venue stay readable.
    if (m_estreito == estreito && m_grdEventos->GridModel()->columnCount() > 0)
        return;
    m_estreito = estreito;
    // Wide mode has seven columns, 1295 pixels at their given widths; narrow mode has five, 895
    // pixels.
    std::vector<TTavoGridColumn> colunas = {
        TTavoGridColumn::Situation(QStringLiteral("EVE_SITUACAO"), QStringLiteral("Situação"), 150),
        TTavoGridColumn::Date(QStringLiteral("EVE_DT_INICIO"), QStringLiteral("Data"), 125),
        TTavoGridColumn::Text(QStringLiteral("EVE_NOME"), QStringLiteral("Evento"), 280),
        TTavoGridColumn::Text(QStringLiteral("EVE_LOCAL"), QStringLiteral("Local"), 280)};
    if (!estreito) {
        colunas.push_back(TTavoGridColumn::Text(QStringLiteral("ORG_NOME"), QStringLiteral("Organizador"), 200));
        colunas.push_back(TTavoGridColumn::Text(QStringLiteral("EVE_CIDADE"), QStringLiteral("Cidade"), 200));
    }
    colunas.push_back(TTavoGridColumn::Text(QStringLiteral("EVE_UF"), QStringLiteral("UF"), 60).Aligned(Qt::AlignCenter));
    // Blocks the grid's signals while the columns are replaced, so the rebuild does not emit
    // CurrentRowChanged and move the controller's event.
    const QSignalBlocker blocker(m_grdEventos);
    m_grdEventos->SetColumns(std::move(colunas));
}

void TPDVEventoPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    MostrarColunas(width() < LarguraEstreita);
}

const TTavoRow* TPDVEventoPage::Evento() const
{
    TTavoRecordSet& evento = m_ctr.Evento();
    // Current is read only when HasCurrent is true.
    return evento.HasCurrent() ? &evento.Current() : nullptr;
}

qint64 TPDVEventoPage::EventoId() const
{
    const TTavoRow* evento = Evento();
    // 0 when no event is under the cursor.
    return evento ? evento->AsInt64(QStringLiteral("EVE_ID")) : 0;
}

QString TPDVEventoPage::EventoTexto(const QString& field) const
{
    const TTavoRow* evento = Evento();
    return evento ? evento->AsString(field) : QString();
}

bool TPDVEventoPage::ConfirmarEventoAberto() const
{
    // An exact match with "Aberto"; with no event the text is empty, and the warning is shown.
    if (EventoTexto(QStringLiteral("EVE_SITUACAO")) == QLatin1String("Aberto"))
        return true;
    TMessageContext::Show(QStringLiteral("ATENÇÃO! Você deve selecionar um evento ***Aberto***!"), TSeverity::Warning);
    return false;
}

// ----------------------------------------------------------------- cash page

TPDVCaixaPage::TPDVCaixaPage(std::function<void()> notificar, QWidget* parent)
    : QWidget(parent), m_notificar(std::move(notificar))
{
    setObjectName(QStringLiteral("TabCaixa"));
    // The trailing space in both captions is there because SetEvento appends the event's name to
    // the same text.
    m_grupo = new QGroupBox(QStringLiteral("Caixa do Evento "), this);
    m_grupo->setObjectName(QStringLiteral("cxGroupBox2"));
    m_grupo->setFont(PixelFont(font(), 21, true));
    // The event's name may be long: the title gives way (it is not what
    // the cashier taps) and the button's caption takes a second line.
    m_grupo->setMinimumWidth(300);
    m_btnAbertura = new TTavoWrapButton(QStringLiteral("Abertura de Caixa "), m_grupo);
    m_btnAbertura->setObjectName(QStringLiteral("BtnAberturaCaixa"));
    m_btnAbertura->setAutoDefault(false);
    m_btnAbertura->setFocusPolicy(Qt::NoFocus);
    m_btnAbertura->setFont(PixelFont(font(), 24, true));
    m_btnAbertura->setMinimumHeight(160);
    m_btnAbertura->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* grupoLayout = new QVBoxLayout(m_grupo);
    grupoLayout->setContentsMargins(24, 24, 24, 24);
    grupoLayout->addStretch(1);
    grupoLayout->addWidget(m_btnAbertura);
    grupoLayout->addStretch(1);

    m_btnAnterior = NewSaleButton(this, "BtnAnteriorCaixa", QStringLiteral("Anterior"));
    m_btnProximo = NewSaleButton(this, "BtnProximoCaixa", QStringLiteral("Próximo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grupo, 1);
    layout->addLayout(NewFooter(m_btnAnterior, m_btnProximo));

    connect(m_btnAbertura, &QPushButton::clicked, this, &TPDVCaixaPage::BtnAberturaCaixaClick);
}

void TPDVCaixaPage::SetEvento(qint64 eveId, const QString& nome)
{
    m_eveId = eveId;
    m_grupo->setTitle(QStringLiteral("Caixa do Evento ") + nome);
    m_btnAbertura->setText(QStringLiteral("Abertura de Caixa ") + nome);
}

void TPDVCaixaPage::Preparar(bool caixaAberto)
{
    // Only sets the buttons: a register already open disables the button, and "Próximo" waits for
    // an opening.
    m_btnAbertura->setEnabled(!caixaAberto);
    m_btnProximo->setEnabled(false);
}

void TPDVCaixaPage::BtnAberturaCaixaClick()
{
    // "Próximo" is disabled before the dialog, so a cancelled or failed opening leaves it
    // disabled.
    m_btnProximo->setEnabled(false);
    // The id is copied now, so the opening uses the event this click was made for.
    const qint64 eveId = m_eveId;
    const bool aberto = AbrirCaixa(window(), [this, eveId](Currency valor, const QString& usuario) {
        // A new TPDVCaixaCTR for each opening, with the notifier as both its opening and its
        // closing callback.
        TPDVCaixaCTR caixa;
        caixa.OnAbertura = m_notificar;
        caixa.OnFechamento = m_notificar;
        caixa.DefinirEvento(eveId);
        caixa.Abertura(valor, usuario);
    });
    // After a failure or a cancel the button stays enabled, so the cashier can try again.
    if (!aberto)
        return;
    m_btnProximo->setEnabled(true);
    m_btnAbertura->setEnabled(false);
    emit CaixaAberto();
}

// ------------------------------------------------------------- payment block

TPDVPagamentoPanel::TPDVPagamentoPanel(QWidget* page) : QObject(page), m_page(page)
{
    m_edtValorPago = AmountField(page, "EdtValorPago", 24);
    m_edtValorTroco = AmountField(page, "EdtValorTroco", 27);
    m_edtValorTotal = AmountField(page, "EdtValorTotal", 27);
    m_btnCalc = NewButton(page, "BtnCalc", QString(), QSize(60, 50));
    m_btnCalc->setIcon(CalcIcon());
    m_btnCalc->setIconSize(QSize(32, 32));
    m_btnCalc->setToolTip(QStringLiteral("Calcular R$ Valor Pago"));
    m_btnCalc->setFocusPolicy(Qt::NoFocus);

    m_blocoPago = Block(page, QStringLiteral("R$ Valor Pago"), {m_edtValorPago, m_btnCalc});
    m_blocoTroco = Block(page, QStringLiteral("R$ Valor de Troco"), {m_edtValorTroco});
    m_blocoTotal = Block(page, QStringLiteral("R$ Valor Total"), {m_edtValorTotal});

    m_gbCalc = new QGroupBox(QStringLiteral("Calcular R$ Valor Pago"), page);
    m_gbCalc->setObjectName(QStringLiteral("GbCalc"));
    m_gbCalc->setFont(PixelFont(page->font(), 16, true));
    m_keypad = new TTavoKeypad(m_gbCalc);
    m_keypad->setObjectName(QStringLiteral("Teclado"));
    m_keypad->SetButtonSize(QSize(65, 53));
    m_keypad->SetButtonFontPixels(27);
    auto* calcLayout = new QVBoxLayout(m_gbCalc);
    calcLayout->setContentsMargins(8, 4, 8, 8);
    calcLayout->addWidget(m_keypad);
    // A fixed size, so the keypad group keeps its buttons' size in any layout.
    m_gbCalc->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Wide screens keep the keypad on the page; narrow ones open the calculator.
    const bool teclado = TecladoNaTela();
    // Keypad and calculator button are never both shown: one of them is visible, decided once when
    // the panel is made.
    m_gbCalc->setVisible(teclado);
    m_btnCalc->setVisible(!teclado);

    connect(m_keypad, &TTavoKeypad::KeyPressed, this, &TPDVPagamentoPanel::OnTecla);
    connect(m_btnCalc, &QPushButton::clicked, this, &TPDVPagamentoPanel::BtnCalcClick);
    Mostrar();
}

// The paid amount is not stored here; it is always the keypad's current value.
Currency TPDVPagamentoPanel::Pago() const { return m_keypad->Value(); }

void TPDVPagamentoPanel::OnTecla(QChar key)
{
    // A comma returns at once, without recomputing the change or refreshing the fields.
    if (key == QLatin1Char(','))
        return;
    // Example: total 50,00 and 70,00 typed gives change 20,00; with 30,00 typed the change is
    // -10,00, which ConfirmarTroco then rejects.
    if (key == QLatin1Char('C') || key == QLatin1Char('c'))
        m_troco = Currency();
    else
        m_troco = Pago() - m_total;
    Mostrar();
}

void TPDVPagamentoPanel::SetTotal(Currency total)
{
    m_total = total;
    // The change is kept at 0 while nothing is paid; without this check, a total of 50,00 would
    // show a change of -50,00 before anything was typed.
    if (Pago() > Currency())
        m_troco = Pago() - m_total;
    m_keypad->ResetDecimal();
    Mostrar();
}

void TPDVPagamentoPanel::Limpar()
{
    m_keypad->Clear();
    m_keypad->ResetDecimal();
    m_troco = Currency();
    Mostrar();
}

bool TPDVPagamentoPanel::ConfirmarTroco() const
{
    // A change of exactly zero is accepted.
    if (m_troco >= Currency())
        return true;
    TMessageContext::Show(
        QStringLiteral("ATENÇÃO! Verifique o valor do troco, pois ele deve ser igual ou maior que 0 (zero)!"),
        TSeverity::Warning);
    return false;
}

void TPDVPagamentoPanel::BtnCalcClick()
{
    // The dialog's result is not read: only the returned amount decides, and 0 or less clears paid
    // and change through Limpar.
    TPDVCalcView calc(m_page->window());
    calc.exec();
    const Currency valor = calc.Valor();
    if (valor <= Currency()) {
        Limpar();
        return;
    }
    m_keypad->SetValue(valor);
    // Example: total 45,00 and 50,00 from the calculator give a change of 5,00.
    m_troco = valor - m_total;
    Mostrar();
}

void TPDVPagamentoPanel::Mostrar()
{
    m_edtValorPago->setText(Pago().toMoneyText());
    m_edtValorTroco->setText(m_troco.toMoneyText());
    m_edtValorTotal->setText(m_total.toMoneyText());
}

} // namespace tavo
