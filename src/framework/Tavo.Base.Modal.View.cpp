#include "framework/Tavo.Base.Modal.View.h"

#include "framework/Tavo.WindowPlacement.View.h"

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
        // At least as large as its content asks (or the size it was given),
        // never larger than the screen.
        if (testAttribute(Qt::WA_Resized))
            resize(size().expandedTo(minimumSizeHint()));
        else
            adjustSize();
        setGeometry(CentredOnScreen(this, size()));
    }
    TTavoBaseView::showEvent(event);
}

} // namespace tavo
