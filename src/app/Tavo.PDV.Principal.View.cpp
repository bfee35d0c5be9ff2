/*
 * Builds the terminal's main window: a navigation bar of actions, the cash-status strip, the MDI
 * area for working screens, the status panels and a line of pending uploads. On the first show,
 * FirstShow runs the start sequence: settings, version offer, database writability and opening,
 * binding, first synchronization, background cycle and pending-panel timer. Any stage that
 * requests termination stops the stages after it. Each navigation action runs its guards before
 * opening a screen: printer or turnstile, active point of sale, internet, server and open sale
 * screens. One timer refreshes the clock every second; once started, another refreshes the pending
 * counts every five seconds.
 */
#include "app/Tavo.PDV.Principal.View.h"

#include "app/Tavo.Application.View.h"
#include "framework/Tavo.Preloader.h"
#include "sync/Tavo.PDV.SyncPolicy.h"
#include "app/Tavo.UpdateVersion.View.h"
#include "boxes/Tavo.PDV.Camarote.View.h"
#include "store/Tavo.PDV.Caixa.BC.h"
#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "cash/Tavo.PDV.Caixa.Fechamento.View.h"
#include "cash/Tavo.PDV.Caixa.View.h"
#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.PDV.Configuracao.View.h"
#include "config/Tavo.Server.Config.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"
#include "framework/Tavo.ProgramFolder.h"
#include "framework/Tavo.Storage.h"
#include "framework/Tavo.Termination.h"
#include "reports/Tavo.PDV.Relatorio.View.h"
#include "reprint/Tavo.PDV.Reimpressao.Camarote.View.h"
#include "reprint/Tavo.PDV.Reimpressao.Tipo.View.h"
#include "reprint/Tavo.PDV.Reimpressao.View.h"
#include "sales/Tavo.PDV.Promoter.View.h"
#include "ui/Tavo.PDV.Senha.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "sales/Tavo.PDV.Venda.View.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "app/Tavo.PDV.Liberacao.View.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "ui/Tavo.Platform.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
// Called with a method name and prepended to each log line this window writes.
const TLogPrefix kLogPrincipal("TPDVPrincipalView");
} // namespace
namespace {

// One navigation entry: the QAction object name, its menu text (read as UTF-8) and its shortcut.
// The same table drives both BuildActions and BuildNavigation.
struct ActionSpec {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// The actions in the order of the navigation menu, top to bottom.
const ActionSpec Actions[] = {
    {"ActVendaIngressos", "Ingressos", "Alt+V"},
    {"ActVendaCamarotes", "Camarotes", "Alt+M"},
    {"ActPromoters", "Promoters", "Alt+P"},
    {"ActSincronizarDados", "Sincronizar", "Alt+S"},
    {"ActReImpressao", "Reimpressão", "Alt+I"},
    {"ActCaixa", "Caixa", "Alt+C"},
    {"ActRelatorio", "Relatórios", "Alt+R"},
    {"ActWebSite", "WebSite", "Alt+W"},
    {"ActFaleConosco", "Contato", "Alt+F"},
    {"ActAcessoRemoto", "Acesso Remoto", "Alt+A"},
    // Alt+W belongs to the web site; the configuration gets a key of its own.
    {"ActConfiguracao", "Configurações", "Alt+G"},
};

// ApplyPontoVenda finds NbiPromoters and NbiConfiguracoes by the names built here. Changing this
// mapping breaks those lookups.
QString itemName(const char* actionName)
{
    // ActVendaIngressos -> NbiVendaIngressos; ActConfiguracao -> NbiConfiguracoes.
    const QString suffix = QString::fromLatin1(actionName).mid(3);
    if (suffix == QLatin1String("Configuracao"))
        return QStringLiteral("NbiConfiguracoes");
    return QStringLiteral("Nbi") + suffix;
}

} // namespace

// Build order matters. BuildCashStrip and BuildStatusBar create m_pnlCaixa and m_statusPanels[3],
// which the right column adds a few lines below.
TPDVPrincipalView::TPDVPrincipalView(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TPDVPrincipalView"));
    setWindowTitle(QStringLiteral("Tavo | Ponto de Venda"));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    // The logo lives inside the MDI viewport, under the subwindows. It ignores the mouse so clicks
    // reach the area, and PlaceLogo stretches it over the viewport on each resize.
    m_imgLogo = new QLabel(m_mdiArea->viewport());
    m_imgLogo->setObjectName(QStringLiteral("ImgLogo"));
    m_imgLogo->setAlignment(Qt::AlignCenter);
    m_imgLogo->setEnabled(false);
    m_imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imgLogo->lower();

    BuildActions();
    BuildCashStrip();
    BuildStatusBar();

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_pnlCaixa);
    right->addWidget(m_mdiArea, 1);
    right->addWidget(m_statusPanels[3]);
    setCentralWidget(central);
    // Must follow setCentralWidget: the bar is parented to centralWidget(), and the next line
    // finds it by the object name NavBar.
    BuildNavigation();
    columns->addWidget(findChild<QFrame*>(QStringLiteral("NavBar")));
    columns->addLayout(right, 1);

    m_tmrDataHora = new QTimer(this);
    m_tmrDataHora->setObjectName(QStringLiteral("TmrDataHora"));
    m_tmrDataHora->setInterval(1000);
    connect(m_tmrDataHora, &QTimer::timeout, this, &TPDVPrincipalView::UpdateClock);
    m_tmrDataHora->start();
    // Called once now, so the panel never shows its placeholder text during the first second.
    UpdateClock();

