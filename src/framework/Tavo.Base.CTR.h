#pragma once

#include "framework/Tavo.Interception.h"

namespace tavo {

// Base of every controller: orchestrates business components and print
// layouts for a screen; never shows a widget. Registered with the
// interception service for its life.
class TTavoBaseCTR {
public:
    TTavoBaseCTR() : m_registration(this) {}
    virtual ~TTavoBaseCTR() = default;
    TTavoBaseCTR(const TTavoBaseCTR&) = delete;
    TTavoBaseCTR& operator=(const TTavoBaseCTR&) = delete;

private:
    TInterceptionRegistration m_registration;
};

class TPDVBaseCTR : public TTavoBaseCTR {
};

} // namespace tavo
