#pragma once

#include "framework/Tavo.Base.View.h"

namespace tavo {

// Modal dialogs: only the system-menu (close) icon in the title bar, centred
// on the screen when shown.
class TTavoBaseModalView : public TTavoBaseView {
    Q_OBJECT
public:
    explicit TTavoBaseModalView(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_centred = false;
};

} // namespace tavo
