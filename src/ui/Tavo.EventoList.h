#pragma once

#include "ui/Tavo.Grid.h"

#include <vector>

namespace tavo {

// The columns of the event lists of the cash register and reports screens: a
// remove button (BtnRemover), situation, date, name, venue, then category,
// organizer and city, which give way on a small screen, and the state.
std::vector<TTavoGridColumn> EventoListColumns();

} // namespace tavo
