// The ticket with its code as a QR code: chosen in the template editor,
// printed by the sale's print routine from the rows it reads back, and read
// by a scanner (pdftoppm + zbarimg) as the stored VEN_EAN.
#include "SaleFixture.h"

#include "reportengine/PdfProbe.h"
#include "reportengine/Tavo.Report.Json.h"
#include "sales/Tavo.PDV.ImpressaoEditor.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "support/LocalSeed.h"
#include "support/QrDecode.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using test::Reais;
using ::testing::HasSubstr;

namespace {

class SaleQrCode : public test::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        Settings(QStringLiteral("PDV.Comprovante=Nao\n"));
        test::SeedTipo(45, 30, QStringLiteral("Pista"), Currency::fromCents(12050), Reais(60), Reais(60));
        // Two copies per ticket: the customer's and the door's.
        test::SeedIngressoVia(1, 45, 1, QStringLiteral("VIA CLIENTE"), QVariant());
        test::SeedIngressoVia(2, 45, 2, QStringLiteral("VIA PORTARIA"), QVariant(0));
    }

    QList<qint64> SellAndPrint(int quantidade)
    {
        TPDVVendaCTR ctr;
        Choose(ctr, {{45, quantidade}});
        const QList<qint64> ids = ctr.Finalizar();
        ctr.Imprimir(ids);
        return ids;
    }

    // The operator's way: "Configurar Impressão", the ready layout, "Salvar".
    static void ChooseQrLayoutInTheEditor()
    {
        TPDVImpressaoEditorView editor(ImpressaoIngressoTemplate, QStringLiteral("Configuração Impressão de Ingresso"),
                                       SampleImpressaoData());
        auto* modelo = editor.findChild<QComboBox*>(QStringLiteral("CmbModeloPronto"));
        auto* usar = editor.findChild<QPushButton*>(QStringLiteral("BtnUsarModelo"));
        auto* salvar = editor.findChild<QPushButton*>(QStringLiteral("BtnSalvar"));
        ASSERT_TRUE(modelo && usar && salvar);
        const int qr = modelo->findText(QStringLiteral("Ingresso com QR Code do código do ingresso"));
        ASSERT_GE(qr, 0);
        modelo->setCurrentIndex(qr);
        QTest::mouseClick(usar, Qt::LeftButton);
        ASSERT_TRUE(salvar->isEnabled());
        QTest::mouseClick(salvar, Qt::LeftButton);
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
};

} // namespace

TEST_F(SaleQrCode, EveryPrintedCopyCarriesTheStoredTicketCodeAsAReadableQrCode)
{
    ChooseQrLayoutInTheEditor();
    ASSERT_TRUE(LoadImpressaoTemplate(ImpressaoIngressoTemplate) == BuildRBImpressaoQrCode(ImpressaoWebAddress()));

    const QList<qint64> ids = SellAndPrint(2);
    ASSERT_EQ(ids.size(), 2);
    const QStringList files = Output().files();
    ASSERT_EQ(files.size(), 4) << "two copies of each of the two tickets";
    // TAVO_KEEP_PDF=<folder> keeps the printed copies to look at.
    if (const QString keep = qEnvironmentVariable("TAVO_KEEP_PDF"); !keep.isEmpty())
        for (const QString& file : files)
            QFile::copy(file, QStringLiteral("%1/QrCode-%2").arg(keep, QFileInfo(file).fileName()));
    // Printed highest sale first, each copy in its order.
    const QStringList eans = Column(QStringLiteral("SELECT VEN_EAN FROM VENDA ORDER BY VEN_ID DESC"));
    ASSERT_EQ(eans.size(), 2);
    EXPECT_NE(eans[0], eans[1]);
    const QStringList expected{eans[0], eans[0], eans[1], eans[1]};
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const test::QrDecoding decoded = test::DecodePdfCodes(files[i]);
        ASSERT_TRUE(decoded.problem.isEmpty()) << decoded.problem.toStdString();
        EXPECT_EQ(decoded.codes, QStringList{expected[i]});
        // The digits are printed under the code, and the ticket is still the ticket.
        const std::string text = test::PdfProbe::ofFile(files[i]).text.toStdString();
        EXPECT_THAT(text, HasSubstr(expected[i].toStdString()));
        EXPECT_THAT(text, HasSubstr("Rock na Praça"));
        EXPECT_THAT(text, HasSubstr("***INGRESSO***"));
        if (i % 2 == 0) {
            EXPECT_THAT(text, HasSubstr("R$ 120,50"));
        }
    }
    EXPECT_EQ(Column(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA")), (QStringList{"S", "S"}));
}

TEST_F(SaleQrCode, TheStoredDefaultStaysTheTicketWithoutACodeUntilTheOperatorChoosesIt)
{
    SellAndPrint(1);
    ASSERT_TRUE(LoadImpressaoTemplate(ImpressaoIngressoTemplate) == BuildRBImpressao(ImpressaoWebAddress()));
    const QStringList files = Output().files();
    ASSERT_EQ(files.size(), 2);
    const test::QrDecoding decoded = test::DecodePdfCodes(files[0]);
    ASSERT_TRUE(decoded.problem.isEmpty()) << decoded.problem.toStdString();
    EXPECT_TRUE(decoded.codes.isEmpty()) << decoded.codes.join(u',').toStdString();
}
