/*
 * Holds the parts of the trace aspect that are not templates: class names from run-time type info,
 * masking of credentials, the parameter text and the three log lines. Each writer first checks
 * that the instance is registered with TInterception. Invoke still builds the texts for an
 * unregistered instance, but that instance writes no line.
 */
#include "framework/Tavo.Aspect.Logging.h"

#include "framework/Tavo.Interception.h"
#include "framework/Tavo.Logger.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>

namespace tavo {

QString RuntimeClassName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, and the unique_ptr frees it with std::free. When
    // status is not 0, the mangled name is used as it stands.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    QString name = status == 0 && demangled ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(type.name());
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    // Only the text after the last "::" is kept: "tavo::TPDVEventoBC" gives "TPDVEventoBC".
    if (scope >= 0)
        name = name.mid(scope + 2);
    return name;
}

QString MaskedSecret(const QString& value)
{
    if (value.isEmpty())
        return QString();
    // "abcdef12" gives "****ef12". A value of four characters or fewer, such as "abcd", gives
    // "****" alone, and an empty value stays empty.
    return QStringLiteral("****") + (value.size() > 4 ? value.right(4) : QString());
}

QString TLoggingAspect::ParamsText(const QList<TTraceParam>& params)
{
    if (params.isEmpty())
        return QString();
    QStringList parts;
    for (const auto& p : params)
        parts.append(p.Name + QLatin1Char('(') + p.TypeName + QStringLiteral("):") + p.Value);
    // Two parameters give "[id(int):5 | nome(QString):X]".
    return QLatin1Char('[') + parts.join(QStringLiteral(" | ")) + QLatin1Char(']');
}

void TLoggingAspect::Before(const void* instance, const QString& className, const QString& method,
                            const QString& params)
{
    if (!TInterception::IsRegistered(instance))
        return;
    Logger().Info(QStringLiteral(" Entrou > Classe: ") + className + QStringLiteral(" > Método: ") + method
                  + QStringLiteral(" > Params: ") + params);
}

void TLoggingAspect::After(const void* instance, const QString& className, const QString& method,
                           const QString& params, const QString& result)
{
    if (!TInterception::IsRegistered(instance))
        return;
    Logger().Info(QStringLiteral(" Saiu > Classe: ") + className + QStringLiteral(" > Método: ") + method
                  + QStringLiteral(" > Params: ") + params + QStringLiteral(" > Result: ") + result);
}

void TLoggingAspect::Exception(const void* instance, const QString& className, const QString& method,
                               const QString& params, const QString& result, const QString& message)
{
    if (!TInterception::IsRegistered(instance))
        return;
    Logger().Error(QStringLiteral(" Exceção > Classe: ") + className + QStringLiteral(" > Método: ") + method
                   + QStringLiteral(" > Params: ") + params + QStringLiteral(" > Result: ") + result
                   + QStringLiteral(" > Exception: ") + message);
}

} // namespace tavo
