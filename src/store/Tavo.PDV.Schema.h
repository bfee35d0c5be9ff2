#pragma once

#include "framework/Tavo.Sql.h"

namespace tavo {

// Brings a local database up to date: creates the base tables of a fresh
// installation, then runs every schema step in order. Each step tests before it
// changes and commits by itself, so running them again changes nothing but the
// ageing clean-up of old events.
void RunSchemaSteps(sql::Connection& connection);

} // namespace tavo