    // Sales, cash operations and reprints happen in other screens and the
    // background cycle uploads on its own: the pending panel looks again often.
    m_tmrPendencias = new QTimer(this);
    m_tmrPendencias->setObjectName(QStringLiteral("TmrPendencias"));
    m_tmrPendencias->setInterval(5000);
    // Not started here. FirstShow starts it after the database has been opened and the panel
    // refreshed once.
    connect(m_tmrPendencias, &QTimer::timeout, this, &TPDVPrincipalView::NotificarPendencias);
}

TPDVPrincipalView::~TPDVPrincipalView() = default;

// Each action is created in table order as a direct child of the window. Application-wide
// shortcuts make its key work from any window of the program. Handlers are then connected by name
// through Action(), so every name in the handler table must match an entry of Actions.
void TPDVPrincipalView::BuildActions()
{
    for (const auto& spec : Actions) {
        auto* action = new QAction(QString::fromUtf8(spec.caption), this);
        action->setObjectName(QString::fromLatin1(spec.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
    }
    const std::pair<const char*, void (TPDVPrincipalView::*)()> handlers[] = {
        {"ActVendaIngressos", &TPDVPrincipalView::ActVendaIngressosExecute},
        {"ActVendaCamarotes", &TPDVPrincipalView::ActVendaCamarotesExecute},
        {"ActPromoters", &TPDVPrincipalView::ActPromotersExecute},
        {"ActSincronizarDados", &TPDVPrincipalView::ActSincronizarDadosExecute},
        {"ActReImpressao", &TPDVPrincipalView::ActReImpressaoExecute},
        {"ActCaixa", &TPDVPrincipalView::ActCaixaExecute},
        {"ActRelatorio", &TPDVPrincipalView::ActRelatorioExecute},
        {"ActWebSite", &TPDVPrincipalView::ActWebSiteExecute},
        {"ActFaleConosco", &TPDVPrincipalView::ActFaleConoscoExecute},
        {"ActAcessoRemoto", &TPDVPrincipalView::ActAcessoRemotoExecute},
        {"ActConfiguracao", &TPDVPrincipalView::ActConfiguracaoExecute},
    };
    for (const auto& [name, handler] : handlers)
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
}

// Looks only at direct children, which is where BuildActions puts the actions; findChild gives
// null for a name not found.
QAction* TPDVPrincipalView::Action(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// One tool button per action, in table order. Each button takes its action through
// setDefaultAction, so clicking it triggers the action and the button shows the action's text.
// ApplyPontoVenda hides buttons by their own names as well as the actions.
void TPDVPrincipalView::BuildNavigation()
{
    auto* bar = new QFrame(centralWidget());
    bar->setObjectName(QStringLiteral("NavBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setStyleSheet(QStringLiteral("#NavBar { background: white; }"));
    bar->setMinimumWidth(230);
    auto* layout = new QVBoxLayout(bar);
    auto* group = new QLabel(QStringLiteral("Menu Principal"), bar);
    group->setObjectName(QStringLiteral("NbgMenuPrincipal"));
    QFont groupFont(QStringLiteral("Tahoma"));
    groupFont.setPixelSize(14);
    groupFont.setBold(true);
    group->setFont(groupFont);
    layout->addWidget(group);

    QFont itemFont(QStringLiteral("Tahoma"));
    itemFont.setPixelSize(24);
    for (const auto& spec : Actions) {
        auto* item = new QToolButton(bar);
        item->setObjectName(itemName(spec.name));
        item->setDefaultAction(Action(QString::fromLatin1(spec.name)));
        item->setFont(itemFont);
        item->setAutoRaise(true);
        item->setToolButtonStyle(Qt::ToolButtonTextOnly);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setStyleSheet(QStringLiteral("QToolButton { background: white; text-align: left; }"));
        layout->addWidget(item);
    }
    // The trailing stretch keeps the buttons packed at the top of the bar.
    layout->addStretch(1);
}

// Panels 0, 1 and 2 are the clock, the version and free text; only panel 2 stretches. Their texts
// are placeholders, replaced by UpdateClock and ApplyPontoVenda. The minimum widths keep the first
// two from being cut.
void TPDVPrincipalView::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    const struct {
        const char* name;
        const char* text;
        int minimumWidth;
    } panels[] = {
        {"StatusPanelDataHora", "Data e Hora Atual: DD/MM/YYYY 00:00:00", 210},
        {"StatusPanelVersao", "Versão: 0.0.0.0", 125},
        {"StatusPanelTexto", "", 300},
    };
    // 3 must match the size of the panels table; slot 3 is filled below with a label that lives
    // outside the status bar.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(panels[i].text), bar);
        label->setObjectName(QString::fromLatin1(panels[i].name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(panels[i].minimumWidth);
        bar->addWidget(label, i == 2 ? 1 : 0);
        m_statusPanels[i] = label;
    }
    // What is still waiting to be sent gets a line of its own above the
    // status bar, under the working screens: beside the three panels it would
    // cut them (and itself) on a 1024-pixel screen.
    auto* pendencias = new QLabel(this);
    pendencias->setObjectName(QStringLiteral("StatusPanelPendencias"));
    pendencias->setAlignment(Qt::AlignCenter);
    pendencias->setFrameShape(QFrame::StyledPanel);
    pendencias->setContentsMargins(4, 2, 4, 2);
    // Parented to the window, but placed by the constructor in the right column, below the MDI
    // area.
    m_statusPanels[3] = pendencias;
}

// Built hidden. ApplyPontoVenda shows it only when the cash register is mandatory, and
// NotificarAlteracaoCaixa sets its text, color and button state.
void TPDVPrincipalView::BuildCashStrip()
{
    m_pnlCaixa = new QFrame(this);
    m_pnlCaixa->setObjectName(QStringLiteral("PnlCaixa"));
    m_pnlCaixa->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(m_pnlCaixa);
    m_lblCaixaMsg = new QLabel(QStringLiteral("SITUAÇÃO DO CAIXA: INDEFINIDO"), m_pnlCaixa);
    m_lblCaixaMsg->setObjectName(QStringLiteral("LblCaixaMsg"));
    m_lblCaixaMsg->setAlignment(Qt::AlignCenter);
    m_lblCaixaMsg->setAutoFillBackground(true);
    QFont font = m_lblCaixaMsg->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_lblCaixaMsg->setFont(font);
    m_btnFecharCaixa = new QPushButton(QStringLiteral("Fechar Caixa"), m_pnlCaixa);
    m_btnFecharCaixa->setObjectName(QStringLiteral("BtnFecharCaixa"));
    // NoFocus keeps a click here from taking keyboard focus away from the working screens.
    m_btnFecharCaixa->setFocusPolicy(Qt::NoFocus);
    m_btnFecharCaixa->setMinimumSize(180, 50);
    connect(m_btnFecharCaixa, &QPushButton::clicked, this, &TPDVPrincipalView::BtnFecharCaixaClick);
    layout->addWidget(m_lblCaixaMsg, 1);
    layout->addWidget(m_btnFecharCaixa);
    m_pnlCaixa->hide();
}

// The date uses the default locale's short format. The time is always 24-hour with seconds; for
// example, 2:05:09 in the afternoon reads 14:05:09.
QString TPDVPrincipalView::DataHoraText(const QDateTime& moment)
{
    const QLocale locale;
    return QStringLiteral("Data e Hora Atual: ") + locale.toString(moment.date(), QLocale::ShortFormat) +
           QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TPDVPrincipalView::VersionText()
{
    return QStringLiteral("Versão: ") + ApplicationVersion().ToText();
}

void TPDVPrincipalView::UpdateClock() { m_statusPanels[0]->setText(DataHoraText(Clock::now())); }

// Works over a list copied before any window closes, newest first, so closing does not disturb the
// loop.
void TPDVPrincipalView::FecharFormulariosMDI()
{
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
}

// Does nothing when cash is not mandatory, leaving the strip as ApplyPontoVenda hid it. With open
// cash, the label turns orange (244, 151, 43) and "Fechar Caixa" is enabled. Otherwise the label
// takes the palette's button color and the button is disabled. The label fills its own background,
// so the Window color shows.
void TPDVPrincipalView::NotificarAlteracaoCaixa()
{
    if (!PontoVendaBC().IsCaixaObrigatorio())
        return;
    TPDVCaixaBC caixa;
    QPalette palette = m_lblCaixaMsg->palette();
    if (caixa.IsOpenCash()) {
        m_lblCaixaMsg->setText(QStringLiteral("EVENTO(S) COM CAIXA EM ABERTO"));
        palette.setColor(QPalette::Window, QColor(244, 151, 43));
        m_btnFecharCaixa->setEnabled(true);
    } else {
        m_lblCaixaMsg->setText(QStringLiteral("TODOS OS EVENTO(S) COM CAIXA FECHADO"));
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        m_btnFecharCaixa->setEnabled(false);
    }
    m_lblCaixaMsg->setPalette(palette);
}

// FirstShow is queued with a zero-delay timer, so it runs after the window has been painted. The
// flag keeps later show events from running it again.
void TPDVPrincipalView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        QTimer::singleShot(0, this, &TPDVPrincipalView::FirstShow);
    }
}

void TPDVPrincipalView::FirstShow()
{
    // 1. The terminal settings: their first use appends the missing defaults.
    //    Without them the terminal cannot work: the reason is shown and the
    //    program ends instead of leaving a main window that fails everywhere.
    try {
        // Called for its exception only; ApplyPontoVenda and the printer call read the instance
        // again later.
        TPDVConfig::Instance();
    } catch (const std::exception& e) {
        EndAtStart(kLogPrincipal("FirstShow") + messageOf(e), messageOf(e));
        return;
    }
    // 2. The offer of a newer version; its installer ends the program.
    TTavoUpdateVersionView::CheckVersion(TTavoAplicacao::appPDV);
    // RequestTermination only records the request: each stage checks TerminationRequested itself
    // and returns, or the rest would run anyway.
    if (TerminationRequested())
        return;
    // The local database, opened and brought up to date before anything reads
    // it. A file that cannot be opened is left exactly as it is.
    // A folder this program may not write would open read-only, or fail
    // with texts that read like damage: the operator is told the cause.
    if (const QString unwritable = UnwritableLocation(TPDVDatabase::DatabasePath()); !unwritable.isEmpty()) {
        EndAtStart(kLogPrincipal("FirstShow") + QStringLiteral("sem permissão de gravação em ") + unwritable,
                   UnwritableFolderText(unwritable));
        return;
    }
    // Opening can still fail after the check above passes. The cause is then told apart again, in
    // this order: a location found unwritable now, a disk-full message shown as it is, and
    // otherwise the text for a damaged or foreign file.
    try {
        TPDVDatabase::Connection();
    } catch (const std::exception& e) {
        const QString unwritable = UnwritableLocation(TPDVDatabase::DatabasePath());
        const QString message = messageOf(e);
        EndAtStart(kLogPrincipal("FirstShow") + QStringLiteral("o banco de dados local não pôde ser aberto: ") + message,
                   !unwritable.isEmpty()        ? UnwritableFolderText(unwritable)
                   : IsDiskFullText(message) ? message
                                                  : DatabaseFailureText(TPDVDatabase::DatabasePath()));
        return;
    }
    // 3. The binding of the terminal to its point of sale.
    const bool bound = CheckBinding();
    // CheckBinding requests termination when an unbound terminal has no internet or no server, and
    // the binding dialog does so when the operator cancels.
    if (TerminationRequested())
        return;
    // 4. First synchronization, then the background cycle.
    if (bound) {
        // The first synchronization shows no message and uploads no local rows; a failure is only
        // logged. The background cycle starts after it, and only on a bound terminal.
        Synchronize(false, false);
        TPDVAutoSynchronize::GetInstance().Start();
    }
    // Runs whether or not the terminal is bound, so the title, menu visibility and panels always
    // reflect the point-of-sale record as it stands.
    ApplyPontoVenda();
    // 5. Tickets stored but not printed, before anything can be printed again.
    if (bound)
        AvisarVendasNaoImpressas();
    // The ticket and box voucher templates, stored once in the terminal's
    // life: here, so that the first sale does not wait for them. A failure
    // leaves it to the sale, which stores them when it finds them missing.
    if (bound) {
        try {
            SeedImpressaoTemplates(ImpressaoWebAddress());
        } catch (const std::exception& e) {
            Logger().Error(kLogPrincipal("FirstShow") + messageOf(e));
        }
    }
    // Refreshed once here, then every five seconds; the timer starts only now, after the database
    // was opened above.
    NotificarPendencias();
    m_tmrPendencias->start();
    // The sale guards find the printer's answer ready.
    TPlatform::AskPrinterAhead(TPDVConfig::Instance().Printer());
}

// First lets TPDVVendaCTR settle uncertain print jobs under a preloader, then counts the sales not
// printed. If either step fails, the failure is logged and shown and no printing is offered. With
// zero not printed, nothing is shown. Otherwise the operator is asked, with No as the default, and
// on Yes the printer must pass PrinterCheck before the pending tickets print.
void TPDVPrincipalView::AvisarVendasNaoImpressas()
{
    int naoAcertadas = 0;
    int naoImpressas = 0;
    try {
        RunWithPreloader([&] { naoAcertadas = TPDVVendaCTR::AcertarImpressoes(); },
                         QStringLiteral("Verificando impressões pendentes..."));
        naoImpressas = TPDVVendaCTR::CountVendasNaoImpressas();
    } catch (const std::exception& e) {
        Logger().Error(kLogPrincipal("AvisarVendasNaoImpressas") + messageOf(e));
        TMessageContext::Show(QStringLiteral("Não foi possível verificar as impressões pendentes: ") + messageOf(e),
                              TSeverity::Error);
        return;
    }
    if (naoImpressas == 0)
        return;
    QString texto = QStringLiteral("ATENÇÃO! %1 ingresso(s) vendido(s) não foram impressos (o programa foi "
                                   "interrompido, o disco ficou cheio ou a impressora falhou durante a impressão). "
                                   "As vendas estão registradas e lançadas no caixa.")
                        .arg(naoImpressas);
    // For example, with 3 not printed and 1 unconfirmed, both counts appear. With 0 unconfirmed,
    // this middle sentence is left out.
    if (naoAcertadas > 0)
        texto += QStringLiteral(" O serviço de impressão não confirmou se %1 via(s) enviada(s) à impressora saíram; "
                                "elas serão verificadas antes da próxima impressão.")
                     .arg(naoAcertadas);
    texto += QStringLiteral(" Deseja imprimi-los agora? Se preferir, imprima-os depois em \"Reimpressão\".");
    if (TMessageContext::Question(texto, TAnswer::No) != TAnswer::Yes)
        return;
    if (!PrinterCheck(QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível imprimir os ingressos!"),
                      QStringLiteral("ATENÇÃO! A impressora informada nas configurações não existe. Impossível "
                                     "imprimir os ingressos!")))
        return;
    try {
        RunWithPreloader([] { TPDVVendaCTR().Imprimir(); }, QStringLiteral("Imprimindo ingressos..."));
    } catch (const std::exception& e) {
        TMessageContext::Show(QStringLiteral("Não foi possível imprimir os ingressos pendentes: ") + messageOf(e) +
                                  QStringLiteral(" Eles podem ser impressos depois em \"Reimpressão\"."),
                              TSeverity::Error);
    }
}

// Native separators make the path read the way the operator's system shows it, for example with
// backslashes on Windows.
QString TPDVPrincipalView::DatabaseFailureText(const QString& path)
{
    return QStringLiteral("ATENÇÃO! Não foi possível abrir o banco de dados local \"%1\": o arquivo está danificado ou "
                          "não pertence a este sistema. O arquivo foi mantido intacto, sem nenhuma alteração. O sistema "
                          "será encerrado; procure o suporte técnico.")
        .arg(QDir::toNativeSeparators(path));
}

QString TPDVPrincipalView::UnwritableFolderText(const QString& location)
{
    return QStringLiteral("ATENÇÃO! O sistema não tem permissão para gravar em \"%1\", onde fica o banco de dados "
                          "local: a pasta (ou o arquivo) está protegida contra gravação. Nenhum dado foi alterado. O "
                          "sistema será encerrado; peça ao suporte técnico que libere a gravação nesta pasta.")
        .arg(location);
}

// The log line carries the prefix and the raw cause, while the operator sees the readable text.
// After the box, termination is only requested, so every caller returns right after this.
void TPDVPrincipalView::EndAtStart(const QString& logLine, const QString& message)
{
    Logger().Error(logLine);
    TMessageContext::Show(message, TSeverity::Error);
    RequestTermination();
}

QString TPDVPrincipalView::OfflineText(const QString& offline)
{
    // Settings that name no service read as an offline service; the operator
    // is told which key to correct instead.
    const QString problem = TWebConfig::Problem();
    // An empty Problem() means the settings do name a service, and the given offline text is used.
    return problem.isEmpty() ? offline : QStringLiteral("ATENÇÃO! ") + problem;
}

// RunWithPreloader is handed to SyncJanelaPrincipal to show progress, and pUploadLocal decides
// whether local rows are sent as well. On success, pending events are processed and the window is
// raised and activated. A failure is always logged but shown only with pShowMsg. The pending panel
// is refreshed in both cases.
void TPDVPrincipalView::Synchronize(bool pShowMsg, bool pUploadLocal)
{
    try {
        SyncJanelaPrincipal(RunWithPreloader, pUploadLocal);
        QApplication::processEvents();
        raise();
        activateWindow();
        if (pShowMsg)
            TMessageContext::Show(QStringLiteral("Sincronização efetuada com sucesso!"), TSeverity::Information);
    } catch (const std::exception& e) {
        Logger().Error(kLogPrincipal("Synchronize") + messageOf(e));
        if (pShowMsg)
            TMessageContext::Show(QStringLiteral("Não foi possível sincronizar os dados: ") + messageOf(e),
                                  TSeverity::Error);
    }
    NotificarPendencias();
}

// For example, 2 sales, 0 cash records and 1 reprint with no sync yet read "A enviar: 2 venda(s),
// 0 caixa(s), 1 reimpressão(ões) | Última sincronização: nenhuma nesta execução". The refusal
// reason is cut to 120 characters. A std::exception while reading the counts shows "indisponível"
// and is logged, so the timer tick does not let it out.
void TPDVPrincipalView::NotificarPendencias()
{
    try {
        const TPendingUploads pending = PendingUploads();
        QString text = QStringLiteral("A enviar: %1 venda(s), %2 caixa(s), %3 reimpressão(ões)")
                           .arg(pending.vendas)
                           .arg(pending.caixas)
                           .arg(pending.reimpressoes);
        text += QStringLiteral(" | Última sincronização: ") +
                (pending.ultimaSincronizacao.isValid() ? SyncMomentText(pending.ultimaSincronizacao)
                                                       : QStringLiteral("nenhuma nesta execução"));
        if (pending.recusados > 0)
            text += QStringLiteral(" | Recusados pelo servidor: %1 (%2)")
                        .arg(pending.recusados)
                        .arg(pending.motivoRecusa.left(120));
        m_statusPanels[3]->setText(text);
    } catch (const std::exception& e) {
        m_statusPanels[3]->setText(QStringLiteral("A enviar: indisponível"));
        Logger().Error(kLogPrincipal("NotificarPendencias") + messageOf(e));
    }
}

bool TPDVPrincipalView::OpenBindingDialog()
{
    // A local modal dialog; true only when it was accepted, which TPDVLiberacaoView does only
    // after a download that threw nothing.
    TPDVLiberacaoView dialog;
    return dialog.exec() == QDialog::Accepted;
}

// A bound terminal keeps its binding unless the internet and the server are both reachable and the
// service says the point of sale no longer exists. Because of this order, no server query is tried
// offline. In that case the binding is cleared and the dialog opened again. An unbound terminal
// needs both internet and server before the dialog is offered; otherwise termination is requested
// and false returned.
bool TPDVPrincipalView::CheckBinding()
{
    TPDVPontoVendaBC& pontoVenda = PontoVendaBC();
    if (pontoVenda.IsBound()) {
        if (preloader::IsConnectedInternet() && preloader::WebServerOnline() && !pontoVenda.ExistsOnServer()) {
            pontoVenda.ClearBinding();
            TMessageContext::Show(QStringLiteral("ATENÇÃO! O seu Ponto de Venda não está cadastrado em nosso servidor!"),
                                  TSeverity::Error);
            return OpenBindingDialog();
        }
        return true;
    }
    if (!preloader::IsConnectedInternet()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!"),
                              TSeverity::Error);
        RequestTermination();
        return false;
    }
    if (!preloader::WebServerOnline()) {
        TMessageContext::Show(OfflineText(QStringLiteral("ATENÇÃO! O servidor Web está Offline! Tente mais tarde!")),
                              TSeverity::Error);
        RequestTermination();
        return false;
    }
    return OpenBindingDialog();
}

// For AppName X, Id 12 and description Norte, the title reads "X | Tavo | Ponto de Venda 12 |
// NORTE".
void TPDVPrincipalView::ApplyPontoVenda()
{
    const TPDVConfig& config = TPDVConfig::Instance();
    TPDVPontoVendaBC& pontoVenda = PontoVendaBC();
    setWindowTitle(config.AppName() + QStringLiteral(" | Tavo | Ponto de Venda ") + QString::number(pontoVenda.Id()) +
                   QStringLiteral(" | ") + pontoVenda.Descricao().toUpper());

    const bool promoter = pontoVenda.IsPromoter();
    // Disabling the action also turns off its Alt+P shortcut. The navigation button is hidden
    // through its own name.
    Action(QStringLiteral("ActPromoters"))->setEnabled(promoter);
    Action(QStringLiteral("ActPromoters"))->setVisible(promoter);
    findChild<QWidget*>(QStringLiteral("NbiPromoters"))->setVisible(promoter);

    m_pnlCaixa->setVisible(pontoVenda.IsCaixaObrigatorio());
    // Called after the strip's visibility is set, since it returns early when cash is not
    // mandatory.
    NotificarAlteracaoCaixa();

    m_statusPanels[1]->setText(VersionText());
    m_statusPanels[2]->setText(config.StatusBar());

    if (!config.AppLogo().isEmpty() && QFileInfo::exists(config.AppLogo()))
        m_imgLogo->setPixmap(QPixmap(config.AppLogo()));

    const bool configuracoes = config.ExibeConfiguracoes();
    Action(QStringLiteral("ActConfiguracao"))->setEnabled(configuracoes);
    Action(QStringLiteral("ActConfiguracao"))->setVisible(configuracoes);
    findChild<QWidget*>(QStringLiteral("NbiConfiguracoes"))->setVisible(configuracoes);
}

// ------------------------------------------------------------------ guards

bool TPDVPrincipalView::PrinterCheck(const QString& notConfigured, const QString& notInstalled)
{
    // Two levels: an empty setting shows notConfigured, and a name the platform does not report as
    // installed shows notInstalled. Callers pass texts that name the task being refused.
    const QString printer = TPDVConfig::Instance().Printer();
    if (printer.isEmpty()) {
        TMessageContext::Show(notConfigured, TSeverity::Warning);
        return false;
    }
    if (!TPlatform::IsPrinterInstalled(printer)) {
        TMessageContext::Show(notInstalled, TSeverity::Warning);
        return false;
    }
    return true;
}

// Returns true silently when active; otherwise shows the caller's warning and returns false.
bool TPDVPrincipalView::ActiveCheck(const QString& message)
{
    if (PontoVendaBC().IsActive())
        return true;
    TMessageContext::Show(message, TSeverity::Warning);
    return false;
}

bool TPDVPrincipalView::InternetCheck()
{
    if (preloader::IsConnectedInternet())
        return true;
    TMessageContext::Show(QStringLiteral("ATENÇÃO! Não existe comunicação com a Internet! Tente mais tarde!"),
                          TSeverity::Error);
    return false;
}

// The message goes through OfflineText, so a settings problem replaces it.
bool TPDVPrincipalView::ServerCheck(const QString& message)
{
    if (preloader::WebServerOnline())
        return true;
    TMessageContext::Show(OfflineText(message), TSeverity::Error);
    return false;
}

// Compares the class name from the meta-object, which includes the namespace, so callers pass
// names like "tavo::TPDVVendaView". Subwindows without a widget are skipped.
bool TPDVPrincipalView::IsScreenOpen(const char* className) const
{
    for (QMdiSubWindow* window : m_mdiArea->subWindowList())
        if (window->widget() && qstrcmp(window->widget()->metaObject()->className(), className) == 0)
            return true;
    return false;
}

// Closes every subwindow whose widget has that class name, not just the first one found.
void TPDVPrincipalView::CloseScreen(const char* className)
{
    for (QMdiSubWindow* window : m_mdiArea->subWindowList())
        if (window->widget() && qstrcmp(window->widget()->metaObject()->className(), className) == 0)
            window->close();
}

// The ticket sale is checked first, so with both screens open only its message appears.
bool TPDVPrincipalView::SaleScreensClosed()
{
    if (IsScreenOpen("tavo::TPDVVendaView")) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Você deve concluir ou cancelar o processo de venda de ingresso "
                                             "para sincronizar!"),
                              TSeverity::Warning);
        return false;
    }
    if (IsScreenOpen("tavo::TPDVCamaroteView")) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Você deve concluir ou cancelar o processo de venda de camarote "
                                             "para sincronizar!"),
                              TSeverity::Warning);
        return false;
    }
    return true;
}

