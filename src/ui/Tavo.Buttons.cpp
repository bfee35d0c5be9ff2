/*
 * Builds common buttons and a dialog footer. TTavoWrapButton draws its own text, word-wrapped
 * inside a padded area, and computes its size hints from that same area. Layouts can then give a
 * long caption more height instead of more width.
 */
#include "ui/Tavo.Buttons.h"

#include <QFontMetrics>
#include <algorithm>
#include <QHBoxLayout>
#include <QStyleOptionButton>
#include <QStylePainter>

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

namespace {
// Room left and right of the text, inside the button's frame.
constexpr int WrapPadding = 12;
constexpr int TextFlags = Qt::AlignCenter | Qt::TextWordWrap;
} // namespace

QRect TTavoWrapButton::TextArea(const QRect& button) const
{
    return button.adjusted(WrapPadding, WrapPadding / 2, -WrapPadding, -WrapPadding / 2);
}

QSize TTavoWrapButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const QSize plain = QPushButton::minimumSizeHint();
    // Takes the narrower of the plain hint and the widest word plus padding and a margin: a widest
    // word of 100 px gives 100 + 24 + 8 = 132.
    return {std::min(plain.width(), widest + 2 * WrapPadding + 8), plain.height()};
}

int TTavoWrapButton::heightForWidth(int width) const
{
    // The 10000-high area keeps the measured lines from being cut off. WrapPadding adds back the 6
    // px above and 6 px below the text.
    const QRect lines = fontMetrics().boundingRect(TextArea(QRect(0, 0, width, 10000)), TextFlags, text());
    return std::max(QPushButton::minimumSizeHint().height(), lines.height() + WrapPadding);
}

void TTavoWrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws only the frame, without text, and the wrapped text is drawn over it on the
    // next line.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.drawItemText(TextArea(rect()), TextFlags, option.palette, isEnabled(), text(), QPalette::ButtonText);
}

QHBoxLayout* NewFooter(QWidget* left, QWidget* right)
{
    auto* footer = new QHBoxLayout;
    if (left)
        footer->addWidget(left);
    // The stretch keeps `right` at the right edge even when `left` is null.
    footer->addStretch(1);
    if (right)
        footer->addWidget(right);
    return footer;
}

} // namespace tavo
