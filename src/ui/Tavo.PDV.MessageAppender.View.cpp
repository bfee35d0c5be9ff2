#include "ui/Tavo.PDV.MessageAppender.View.h"

#include "config/Tavo.PDV.Config.h"

namespace tavo {

QString TPDVMessageAppender::Caption() const
{
    QString appName;
    try {
        appName = TPDVConfig::Instance().AppName();
    } catch (...) {
        // The settings cannot be read (the message may be about exactly
        // that): the box still appears, with the bare caption.
    }
    return appName + QStringLiteral(" | Tavo | Ponto de Venda");
}

void TPDVMessageAppender::Register()
{
    TMessageContext::RegisterAppender([] { return std::make_shared<TPDVMessageAppender>(); });
}

} // namespace tavo
