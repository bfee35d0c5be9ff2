#pragma once

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <exception>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tavo {

// One parameter of a traced method, as the trace writes it:
// "<name>(<type name>):<value>".
struct TTraceParam {
    QString Name;
    QString TypeName;
    QString Value;
};

// Value of a parameter or result as the trace writes it.
inline QString TraceText(const QString& value) { return value; }
inline QString TraceText(const char* value) { return QString::fromUtf8(value); }
inline QString TraceText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
inline QString TraceText(const Currency& value) { return value.toPlainText(); }
inline QString TraceText(const QDate& value) { return value.toString(QStringLiteral("dd/MM/yyyy")); }
inline QString TraceText(const QTime& value) { return value.toString(QStringLiteral("HH:mm:ss")); }
inline QString TraceText(const QDateTime& value) { return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }
template <class T>
QString TraceText(const T& value)
{
    if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else if constexpr (std::is_convertible_v<const T&, QString>)
        return QString(value);
    else
        return QString();
}

template <class T>
TTraceParam TraceParam(const QString& name, const QString& typeName, const T& value)
{
    return TTraceParam{name, typeName, TraceText(value)};
}

// A credential (the access key of the point of sale) as the log may show it:
// only its last four characters, after "****". A key of four characters or
// fewer is not shown at all.
QString MaskedSecret(const QString& value);

// A parameter that is a credential: the trace writes it masked.
inline TTraceParam SecretTraceParam(const QString& name, const QString& typeName, const QString& value)
{
    return TTraceParam{name, typeName, MaskedSecret(value)};
}

// The run-time class of an instance without namespaces ("TPDVEventoBC").
QString RuntimeClassName(const std::type_info& type);

// The trace of the data operations: entry, exit and failure of a marked
// method, written for instances registered with TInterception only.
//
//  " Entrou > Classe: C > Método: M > Params: P"                       (info)
//  " Saiu > Classe: C > Método: M > Params: P > Result: R"             (info)
//  " Exceção > Classe: C > Método: M > Params: P > Result: R > Exception: E" (error)
//
// A marked method wraps its body:
//   void TPDVEventoBC::Download() {
//       TLoggingAspect::Invoke(this, "Download", {}, [&] { ...body... });
//   }
// The failure continues to the caller unchanged.
class TLoggingAspect {
public:
    // "[name(Type):value | ...]" or an empty text without parameters.
    static QString ParamsText(const QList<TTraceParam>& params);

    static void Before(const void* instance, const QString& className, const QString& method,
                       const QString& params);
    static void After(const void* instance, const QString& className, const QString& method, const QString& params,
                      const QString& result);
    static void Exception(const void* instance, const QString& className, const QString& method,
                          const QString& params, const QString& result, const QString& message);

    template <class T, class F>
    static auto Invoke(const T* instance, const char* method, const QList<TTraceParam>& params, F&& body)
        -> decltype(body())
    {
        using Result = decltype(body());
        const QString className = RuntimeClassName(typeid(*instance));
        const QString methodName = QString::fromUtf8(method);
        const QString paramsText = ParamsText(params);
        Before(instance, className, methodName, paramsText);
        try {
            if constexpr (std::is_void_v<Result>) {
                std::forward<F>(body)();
                After(instance, className, methodName, paramsText, QString());
            } else {
                Result result = std::forward<F>(body)();
                After(instance, className, methodName, paramsText, TraceText(result));
                return result;
            }
        } catch (const std::exception& e) {
            Exception(instance, className, methodName, paramsText, DefaultResultText<Result>(), messageOf(e));
            throw;
        } catch (...) {
            Exception(instance, className, methodName, paramsText, DefaultResultText<Result>(),
                      QStringLiteral("Exceção desconhecida"));
            throw;
        }
    }

private:
    template <class Result>
    static QString DefaultResultText()
    {
        if constexpr (std::is_void_v<Result> || !std::is_default_constructible_v<std::decay_t<Result>>)
            return QString();
        else
            return TraceText(std::decay_t<Result>{});
    }
};

} // namespace tavo
