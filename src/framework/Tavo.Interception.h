#pragma once

namespace tavo {

// The method-interception registry. Every DAO, BC, CTR and database module
// registers itself right after construction and unregisters right before
// destruction; the logging trace writes its lines only for registered
// instances.
class TInterception {
public:
    static void Register(const void* instance);
    static void Unregister(const void* instance);
    static bool IsRegistered(const void* instance);
};

// Registers `instance` for its lifetime (a member or base of the registered class).
class TInterceptionRegistration {
public:
    explicit TInterceptionRegistration(const void* instance) : m_instance(instance) { TInterception::Register(instance); }
    ~TInterceptionRegistration() { TInterception::Unregister(m_instance); }
    TInterceptionRegistration(const TInterceptionRegistration&) = delete;
    TInterceptionRegistration& operator=(const TInterceptionRegistration&) = delete;

private:
    const void* m_instance;
};

} // namespace tavo
