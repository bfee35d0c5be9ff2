// The properties files of the program's folder: any text is parsed, its
// integers read, and the missing defaults appended without losing a byte of
// what the file held.
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.PropertiesFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tavo::TPropertiesFile file = tavo::TPropertiesFile::Parse(QString::fromUtf8(text));
    for (const char* key : {"PDV.CatracaPorta", "PDV.MargemTopo", "Web.Port"}) {
        try {
            (void)file.IntValue(QString::fromLatin1(key), QStringLiteral("fuzz.properties"), 0, 65535);
        } catch (const tavo::EConvertError&) {
        }
    }
    (void)tavo::IsSim(file.Value(QStringLiteral("PDV.CatracaAtiva")));

    const QList<QPair<QString, QString>> defaults = {{QStringLiteral("PDV.Comprovante"), QStringLiteral("Sim")},
                                                     {QStringLiteral("PDV.CatracaPorta"), QStringLiteral("0")}};
    QStringList appended;
    const QByteArray completed = tavo::WithMissingDefaults(text, defaults, &appended);
    // The operator's bytes are kept; what is added is only the missing keys.
    if (!completed.startsWith(text))
        std::abort();
    if (appended.isEmpty() != (completed == text))
        std::abort();
    for (const auto& [key, value] : defaults)
        if (!completed.contains((key + QLatin1Char('=')).toUtf8()))
            std::abort();
    return 0;
}
