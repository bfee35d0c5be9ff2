/*
 * Provides one frameless, always-on-top waiting window, built on the first call to Instance() and
 * never destroyed. Instance() registers the window's Run and SetText through InstallPreloader. Run
 * shows the window centred with a wait cursor and calls the procedure on the calling thread. A
 * scope guard then closes the window and restores the cursor when the procedure returns or throws.
 */
#include "ui/Tavo.Preloader.View.h"

#include "framework/Tavo.Helpful.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace tavo {
namespace {

QFont tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TPreloaderView& TPreloaderView::Instance()
{
    // A function-local static is initialised once, even with concurrent first calls. The window is
    // never deleted, so the raw pointer the two callbacks capture stays valid.
    static TPreloaderView* view = [] {
        auto* created = new TPreloaderView; // lives until the program ends
        InstallPreloader([created](const std::function<void()>& procedure,
                                   const QString& text) { created->Run(procedure, text); },
                         [created](const QString& text) { return created->SetText(text); });
        return created;
    }();
    return *view;
}

TPreloaderView::TPreloaderView() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("TPreloaderView"));
    setFixedSize(412, 100);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    auto* title = new QLabel(QStringLiteral("Execução de Processamento"), panel);
    title->setObjectName(QStringLiteral("LblTitulo"));
    title->setFont(tahoma(13, true));
    title->setStyleSheet(QStringLiteral("background: #808080; color: white; padding: 2px;"));

    auto* icon = new QLabel(panel);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(40, 40));
    auto* fixed = new QLabel(QStringLiteral("Aguarde alguns instantes..."), panel);
    fixed->setFont(tahoma(16, true));
    fixed->setStyleSheet(QStringLiteral("color: #808080;"));
    fixed->setAlignment(Qt::AlignCenter);
    m_lblPreloader = new QLabel(QStringLiteral("Processando..."), panel);
    m_lblPreloader->setObjectName(QStringLiteral("LblPreloader"));
    m_lblPreloader->setFont(tahoma(16, true));
    m_lblPreloader->setStyleSheet(QStringLiteral("color: #808080;"));
    m_lblPreloader->setAlignment(Qt::AlignCenter);

    auto* texts = new QVBoxLayout;
    texts->addWidget(fixed);
    texts->addWidget(m_lblPreloader);
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(title);
    layout->addLayout(body, 1);
}

void TPreloaderView::Run(const std::function<void()>& procedure, const QString& text)
{
    TPreloaderView& preloader = *this;
    // An empty text keeps the label's current text, for example one set earlier through SetText.
    if (!text.isEmpty()) {
        preloader.LblPreloader()->setText(text);
        QApplication::processEvents();
    }
    // Without a primary screen the window is shown where it already was.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        preloader.move(screen->geometry().center() - preloader.rect().center());
    preloader.show();
    // The window is painted, raised and its events processed now, because the procedure runs on
    // this thread and the window would not be drawn until it returns.
    preloader.repaint();
    preloader.raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    // Its destructor runs both on a normal return and when an exception from the procedure leaves
    // Run, so the window is closed and the cursor set above is restored either way.
    struct CloseOnExit {
        TPreloaderView& view;
        ~CloseOnExit()
        {
            view.close();
            QApplication::restoreOverrideCursor();
        }
    } closer{preloader};
    procedure();
}

QString TPreloaderView::SetText(const QString& text)
{
    QLabel* label = LblPreloader();
    const QString before = label->text();
    label->setText(text);
    // Returning the replaced text lets a caller put it back after a step.
    return before;
}

} // namespace tavo
