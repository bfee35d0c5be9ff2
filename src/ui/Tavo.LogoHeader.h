#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace tavo {

// The white band at the top of the small dialogs (release password, event
// password, reprint type): the logo picture ImgLogo (175 × 59) on the left
// and the bold centred title LblTitulo. `imgLogo` receives the picture's
// label, for LoadAppLogo when the dialog is shown.
QFrame* NewLogoHeader(QWidget* parent, const QString& title, QLabel** imgLogo);

// Shows the picture named by PDV.AppLogo in `imgLogo`, scaled into it, when
// the name is not empty and the file exists; otherwise leaves it as it is.
void LoadAppLogo(QLabel* imgLogo);

} // namespace tavo
