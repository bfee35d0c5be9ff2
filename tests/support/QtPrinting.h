/*
 * When a comparison fails, GoogleTest looks for a PrintTo overload matching the value's type.
 * These overloads make Qt values readable: strings and byte arrays are quoted, dates use ISO form,
 * date-times add milliseconds, and variants print through their string conversion.
 */
#pragma once

// Readable GoogleTest output for Qt values: include in tests that compare them.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QDate& value, std::ostream* os) { *os << value.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QDateTime& value, std::ostream* os) { *os << value.toString(Qt::ISODateWithMs).toStdString(); }
inline void PrintTo(const QVariant& value, std::ostream* os) { *os << value.toString().toStdString(); }
