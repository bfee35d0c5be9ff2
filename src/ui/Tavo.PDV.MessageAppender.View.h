#pragma once

#include "framework/Tavo.Base.MessageAppender.View.h"

namespace tavo {

// The terminal's message boxes: caption PDV.AppName + " | Tavo | Ponto de Venda".
class TPDVMessageAppender : public TTavoBaseMessageAppender {
public:
    QString Caption() const override;

    // Registers the factory of this appender with the message context (the
    // program does it while it loads, before the main window exists).
    static void Register();
};

} // namespace tavo
