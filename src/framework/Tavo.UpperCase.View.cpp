/*
 * Attaches a validator to line edits that refuses any input holding a forbidden character and can
 * upper-case whatever it accepts.
 */
#include "framework/Tavo.UpperCase.View.h"

#include "framework/Tavo.Text.h"

#include <QLineEdit>
#include <QValidator>

namespace tavo {
namespace {

class TTextValidator : public QValidator {
public:
    TTextValidator(bool upperCase, QObject* parent) : QValidator(parent), m_upperCase(upperCase) {}

    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (IsForbiddenTextChar(c))
                return Invalid;
        // Upper-casing rewrites the input in place; the cursor position argument is left
        // untouched.
        if (m_upperCase)
            input = input.toUpper();
        return Acceptable;
    }

private:
    bool m_upperCase;
};

} // namespace

void UseUpperCase(QLineEdit* edit)
{
    edit->setValidator(new TTextValidator(true, edit));
    edit->setText(edit->text().toUpper());
}

void UseColumnText(QLineEdit* edit, int size)
{
    edit->setMaxLength(size);
    // An existing validator of this kind, such as the upper-case one, is kept; otherwise a plain
    // one replaces whatever was set.
    if (dynamic_cast<const TTextValidator*>(edit->validator()) == nullptr)
        edit->setValidator(new TTextValidator(false, edit));
}

} // namespace tavo
