#pragma once

// Checks of the texts the terminal stores and sends: a text must fit its
// column and carry no control character (NUL, ESC, line breaks, tabulations)
// nor any of the invisible marks that reorder what is shown (bidirectional
// overrides, embeddings, isolates). The entry fields refuse such texts as they
// are typed or pasted; the data modules check again before writing.

#include <QString>

namespace tavo {

// Whether the character may not be stored in a text column.
bool IsForbiddenTextChar(QChar c);
// The same text without forbidden characters (what an entry field keeps of a paste).
QString WithoutForbiddenChars(const QString& text);
// Empty when `text` fits a column of `size` characters and carries no
// forbidden character; otherwise why not, in Portuguese ("tem 5000
// caracteres, o limite é 100"; "contém um caractere de controle (U+001B) na
// posição 7").
QString TextProblem(const QString& text, int size);
// The message of a data module for a refused text: "O campo <column> <problem>."
QString ColumnTextMessage(const QString& column, const QString& problem);

} // namespace tavo
