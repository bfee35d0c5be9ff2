#pragma once

class QLineEdit;

namespace tavo {

// Makes `edit` turn what is typed (or pasted, or set) into upper case as it
// goes, the cursor staying where it was: names of buyers, promoters and cash
// operators, and cash descriptions are stored that way. Control characters
// are refused as by UseColumnText.
void UseUpperCase(QLineEdit* edit);

// Makes `edit` a field for a text column of `size` characters: no more than
// that is taken, and a key or a paste that would bring a control character
// (NUL, ESC, line breaks, bidirectional overrides...) is refused whole. Keeps
// an upper-case rule already set with UseUpperCase.
void UseColumnText(QLineEdit* edit, int size);

} // namespace tavo
