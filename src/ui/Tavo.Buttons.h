#pragma once

#include <QSize>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tavo {

// A push button with its object name and text, of `size` when one is given,
// that Enter does not press unless it is made the default.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, const QSize& size = {});

// The footer of a dialog or screen: `left` ("Cancelar", "Anterior") on the
// left, `right` ("Confirmar", "Próximo") on the right; either may be null.
QHBoxLayout* NewFooter(QWidget* left, QWidget* right);

} // namespace tavo
