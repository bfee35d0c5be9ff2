#pragma once

#include "framework/Tavo.Interception.h"

namespace tavo {

// Base of every database module: registered with the interception service for
// its whole life, so that its marked methods are traced.
class TTavoBaseDatabase {
public:
    TTavoBaseDatabase() : m_registration(this) {}
    virtual ~TTavoBaseDatabase() = default;
    TTavoBaseDatabase(const TTavoBaseDatabase&) = delete;
    TTavoBaseDatabase& operator=(const TTavoBaseDatabase&) = delete;

private:
    TInterceptionRegistration m_registration;
};

} // namespace tavo
