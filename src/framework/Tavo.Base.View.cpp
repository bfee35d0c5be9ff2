/*
 * Gives every window the terminal's shared font and background. Dialog-based views get it in their
 * constructor; MDI screens call ApplyBaseStyle directly.
 */
#include "framework/Tavo.Base.View.h"

#include <QFont>
#include <QPalette>

namespace tavo {

TTavoBaseView::TTavoBaseView(QWidget* parent) : QDialog(parent)
{
    ApplyBaseStyle(this);
}

void TTavoBaseView::ApplyBaseStyle(QWidget* widget)
{
    // The static initializer makes the font substitution run once per process, on the first widget
    // styled.
    static const bool substituted = [] {
        // Tahoma is rarely installed on Linux; Liberation Sans has its metrics.
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    widget->setFont(font);
    QPalette palette = widget->palette();
    // The window background takes the button colour of the widget's current palette. Auto-fill
    // makes that colour actually paint.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace tavo
