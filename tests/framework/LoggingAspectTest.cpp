/*
 * Checks that the logging aspect writes an entry line, then either an exit line or an exception
 * line, for each wrapped call of a registered component, and writes nothing for an unregistered
 * object. TSampleBC passes each method body to TLoggingAspect::Invoke together with the method
 * name and traced parameters. The fixture reads the log file from a temporary program folder and
 * reduces each matching line to its level and message. The expected lines show that the logged
 * class is the object's most derived type, and that a thrown exception reaches the caller with its
 * type and message.
 */
#include "framework/Tavo.Aspect.Logging.h"
#include "framework/Tavo.Interception.h"
#include "framework/Tavo.Logger.h"
#include "support/QtPrinting.h"
#include "support/TempProgramFolder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tavo {
namespace {

// A business component as the data layers build them: registered for its
// lifetime, its marked methods wrapped by the aspect.
class TSampleBC {
public:
    // Building m_registration with this registers the component for as long as it lives. Without
    // that registration, Invoke still runs the body but logs nothing, as the unregistered test
    // shows.
    TSampleBC() : m_registration(this) {}
    virtual ~TSampleBC() = default;

    void Download(bool fail)
    {
        // The empty parameter list appears as "Params: " with nothing after it. Because the body
        // returns nothing, "Result: " is also empty.
        TLoggingAspect::Invoke(this, "Download", {}, [&] {
            if (fail)
                throw EPDVEventoBCException(QStringLiteral("Servidor indisponível"));
        });
    }

    bool Upload(qint64 pEventoId, const QString& pApiKey)
    {
        // Each TraceParam carries a name, a type label and a value. The expected lines render them
        // as [pEventoId(Int64):42 | pApiKey(string):0123456789abcdef].
        return TLoggingAspect::Invoke(this, "Upload",
                                      {TraceParam(QStringLiteral("pEventoId"), QStringLiteral("Int64"), pEventoId),
                                       TraceParam(QStringLiteral("pApiKey"), QStringLiteral("string"), pApiKey)},
                                      [&] {
                                          // A negative id throws from inside the body. The failure
                                          // test then expects an ERROR line with "Result: False"
                                          // and the exception's message.
                                          if (pEventoId < 0)
                                              throw EServerVendaBCException(QStringLiteral("Evento inválido"));
                                          return true;
                                      });
    }

private:
    TInterceptionRegistration m_registration;
};

// This class adds nothing, so the test can check that the logged class name is TDerivedSampleBC
// and not TSampleBC.
class TDerivedSampleBC : public TSampleBC {};

class LoggingAspectTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;

    // The messages of the log, without date, level and thread.
    QStringList messages() const
    {
        QStringList result;
        // Captures the bracketed level and everything after "Message:". Lines that do not match
        // are skipped, and each kept line becomes "LEVEL|message".
        const QRegularExpression pattern(QStringLiteral(R"(\[(\w+)\] Log4D \(\d+\) - Log \| Message:(.*)$)"));
        for (const QString& line : QString::fromUtf8(folder.read(QStringLiteral("Logs/Logs.txt"))).split('\n')) {
            const auto m = pattern.match(line);
            if (m.hasMatch())
                result.append(m.captured(1) + QLatin1Char('|') + m.captured(2));
        }
        return result;
    }
};

TEST_F(LoggingAspectTest, NormalReturnWritesEntrouAndSaiu)
{
    TDerivedSampleBC bc;
    bc.Download(false);
    EXPECT_TRUE(bc.Upload(42, QStringLiteral("0123456789abcdef")));

    EXPECT_EQ(messages(),
              (QStringList{"INFO| Entrou > Classe: TDerivedSampleBC > Método: Download > Params: ",
                           "INFO| Saiu > Classe: TDerivedSampleBC > Método: Download > Params:  > Result: ",
                           "INFO| Entrou > Classe: TDerivedSampleBC > Método: Upload > Params: "
                           "[pEventoId(Int64):42 | pApiKey(string):0123456789abcdef]",
                           "INFO| Saiu > Classe: TDerivedSampleBC > Método: Upload > Params: "
                           "[pEventoId(Int64):42 | pApiKey(string):0123456789abcdef] > Result: True"}));
}

TEST_F(LoggingAspectTest, FailureWritesEntrouAndExcecaoAndReachesTheCallerUnchanged)
{
    TSampleBC bc;
    EXPECT_THROW(bc.Download(true), EPDVEventoBCException);
    try {
        bc.Upload(-1, QStringLiteral("k"));
        FAIL() << "no exception";
    } catch (const EServerVendaBCException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Evento inválido"));
    }

    EXPECT_EQ(messages(),
              (QStringList{"INFO| Entrou > Classe: TSampleBC > Método: Download > Params: ",
                           "ERROR| Exceção > Classe: TSampleBC > Método: Download > Params:  > Result:  > "
                           "Exception: Servidor indisponível",
                           "INFO| Entrou > Classe: TSampleBC > Método: Upload > Params: [pEventoId(Int64):-1 | pApiKey(string):k]",
                           "ERROR| Exceção > Classe: TSampleBC > Método: Upload > Params: [pEventoId(Int64):-1 | "
                           "pApiKey(string):k] > Result: False > Exception: Evento inválido"}));
}

TEST_F(LoggingAspectTest, UnregisteredInstanceIsNotTraced)
{
    struct TUnregistered {
        // Invoke returns the body's value, 7, even for an object that was never registered.
        int Work() { return TLoggingAspect::Invoke(this, "Work", {}, [] { return 7; }); }
    } plain;
    EXPECT_EQ(plain.Work(), 7);
    // This plain log line proves the file was written, so finding only it shows that Work added no
    // entry or exit line.
    Logger().Info(QStringLiteral("marca"));
    EXPECT_EQ(messages(), (QStringList{"INFO|marca"}));
}

} // namespace
} // namespace tavo
