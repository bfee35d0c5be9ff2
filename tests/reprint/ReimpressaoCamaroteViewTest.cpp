// The box reprint dialog: boxes sold in the period, one row per pass, and the
// vouchers of the selected boxes printed again exactly as after the sale,
// without a reprint log.
#include "ReprintFixture.h"

#include "reprint/Tavo.PDV.Reimpressao.Camarote.View.h"
#include "store/Tavo.PDV.Database.h"
#include "ui/Tavo.Grid.h"

#include <QDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

namespace {

class BoxReprint : public test::ReprintFixture {
protected:
    // The box as its sale left it here.
    static void MarkSold(qint64 camId, const QString& nome, const QDateTime& moment)
    {
        TPDVDatabase::Connection().exec(
            QStringLiteral("UPDATE CAMAROTE SET CAM_SITUACAO = 'Vendido', CAM_VENDA_NOME = ?, CAM_VENDA_CPF = "
                           "'529.982.247-25', CAM_VENDA_TELEFONE = '(62) 99876-5432', CAM_VENDA_PONTO = 11, "
                           "CAM_VENDA_DATAHORA = ? WHERE CAM_ID = ?"),
            {nome, sql::toStoredTimestamp(moment), camId});
    }
};

TEST_F(BoxReprint, TheSelectedBoxPrintsAllItsPassesAgainAndNothingIsLogged)
{
    MarkSold(201, QStringLiteral("ANA PAULA SOUZA"), At(9, 0));
    MarkSold(202, QStringLiteral("JOSE CARLOS LIMA"), At(9, 30));
    MarkSold(203, QStringLiteral("MARIA DAS DORES"), QDateTime(Today().addDays(-1), QTime(22, 0)));
    TPDVReimpressaoCamaroteView& view = Open<TPDVReimpressaoCamaroteView>();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("TavoPDV | Reimpressão de Vendas de Camarotes"));

    Tap("BtnLocalizar");
    // One row per pass, yesterday's sale left out.
    EXPECT_EQ(Listed(QStringLiteral("CAM_ID")), (QStringList{"202", "201", "201"}));
    EXPECT_EQ(Listed(QStringLiteral("CAM_VENDA_NOME")),
              (QStringList{"JOSE CARLOS LIMA", "ANA PAULA SOUZA", "ANA PAULA SOUZA"}));
    Select(2);
    // To look at: build-test/tests/reprint-pictures/.
    view.resize(1024, 740);
    const QString folder = QStringLiteral(TAVO_BINARY_DIR "/tests/reprint-pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(view.grab().toImage().save(folder + QStringLiteral("/TPDVReimpressaoCamaroteView.png")));
    Tap("BtnConfirmar");

    EXPECT_TRUE(Accepted());
    EXPECT_TRUE(m_messages->texts().isEmpty()) << m_messages->texts().join(u'\n').toStdString();
    const QStringList texts = PrintedTexts();
    ASSERT_EQ(texts.size(), 2) << "both passes of box 201, nothing of box 202";
    EXPECT_THAT(texts[0].toStdString(), ContainsRegex("Pulseira\\s+2"));
    EXPECT_THAT(texts[1].toStdString(), ContainsRegex("Pulseira\\s+1"));
    for (const QString& text : texts) {
        EXPECT_THAT(text.toStdString(), HasSubstr("***CAMAROTE***"));
        EXPECT_THAT(test::Flat(text).toStdString(), HasSubstr("Camarote:201|"));
    }
    EXPECT_TRUE(Log().isEmpty());
}

} // namespace