// ----------------------------------------------------------------- actions

bool TPDVPrincipalView::TurnstileTest()
{
    // Initialize is the test: any std::exception it throws becomes the failure box, and the caller
    // stops its action.
    try {
        TPDVCatracaManager::GetInstance()->Initialize();
        return true;
    } catch (const std::exception& e) {
        // Reaches the operator as the program's default failure dialog does.
        TTavoApplication::ShowException(QStringLiteral("Ocorreu um problema ao tentar conexão com a catraca: ") +
                                        messageOf(e));
        return false;
    }
}

// With the turnstile active, the printer is not required, but the turnstile must initialize. A
// point of sale of the bilheteria type also needs the local server's database setting filled in.
void TPDVPrincipalView::ActVendaIngressosExecute()
{
    if (TPDVConfig::Instance().CatracaIsAtiva()) {
        if (!TurnstileTest())
            return;
    } else if (!PrinterCheck(QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível fazer vendas!"),
                             QStringLiteral("ATENÇÃO! A impressora informada nas configurações não existe. Impossível "
                                            "fazer vendas!"))) {
        return;
    }
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível fazer vendas!")))
        return;
    if (PontoVendaBC().IsBilheteria() && TServerConfig::Instance().Database().isEmpty()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! O seu ponto de venda é do tipo bilheteria, mas a configuração "
                                             "com o banco de dados do servidor local não foi feita. Impossível fazer "
                                             "vendas!"),
                              TSeverity::Warning);
        return;
    }
    // One sale screen at a time: the box sale gives way to the ticket sale.
    CloseScreen("tavo::TPDVCamaroteView");
    // The lambda handed to Open refreshes the cash strip whenever it is called.
    TTavoBaseMDIChildView::Open<TPDVVendaView>(m_mdiArea, [this] { NotificarAlteracaoCaixa(); });
}

