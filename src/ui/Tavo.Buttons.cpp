#include "ui/Tavo.Buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tavo {

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, const QSize& size)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    if (size.isValid())
        button->setFixedSize(size);
    return button;
}

QHBoxLayout* NewFooter(QWidget* left, QWidget* right)
{
    auto* footer = new QHBoxLayout;
    if (left)
        footer->addWidget(left);
    footer->addStretch(1);
    if (right)
        footer->addWidget(right);
    return footer;
}

} // namespace tavo
