/*
 * Defines the root exception and a macro that declares each layer's exception class as a thin
 * subclass that only forwards the message. The root keeps the message both as a QString for
 * display and as UTF-8 bytes, so what() can return a pointer that lives as long as the exception.
 * The hierarchy lets a handler catch a whole layer, for example every data-access failure, by
 * catching its base class. messageOf recovers the text from any std::exception.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace tavo {

// Root of every failure the system raises on purpose: a message for the
// operator or the log, nothing else.
class Exception : public std::exception {
public:
    // This relies on m_message being declared before m_utf8. Members initialize in declaration
    // order, so the UTF-8 copy reads the message after it has already been moved in.
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Message of any caught exception, for re-raising it as a layer's own class.
inline QString messageOf(const std::exception& e)
{
    if (auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    // The what() text of an exception from outside this hierarchy is read as UTF-8.
    return QString::fromUtf8(e.what());
}

// Each generated class adds only a constructor, so catching Base also catches Name and everything
// declared below it.
#define TAVO_DECLARE_EXCEPTION(Name, Base)                    \
    class Name : public Base {                                \
    public:                                                   \
        explicit Name(QString message) : Base(std::move(message)) {} \
    }

// The families of the data-access layers.
TAVO_DECLARE_EXCEPTION(ETavoBaseDatabaseException, Exception);
TAVO_DECLARE_EXCEPTION(EPDVDatabaseException, ETavoBaseDatabaseException);
TAVO_DECLARE_EXCEPTION(EServerDatabaseException, ETavoBaseDatabaseException);

TAVO_DECLARE_EXCEPTION(ETavoBaseDAOException, Exception);
TAVO_DECLARE_EXCEPTION(EServerBaseDAOException, ETavoBaseDAOException);
TAVO_DECLARE_EXCEPTION(EServerVendaDAOException, EServerBaseDAOException);
TAVO_DECLARE_EXCEPTION(EServerReimpressaoDAOException, EServerBaseDAOException);

// The business-component family splits into a terminal branch and a server branch under one common
// base.
TAVO_DECLARE_EXCEPTION(ETavoBaseBCException, Exception);
TAVO_DECLARE_EXCEPTION(EPDVBaseBCException, ETavoBaseBCException);
TAVO_DECLARE_EXCEPTION(EPDVPontoVendaBCException, EPDVBaseBCException);
TAVO_DECLARE_EXCEPTION(EPDVEventoBCException, EPDVBaseBCException);
TAVO_DECLARE_EXCEPTION(EServerBaseBCException, ETavoBaseBCException);
TAVO_DECLARE_EXCEPTION(EServerVendaBCException, EServerBaseBCException);
TAVO_DECLARE_EXCEPTION(EServerReimpressaoBCException, EServerBaseBCException);

TAVO_DECLARE_EXCEPTION(ETavoBaseCTRException, Exception);
TAVO_DECLARE_EXCEPTION(EPDVBaseCTRException, ETavoBaseCTRException);
TAVO_DECLARE_EXCEPTION(EPDVVendaCTRException, EPDVBaseCTRException);
TAVO_DECLARE_EXCEPTION(EPDVCaixaCTRException, EPDVBaseCTRException);
TAVO_DECLARE_EXCEPTION(EPDVRelatorioCTRException, EPDVBaseCTRException);

// Failures that derive from the root directly.
TAVO_DECLARE_EXCEPTION(EPDVCaixaDAOException, Exception);
TAVO_DECLARE_EXCEPTION(EPDVSynchronizeException, Exception);
TAVO_DECLARE_EXCEPTION(EPDVCatracaException, Exception);

} // namespace tavo
