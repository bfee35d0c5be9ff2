#pragma once

#include <QPushButton>
#include <QSize>
#include <QString>

class QHBoxLayout;
class QWidget;

namespace tavo {

// A push button with its object name and text, of `size` when one is given,
// that Enter does not press unless it is made the default.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, const QSize& size = {});

// A large push button whose text takes more lines when it is wider than the
// button, instead of making the button (and the window holding it) wider: a
// long event name in a caption must not push a screen past a small display.
class TTavoWrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // As wide as the longest word needs; as high as the plain button.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextArea(const QRect& button) const;
};

// The footer of a dialog or screen: `left` ("Cancelar", "Anterior") on the
// left, `right` ("Confirmar", "Próximo") on the right; either may be null.
QHBoxLayout* NewFooter(QWidget* left, QWidget* right);

} // namespace tavo