// Refused outright when the turnstile is active or the point of sale is a bilheteria. The printer
// is required here even though the turnstile is not used. Internet and server are required because
// a synchronization runs before the screen opens.
void TPDVPrincipalView::ActVendaCamarotesExecute()
{
    if (TPDVConfig::Instance().CatracaIsAtiva()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! Seu ponto de venda está configurado para usar controle de "
                                             "catraca. Impossível vender camarotes."),
                              TSeverity::Warning);
        return;
    }
    if (!PrinterCheck(QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível vender camarotes!"),
                      QStringLiteral("ATENÇÃO! A impressora informada nas configurações não existe. Impossível vender "
                                     "camarotes!")))
        return;
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível vender camarotes!")))
        return;
    if (PontoVendaBC().IsBilheteria()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! O seu ponto de venda esta configurado como bilheteria. "
                                             "Impossível vender camarotes!"),
                              TSeverity::Warning);
        return;
    }
    if (!InternetCheck() || !ServerCheck(QStringLiteral("ATENÇÃO! O servidor Web está fora do ar! Tente mais tarde!")))
        return;
    // One sale screen at a time: the ticket sale gives way to the box sale,
    // which then starts from the service's state.
    CloseScreen("tavo::TPDVVendaView");
    Synchronize(false, false);
    TTavoBaseMDIChildView::Open<TPDVCamaroteView>(m_mdiArea, [this] { NotificarAlteracaoCaixa(); });
}

