#pragma once

#include "framework/Tavo.MessageContext.h"

#include <QMessageBox>
#include <QString>

namespace tavo {

// Shows messages and questions as application message boxes: one OK button
// with the icon of the severity (information; warning; error for error and
// fatal; no box at all for any other value), or Yes/No with the question icon
// and the question's default button pre-selected. The caption of every box is
// left to the descendants.
class TTavoBaseMessageAppender : public IMessageAppender {
public:
    void Append(const TMessage& message) override;
    void Append(TQuestion& question) override;

    virtual QString Caption() const = 0;

    // Icon of a severity; QMessageBox::NoIcon when no box is shown.
    static QMessageBox::Icon IconOf(TSeverity severity);
};

} // namespace tavo
