#pragma once

#include "framework/Tavo.Base.MDIChild.View.h"

namespace tavo {

// The terminal's working screens.
class TPDVBaseMDIChildView : public TTavoBaseMDIChildView {
    Q_OBJECT
public:
    explicit TPDVBaseMDIChildView(QWidget* parent = nullptr) : TTavoBaseMDIChildView(parent) {}
};

} // namespace tavo