// Asks first, then checks the screens and the connection. In this window, only this path shows a
// success message and uploads local rows.
void TPDVPrincipalView::ActSincronizarDadosExecute()
{
    if (TMessageContext::Question(QStringLiteral("ATENÇÃO! Tem certeza que deseja sincronizar os dados?"),
                                  TAnswer::No) != TAnswer::Yes)
        return;
    if (!SaleScreensClosed())
        return;
    if (!InternetCheck() || !ServerCheck(QStringLiteral("ATENÇÃO! O servidor Web está fora do ar! Tente mais tarde!")))
        return;
    Synchronize(true, true);
}

// Same device and activity guards as the ticket sale, then a confirmation, the password and the
// choice of kind. That choice decides between the ticket and the box reprint dialogs.
void TPDVPrincipalView::ActReImpressaoExecute()
{
    if (TPDVConfig::Instance().CatracaIsAtiva()) {
        if (!TurnstileTest())
            return;
    } else if (!PrinterCheck(QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível fazer "
                                            "reimpressões!"),
                             QStringLiteral("ATENÇÃO! A impressora informada nas configurações não existe. Impossível "
                                            "fazer reimpressões!"))) {
        return;
    }
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível fazer "
                                    "reimpressões!")))
        return;
    if (TMessageContext::Question(QStringLiteral("ATENÇÃO! Tem certeza que deseja reimprimir alguns ingressos?"),
                                  TAnswer::No) != TAnswer::Yes)
        return;
    if (ExecutarSenhaView() != QDialog::Accepted)
        return;
    TPDVReimpressaoTipoView tipo(this);
    if (tipo.exec() != QDialog::Accepted)
        return;
    if (tipo.Tipo() == TReimpressaoTipo::rtpIngresso) {
        TPDVReimpressaoView reimpressao(this);
        reimpressao.exec();
    } else if (tipo.Tipo() == TReimpressaoTipo::rtpCamarote) {
        TPDVReimpressaoCamaroteView reimpressao(this);
        reimpressao.exec();
    }
}

