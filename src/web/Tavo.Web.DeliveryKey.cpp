/*
 * Holds one key per thread; each scope saves the key it replaces and restores it when destroyed.
 */
#include "web/Tavo.Web.DeliveryKey.h"

namespace tavo {
namespace {
thread_local QString t_current;
}

TDeliveryKeyScope::TDeliveryKeyScope(const QString& key) : m_previous(t_current) { t_current = key; }

TDeliveryKeyScope::~TDeliveryKeyScope() { t_current = m_previous; }

QString TDeliveryKeyScope::Current() { return t_current; }

} // namespace tavo
