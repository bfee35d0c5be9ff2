#pragma once

class QLineEdit;

namespace tavo {

// Makes `edit` turn what is typed (or pasted, or set) into upper case as it
// goes, the cursor staying where it was: names of buyers, promoters and cash
// operators, and cash descriptions are stored that way.
void UseUpperCase(QLineEdit* edit);

} // namespace tavo