// The printer is required only when the cash closing is not printed on the ink-jet printer. The
// cash screen then opens with the strip callback.
void TPDVPrincipalView::ActCaixaExecute()
{
    if (!TPDVConfig::Instance().ImpressaoCaixaNaJatoTinta() &&
        !PrinterCheck(QStringLiteral("ATENÇÃO! A impressora não foi configurada. Impossível fazer fluxo de caixa!"),
                      QStringLiteral("ATENÇÃO! O sistema está configurado para fazer a impressão do fechamento de "
                                     "caixa em impressora térmica. Em virtude disso a impressora deve estar instalada "
                                     "na máquina e configurada no sistema.")))
        return;
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível fazer fluxo de "
                                    "caixa!")))
        return;
    TTavoBaseMDIChildView::Open<TPDVCaixaView>(m_mdiArea, [this] { NotificarAlteracaoCaixa(); });
}

// Synchronizes first, so the count of events with open cash is current. With exactly one, that
// event is closed directly: confirmation, MDI screens closed, controller set to the event, closing
// run, and a new synchronization if the closing reports success. With zero or several, the closing
// dialog takes over with three callbacks: close the screens, refresh the strip, synchronize.
void TPDVPrincipalView::BtnFecharCaixaClick()
{
    Synchronize(false, false);
    TPDVCaixaBC caixaBC;
    TPDVEventoBC eventoBC;
    if (caixaBC.NumberOfEventosWithOpenCash() != 1) {
        TPDVCaixaFechamentoView dialog(this, &eventoBC, &caixaBC,
                                       {[this] { FecharFormulariosMDI(); }, [this] { NotificarAlteracaoCaixa(); },
                                        [this] { Synchronize(false, false); }});
        dialog.exec();
        return;
    }
    const qint64 eveId = caixaBC.GetFirstEventoIdWithOpenCash();
    if (!ConfirmarFechamento(this, eveId))
        return;
    TPDVCaixaCTR ctr;
    ctr.OnAbertura = [this] { NotificarAlteracaoCaixa(); };
    ctr.OnFechamento = [this] { NotificarAlteracaoCaixa(); };
    FecharFormulariosMDI();
    try {
        // A failure to set the event is shown, and the closing does not run.
        ctr.DefinirEvento(eveId);
    } catch (const std::exception& e) {
        TMessageContext::Show(messageOf(e), TSeverity::Error);
        return;
    }
    if (ExecutarFechamento(ctr))
        Synchronize(false, false);
}

