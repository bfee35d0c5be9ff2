#include "framework/Tavo.Base.Modal.View.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace tavo {

TTavoBaseModalView::TTavoBaseModalView(QWidget* parent) : TTavoBaseView(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
}

void TTavoBaseModalView::showEvent(QShowEvent* event)
{
    if (!m_centred) {
        m_centred = true;
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            adjustSize();
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
        }
    }
    TTavoBaseView::showEvent(event);
}

} // namespace tavo
