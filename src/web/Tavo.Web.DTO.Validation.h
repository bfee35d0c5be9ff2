#pragma once

#include "web/Tavo.Web.DTO.h"

#include <vector>

namespace tavo {

// The catalogue of a point of sale as downloaded, checked record by record
// before anything of it is merged: ids greater than 0, amounts and
// quantities not negative, names present, texts within the sizes of the
// columns they are stored in. The first record that fails raises
// ETavoWebDTOException naming the record (its place in the list and its id)
// and the key; a download with such a record must change nothing. Dates,
// times and pictures are converted by the merge, whose failure rolls the
// whole download back. Token types ("fichas") are not stored and not checked.
void ValidateEventos(const std::vector<TEventoDTO>& pEventos);

// Longest event description accepted (the column is a memo without size).
inline constexpr int kMaiorDescricaoEvento = 100000;

} // namespace tavo
