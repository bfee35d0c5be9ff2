/*
 * Decides which characters may not be stored in text, then uses that test to strip them from a
 * text or to describe, in Portuguese, the first such character or an excess length.
 */
#include "framework/Tavo.Text.h"

namespace tavo {

bool IsForbiddenTextChar(QChar c)
{
    const char16_t u = c.unicode();
    if (c.category() == QChar::Other_Control)
        return true;
    // Marks that reorder or hide text: LRM/RLM, embeddings and overrides,
    // isolates, line and paragraph separators.
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
           u == 0x2028 || u == 0x2029 || u == 0x061C;
}

QString WithoutForbiddenChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!IsForbiddenTextChar(c))
            out += c;
    return out;
}

QString TextProblem(const QString& text, int size)
{
    // Forbidden characters are reported before length, with a 1-based position: U+1B at index 6
    // gives "U+001B" at position 7.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsForbiddenTextChar(text.at(i)))
            return QStringLiteral("contém um caractere de controle (U+%1) na posição %2")
                .arg(QString::number(text.at(i).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(i + 1);
    // A size of zero or less turns the length check off; the length counts UTF-16 units, not
    // visible characters.
    if (size > 0 && text.size() > size)
        return QStringLiteral("tem %1 caracteres, o limite é %2").arg(text.size()).arg(size);
    return {};
}

QString ColumnTextMessage(const QString& column, const QString& problem)
{
    return QStringLiteral("O campo %1 %2.").arg(column, problem);
}

} // namespace tavo