// The thermal printer must be installed only when reports are configured to print on it.
void TPDVPrincipalView::ActRelatorioExecute()
{
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível tirar relatórios!")))
        return;
    if (TPDVConfig::Instance().RelatoriosNaTermica() &&
        !TPlatform::IsPrinterInstalled(TPDVConfig::Instance().Printer())) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! O sistema está configurado para fazer a impressão dos "
                                             "relatórios em impressora térmica. Em virtude disso a impressora deve "
                                             "estar instalada na máquina e configurada no sistema."),
                              TSeverity::Warning);
        return;
    }
    OpenMDIChild<TPDVRelatorioView>();
}

void TPDVPrincipalView::ActPromotersExecute()
{
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível gerenciar "
                                    "promoters!")))
        return;
    // ApplyPontoVenda already hides and disables this action for points of sale that are not
    // promoters; this check also refuses a trigger that still gets through.
    if (!PontoVendaBC().IsPromoter()) {
        TMessageContext::Show(QStringLiteral("ATENÇÃO! O seu ponto de venda não está configurado para gerenciar "
                                             "promoters!"),
                              TSeverity::Warning);
        return;
    }
    OpenMDIChild<TPDVPromoterView>();
}

// Needs the sale screens closed and the password before the modal settings dialog opens.
void TPDVPrincipalView::ActConfiguracaoExecute()
{
    if (!ActiveCheck(QStringLiteral("ATENÇÃO! O seu ponto de venda está \"Inativo\". Impossível realizar "
                                    "configurações!")))
        return;
    if (!SaleScreensClosed())
        return;
    if (ExecutarSenhaView() != QDialog::Accepted)
        return;
    TPDVConfiguracaoView dialog;
    dialog.exec();
}

