#pragma once

#include "framework/Tavo.Base.Modal.View.h"

namespace tavo {

// The terminal's modal dialogs.
class TPDVBaseModalView : public TTavoBaseModalView {
    Q_OBJECT
public:
    explicit TPDVBaseModalView(QWidget* parent = nullptr) : TTavoBaseModalView(parent) {}

    // The tool-window look of most of the terminal's dialogs: small title,
    // no border icons; most of them also stay on top and have a fixed size.
    void UseToolWindowStyle(bool staysOnTop = true, bool sizeable = false);
};

} // namespace tavo
