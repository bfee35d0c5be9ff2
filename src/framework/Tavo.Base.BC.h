#pragma once

#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Interception.h"
#include "framework/Tavo.Sql.h"

#include <exception>
#include <memory>
#include <utility>

namespace tavo {

// Base of every business component: holds its data module (its persistence)
// and frees it when it owns it. Registered with the interception service.
template <class DAO>
class TTavoBaseBC {
public:
    // A fresh data module of the component's own, owned.
    TTavoBaseBC() : m_registration(this), m_persistence(new DAO), m_owns(true) {}
    // The given data module, owned only when `owns` says so.
    explicit TTavoBaseBC(DAO* persistence, bool owns = true)
        : m_registration(this), m_persistence(persistence), m_owns(owns)
    {
    }
    virtual ~TTavoBaseBC()
    {
        if (m_owns)
            delete m_persistence;
    }
    TTavoBaseBC(const TTavoBaseBC&) = delete;
    TTavoBaseBC& operator=(const TTavoBaseBC&) = delete;

    DAO& GetPersistence() const
    {
        if (!m_persistence)
            throw ETavoBaseBCException(QStringLiteral("Persistence does not exist!"));
        return *m_persistence;
    }

private:
    TInterceptionRegistration m_registration;
    DAO* m_persistence;
    bool m_owns;
};

// The terminal's business components.
template <class DAO>
class TPDVBaseBC : public TTavoBaseBC<DAO> {
public:
    using TTavoBaseBC<DAO>::TTavoBaseBC;
};

// The venue-server route's business components.
template <class DAO>
class TServerBaseBC : public TTavoBaseBC<DAO> {
public:
    using TTavoBaseBC<DAO>::TTavoBaseBC;
};

// The transaction pattern of every multi-row write: start, work, commit; on
// failure roll back and raise the layer's exception class `E` with the caught
// message. Answers what `work` answers.
template <class E, class Work>
auto RunInTransaction(sql::Connection& connection, Work&& work) -> decltype(work())
{
    try {
        sql::Transaction transaction(connection);
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            transaction.commit();
        } else {
            auto result = work();
            transaction.commit();
            return result;
        }
    } catch (const E&) {
        throw;
    } catch (const std::exception& e) {
        throw E(messageOf(e));
    }
}

} // namespace tavo
