#pragma once

#include <QDialog>

namespace tavo {

// Root of the terminal's windows: Tahoma 11 px on the button-face colour.
// It is a dialog so that any window of the family can be shown modally.
class TTavoBaseView : public QDialog {
    Q_OBJECT
public:
    explicit TTavoBaseView(QWidget* parent = nullptr);

    // The look every window of the terminal shares (also used by MDI children,
    // which are plain widgets inside their sub-window).
    static void ApplyBaseStyle(QWidget* widget);
};

} // namespace tavo
