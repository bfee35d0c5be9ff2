// The data modules' own check of what the screens let through: a text longer
// than its column, or with a control character, is refused with the column's
// name and nothing is written; a text that fits, accents included, is stored
// whole.
#include "store/Tavo.PDV.Caixa.BC.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

class TextColumn : public test::LocalDatabaseFixture {};

TEST_F(TextColumn, TheDataModuleRefusesWhatDoesNotFitOrCarriesControlCharacters)
{
    const struct {
        const char* what;
        QString historico;
        const char* message; // empty: stored
    } cases[] = {
        {"5000 characters", QString(5000, QLatin1Char('X')), "O campo CAX_HISTORICO tem 5000 caracteres, o limite é 100."},
        {"NUL", QStringLiteral("SANGRIA") + QChar(0) + QStringLiteral("OCULTA"),
         "O campo CAX_HISTORICO contém um caractere de controle (U+0000) na posição 8."},
        {"ESC", QStringLiteral("SANGRIA") + QChar(0x1B) + QStringLiteral("[2J"), "(U+001B)"},
        {"line break", QStringLiteral("SANGRIA\r\nTROCO"), "(U+000D)"},
        {"bidirectional override", QStringLiteral("SANGRIA ") + QChar(0x202E) + QStringLiteral("ODACREM"), "(U+202E)"},
        {"fits", QStringLiteral("SANGRIA PARA O CÔFRE ÇÃO ") + QString(75, QLatin1Char('Z')), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toInt();
        TPDVCaixaBC caixa;
        if (*c.message == '\0') {
            caixa.AddDebito(1, 10, Currency::fromCents(500), c.historico, 0, QString());
            EXPECT_EQ(TPDVDatabase::Connection()
                          .scalar(QStringLiteral("SELECT CAX_HISTORICO FROM CAIXA ORDER BY CAX_ID DESC LIMIT 1"))
                          .toString(),
                      c.historico);
            continue;
        }
        try {
            caixa.AddDebito(1, 10, Currency::fromCents(500), c.historico, 0, QString());
            ADD_FAILURE() << "stored";
        } catch (const Exception& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.message));
        }
        EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT COUNT(*) FROM CAIXA")).toInt(), before);
    }
}

} // namespace