// Needs internet. An empty address is reported instead of being opened.
void TPDVPrincipalView::ActWebSiteExecute()
{
    if (!InternetCheck())
        return;
    const QString address = TPDVConfig::Instance().WebSite();
    if (address.isEmpty()) {
        TMessageContext::Show(QStringLiteral("Nenhuma informação de WebSite foi configurada!"), TSeverity::Warning);
        return;
    }
    TPlatform::OpenAddress(address);
}

// Same rules as the web site action, applied to the contact address.
void TPDVPrincipalView::ActFaleConoscoExecute()
{
    if (!InternetCheck())
        return;
    const QString address = TPDVConfig::Instance().LinkContato();
    if (address.isEmpty()) {
        TMessageContext::Show(QStringLiteral("Nenhuma informação de contato foi configurada!"), TSeverity::Warning);
        return;
    }
    TPlatform::OpenAddress(address);
}

void TPDVPrincipalView::ActAcessoRemotoExecute()
{
    // The remote-support program named by PDV.AcessoRemoto.
    const QString path = TPDVConfig::Instance().AcessoRemotoPrograma();
    // The path must name an existing file. A start failure is then reported with a hint about the
    // user's permission to run it.
    if (!QFileInfo(path).isFile()) {
        TMessageContext::Show(QStringLiteral("O aplicativo ") + path + QStringLiteral(" não foi localizado!"),
                              TSeverity::Warning);
        return;
    }
    if (!TPlatform::StartProgram(path))
        TMessageContext::Show(QStringLiteral("Não foi possível iniciar o aplicativo ") + path
                                  + QStringLiteral(". Verifique se ele pode ser executado por este usuário."),
                              TSeverity::Warning);
}

// Transfers are resumed only after the cycle has stopped, so nothing new starts while Stop waits
// for it.
void TPDVPrincipalView::closeEvent(QCloseEvent* event)
{
    // A background cycle waiting on a silent service would hold the window
    // until libcurl gave up: its transfer ends at once instead, and the rows
    // it was sending stay pending for the next start.
    TTavoHttpClient::AbortTransfers();
    TPDVAutoSynchronize::GetInstance().Stop();
    TTavoHttpClient::ResumeTransfers();
    QMainWindow::closeEvent(event);
}

void TPDVPrincipalView::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PlaceLogo();
}

// lower() keeps the logo beneath every subwindow in the viewport after it is resized.
void TPDVPrincipalView::PlaceLogo()
{
    m_imgLogo->setGeometry(m_mdiArea->viewport()->rect());
    m_imgLogo->lower();
}

} // namespace tavo
