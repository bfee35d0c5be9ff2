#include "app/Tavo.PDV.Principal.View.h"

#include "framework/Tavo.Clock.h"

#include <QAction>
#include <QCloseEvent>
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

QString itemName(const char* actionName)
{
    // ActVendaIngressos -> NbiVendaIngressos; ActConfiguracao -> NbiConfiguracoes.
    const QString suffix = QString::fromLatin1(actionName).mid(3);
    if (suffix == QLatin1String("Configuracao"))
        return QStringLiteral("NbiConfiguracoes");
    return QStringLiteral("Nbi") + suffix;
}

} // namespace

TPDVPrincipalView::TPDVPrincipalView(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TPDVPrincipalView"));
    setWindowTitle(QStringLiteral("Tavo | Ponto de Venda"));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_imgLogo = new QLabel(m_mdiArea->viewport());
    m_imgLogo->setObjectName(QStringLiteral("ImgLogo"));
    m_imgLogo->setAlignment(Qt::AlignCenter);
    m_imgLogo->setEnabled(false);
    m_imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imgLogo->lower();

    BuildActions();
    BuildCashStrip();

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_pnlCaixa);
    right->addWidget(m_mdiArea, 1);
    setCentralWidget(central);
    BuildNavigation();
    columns->addWidget(findChild<QFrame*>(QStringLiteral("NavBar")));
    columns->addLayout(right, 1);

    BuildStatusBar();

    m_tmrDataHora = new QTimer(this);
    m_tmrDataHora->setObjectName(QStringLiteral("TmrDataHora"));
    m_tmrDataHora->setInterval(1000);
    connect(m_tmrDataHora, &QTimer::timeout, this, &TPDVPrincipalView::UpdateClock);
    m_tmrDataHora->start();
    UpdateClock();
}

TPDVPrincipalView::~TPDVPrincipalView() = default;

void TPDVPrincipalView::BuildActions()
{
    for (const auto& spec : Actions) {
        auto* action = new QAction(QString::fromUtf8(spec.caption), this);
        action->setObjectName(QString::fromLatin1(spec.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        addAction(action);
    }
}

QAction* TPDVPrincipalView::Action(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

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
    layout->addStretch(1);
}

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
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(panels[i].text), bar);
        label->setObjectName(QString::fromLatin1(panels[i].name));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(panels[i].minimumWidth);
        bar->addWidget(label, i == 2 ? 1 : 0);
        m_statusPanels[i] = label;
    }
}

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
    m_btnFecharCaixa->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_lblCaixaMsg, 1);
    layout->addWidget(m_btnFecharCaixa);
    m_pnlCaixa->hide();
}

QString TPDVPrincipalView::DataHoraText(const QDateTime& moment)
{
    const QLocale locale;
    return QStringLiteral("Data e Hora Atual: ") + locale.toString(moment.date(), QLocale::ShortFormat) +
           QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TPDVPrincipalView::VersionText()
{
    const QStringList parts = QString::fromLatin1(TAVO_VERSION_TEXT).split(QLatin1Char('.'));
    int numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        numbers[i] = parts.at(i).toInt();
    return QStringLiteral("Versão: %1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

void TPDVPrincipalView::UpdateClock() { m_statusPanels[0]->setText(DataHoraText(Clock::now())); }

QWidget* TPDVPrincipalView::FindMDIChildByClass(const char* className) const
{
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        QWidget* widget = window->widget();
        if (widget && qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

void TPDVPrincipalView::ActivateChild(QWidget* child)
{
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (window->widget() == child) {
            window->showMaximized();
            window->raise();
            m_mdiArea->setActiveSubWindow(window);
            child->setFocus();
            return;
        }
    }
}

void TPDVPrincipalView::AddChild(QWidget* child)
{
    QMdiSubWindow* window = m_mdiArea->addSubWindow(child);
    // Closing a working screen frees it; the next opening creates a new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    child->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    m_mdiArea->setActiveSubWindow(window);
    child->setFocus();
}

void TPDVPrincipalView::FecharFormulariosMDI()
{
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
}

void TPDVPrincipalView::NotificarAlteracaoCaixa() {}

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
    m_statusPanels[1]->setText(VersionText());
}

void TPDVPrincipalView::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void TPDVPrincipalView::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PlaceLogo();
}

void TPDVPrincipalView::PlaceLogo()
{
    m_imgLogo->setGeometry(m_mdiArea->viewport()->rect());
    m_imgLogo->lower();
}

} // namespace tavo
