/*
 * Upper-cases a line edit's text through a validator that rewrites every input and accepts it.
 */
#include "ui/Tavo.UpperCase.h"

#include <QLineEdit>
#include <QValidator>

namespace tavo {
namespace {

class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

void UseUpperCase(QLineEdit* edit)
{
    edit->setValidator(new TUpperCaseValidator(edit));
    // Text already in the edit is converted too.
    edit->setText(edit->text().toUpper());
}

} // namespace tavo
