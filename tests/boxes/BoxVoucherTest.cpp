// Box vouchers as the printer gets them: one per pass, the value rules, the
// switch that hides every value, the organizer's header, the stored template
// and the receipt that lists each box once. Read back from the PDFs.
#include "BoxFixture.h"

#include "framework/Tavo.ProgramFolder.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.Database.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using test::Column;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Fixture for printing tests that bypass the sale: it stores the local state a finished sale
// leaves and reads the printed text back.
class BoxVouchers : public test::BoxFixture {
protected:
    // The box as a sale leaves it here.
    static void MarkSold(qint64 camId)
    {
        // The buyer and the fixed sale moment written here are what every voucher in these tests
        // prints.
        TPDVDatabase::Connection().exec(
            QStringLiteral("UPDATE CAMAROTE SET CAM_SITUACAO = 'Vendido', CAM_VENDA_NOME = 'ANA PAULA SOUZA', "
                           "CAM_VENDA_CPF = '529.982.247-25', CAM_VENDA_DATAHORA = '2026-12-10 10:00:05.000' "
                           "WHERE CAM_ID = ?"),
            {camId});
    }
    // simplified() trims the text and collapses every run of whitespace to one space, so a
    // multi-word header matches even across line breaks.
    static QString Flat(QString text) { return text.simplified(); }
};

// --- the value rules ---------------------------------------------------------

struct Voucher {
    QString descricao;
    QString valor; // the printed price line; empty: none
};

struct ValueCase {
    const char* name;
    QString settings;
    qint64 camId;
    QString arrange; // SQL run before printing, the box id bound once
    std::vector<Voucher> expected;
};

class BoxVoucherValues : public BoxVouchers, public testing::WithParamInterface<ValueCase> {};

// Applies the settings, marks the box sold, runs the optional SQL with the box id bound once, and
// prints. It then expects exactly one job per expected voucher, in order.
TEST_P(BoxVoucherValues, EachPassPrintsItsDescriptionAndValueOrTheBoxs)
{
    const ValueCase& c = GetParam();
    Settings(c.settings);
    MarkSold(c.camId);
    if (!c.arrange.isEmpty())
        TPDVDatabase::Connection().exec(c.arrange, {c.camId});
    TPDVCamaroteCTR ctr;
    ctr.ImprimirCamarotes({c.camId});

    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), c.expected.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string text = test::Squeezed(jobs[i].text).toStdString();
        auto squeezed = [](const QString& expected) { return test::Squeezed(expected).toStdString(); };
        EXPECT_EQ(jobs[i].document, QStringLiteral("Camarote"));
        EXPECT_THAT(text, HasSubstr("***CAMAROTE***"));
        EXPECT_THAT(text, HasSubstr("FestivalViolaCaipira2027"));
        // The printed number is the box id minus 200; for Lago, id 205 prints as "Nro. 5",
        // matching the number the sale screen shows.
        EXPECT_THAT(text, HasSubstr(squeezed(QStringLiteral("Nro. %1 %2 Nome:ANA PAULA SOUZA %3 Local:")
                                                 .arg(c.camId - 200)
                                                 .arg(c.expected[i].descricao, c.expected[i].valor))));
        EXPECT_THAT(text, HasSubstr(squeezed(
                              QStringLiteral("PDV:11|Evento:101|Camarote:%1|Data&Hora:10/12/2026 10:00:05").arg(c.camId))));
        // When a pass has no price line, no "R$" may appear anywhere on its voucher.
        if (c.expected[i].valor.isEmpty())
            EXPECT_THAT(text, Not(HasSubstr("R$")));
    }
}

const QString kLagoDescricao = QStringLiteral("Camarote Lago (8 pessoas)");

// The hiding switch is read whatever its letter case. A box with no passes prints one voucher with
// its own description, a box value of 0 prints no price at all, and 12345.5 prints as R$
// 12.345,50.
INSTANTIATE_TEST_SUITE_P(
    Rules, BoxVoucherValues,
    testing::Values(
        // Passes by id, highest first: a pass value above 0 prints; 0 prints the box's.
        ValueCase{"PassesWithAndWithoutValues", {}, test::BoxFixture::Lago, {},
                  {{QStringLiteral("Estacionamento"), QStringLiteral("R$ 500,00")},
                   {QStringLiteral("Pulseira Acompanhante"), QStringLiteral("R$ 500,00")},
                   {QStringLiteral("Pulseira Titular"), QStringLiteral("R$ 150,00")}}},
        // A pass without a description prints the box's.
        ValueCase{"APassWithoutDescription", {}, test::BoxFixture::Lago,
                  QStringLiteral("UPDATE CAMAROTE_VIA SET CAI_DESCRICAO = '  ' WHERE CAI_CAM_ID = ? AND CAI_NUMERO = 2"),
                  {{QStringLiteral("Estacionamento"), QStringLiteral("R$ 500,00")},
                   {kLagoDescricao, QStringLiteral("R$ 500,00")},
                   {QStringLiteral("Pulseira Titular"), QStringLiteral("R$ 150,00")}}},
        ValueCase{"ValuesHidden", QStringLiteral("PDV.EsconderValorViasCamarotes=Sim\n"), test::BoxFixture::Lago, {},
                  {{QStringLiteral("Estacionamento"), {}},
                   {QStringLiteral("Pulseira Acompanhante"), {}},
                   {QStringLiteral("Pulseira Titular"), {}}}},
        ValueCase{"ValuesHiddenWhateverTheCase", QStringLiteral("PDV.EsconderValorViasCamarotes=sIM\n"),
                  test::BoxFixture::Lago, {},
                  {{QStringLiteral("Estacionamento"), {}},
                   {QStringLiteral("Pulseira Acompanhante"), {}},
                   {QStringLiteral("Pulseira Titular"), {}}}},
        ValueCase{"ABoxWithoutPassesPrintsOneVoucher", {}, test::BoxFixture::Sombra, {},
                  {{QStringLiteral("Camarote Sombra"), QStringLiteral("R$ 800,00")}}},
        ValueCase{"ABoxOfValueZeroPrintsNoPrice", {}, test::BoxFixture::Sombra,
                  QStringLiteral("UPDATE CAMAROTE SET CAM_VALOR = 0 WHERE CAM_ID = ?"),
                  {{QStringLiteral("Camarote Sombra"), {}}}},
        ValueCase{"ThousandsAreGrouped", {}, test::BoxFixture::Sombra,
                  QStringLiteral("UPDATE CAMAROTE SET CAM_VALOR = 12345.5 WHERE CAM_ID = ?"),
                  {{QStringLiteral("Camarote Sombra"), QStringLiteral("R$ 12.345,50")}}}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// --- the receipt ---------------------------------------------------------------

TEST_F(BoxVouchers, TheReceiptFollowsTheVouchersAndListsEachBoxOnceAtItsPrice)
{
    // Receipts are switched on for this test so the receipt is printed.
    Settings(QStringLiteral("PDV.Comprovante=Sim\n"));
    // Passes numbered from 2: still one receipt line for the box.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT INTO CAMAROTE_VIA (CAI_ID, CAI_CAM_ID, CAI_NUMERO, CAI_DESCRICAO, CAI_VALOR) "
                       "VALUES (7001, ?, 2, 'Pulseira A', 0), (7002, ?, 3, 'Pulseira B', 0)"),
        {Sombra, Sombra});
    MarkSold(Lago);
    MarkSold(Sombra);
    TPDVCamaroteCTR ctr;
    // Sombra is requested first, but the receipt lists boxes by id. Lago's three passes and
    // Sombra's two make 5 vouchers, plus 1 receipt.
    ctr.ImprimirCamarotes({Sombra, Lago});

    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(jobs[i].document, QStringLiteral("Camarote")) << i;
    EXPECT_EQ(jobs[5].document, QStringLiteral("Comprovante"));
    // Lines by box id, each once at the box's price (a long name wraps in its
    // column), then their sum.
    const QString receipt = test::Squeezed(jobs[5].text);
    // Each box appears once at its box price, and the total is 500,00 + 800,00 = 1.300,00.
    EXPECT_THAT(receipt.toStdString(),
                HasSubstr(test::Squeezed(QStringLiteral("Comprovante de Venda 10/12/2026 10:00:05 Festival Viola Caipira "
                                                        "2027 Camarote R$ Camarote Lago (8 500,00 pessoas) Camarote "
                                                        "Sombra 800,00 R$ Valor Total: 1.300,00"))
                              .toStdString()))
        << jobs[5].text.toStdString();
    // The controller's receipt data set is emptied after printing, so a later print starts from
    // nothing.
    EXPECT_TRUE(ctr.ComprovanteCamarote().IsEmpty());
}

// --- the organizer's header and the stored template ----------------------------

TEST_F(BoxVouchers, TheOrganizersLogoOrHeaderTextHeadsEachVoucher)
{
    MarkSold(Sombra);
    sql::Connection& db = TPDVDatabase::Connection();
    // The event row's logo bytes are what printing is expected to write beside the program.
    const QByteArray logo = db.scalar(QStringLiteral("SELECT EVE_LOGO_CABECALHO FROM EVENTO WHERE EVE_ID = 101")).toByteArray();
    ASSERT_FALSE(logo.isEmpty()) << "the catalogue's organizer has a logo";
    // The header text prints in 18 points: its first line fits the picture's place.
    const QString header = QStringLiteral("Sertão Produções");
    TPDVCamaroteCTR ctr;

    // A logo: written beside the program and printed instead of the text.
    ctr.ImprimirCamarotes({Sombra});
    QFile written(ProgramFolder::file(LogoOrganizadorFile));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file must hold exactly the event's logo bytes.
    EXPECT_EQ(written.readAll(), logo);
    written.close();
    // When there is a logo, the header text does not print.
    EXPECT_THAT(Jobs().back().text.toStdString(), Not(HasSubstr("Sertão Produções - Diversão")));

    // No logo: the header text.
    db.exec(QStringLiteral("UPDATE EVENTO SET EVE_LOGO_CABECALHO = NULL WHERE EVE_ID = 101"));
    ctr.ImprimirCamarotes({Sombra});
    // Without a logo, the organizer's header text prints. It is matched after whitespace is
    // collapsed.
    EXPECT_THAT(Flat(Jobs().back().text).toStdString(), HasSubstr(header.toStdString()));

    // Neither: the template's own picture, no text.
    db.exec(QStringLiteral("UPDATE ORGANIZADOR SET ORG_CABECALHO = NULL"));
    ctr.ImprimirCamarotes({Sombra});
    // With neither a logo nor a header, no header text prints either.
    EXPECT_THAT(Jobs().back().text.toStdString(), Not(HasSubstr("Sertão Produções - Diversão")));
    // Each of the three prints produced one output file, because Sombra has no passes.
    EXPECT_EQ(Output().files().size(), 3);
}

TEST_F(BoxVouchers, EveryVoucherIsPrintedFromTheStoredTemplate)
{
    MarkSold(Sombra);
    TPDVCamaroteCTR ctr; // seeds the built-in layouts
    EXPECT_EQ(Column(QStringLiteral("SELECT IMP_NOME FROM IMPRESSAO WHERE IMP_NOME = 'CAMAROTE_IMPRESSAO'")),
              QStringList{"CAMAROTE_IMPRESSAO"});
    // The template is edited and stored back, and the next print must show the edit. This proves
    // printing reads the stored copy.
    ReportLayout edited = LoadImpressaoTemplate(ImpressaoCamaroteTemplate);
    ASSERT_NE(edited.component(QStringLiteral("Label21")), nullptr);
    edited.component(QStringLiteral("Label21"))->text = QStringLiteral("***CAMAROTE VIP***");
    SaveImpressaoTemplate(ImpressaoCamaroteTemplate, edited);

    ctr.ImprimirCamarotes({Sombra});
    EXPECT_THAT(Jobs().back().text.toStdString(), HasSubstr("***CAMAROTE VIP***"));
}

// --- what is not printed -----------------------------------------------------------

TEST_F(BoxVouchers, OnlySoldBoxesArePrinted)
{
    MarkSold(Sombra);
    TPDVCamaroteCTR ctr;
    // An empty id list prints nothing and does not throw.
    ctr.ImprimirCamarotes({});
    EXPECT_TRUE(Output().files().isEmpty());

    ctr.ImprimirCamarotes({Sombra, Lago}); // Lago was never sold
    // Unsold ids are skipped while sold ones print; Sombra's single voucher makes one file.
    EXPECT_EQ(Output().files().size(), 1);

    try {
        // When none of the ids is a sold box, the call throws, logs the same message, and prints
        // nothing more.
        ctr.ImprimirCamarotes({Lago, 999});
        FAIL() << "nothing to print";
    } catch (const EPDVVendaCTRException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nenhuma venda foi localizada para impressão!"));
    }
    EXPECT_EQ(test::LoggedErrors(folder()).last(),
              QStringLiteral("TPDVVendaCTR.ImprimirCamarotes: Nenhuma venda foi localizada para impressão!"));
    EXPECT_EQ(Output().files().size(), 1);
}

TEST_F(BoxVouchers, ARefusedVoucherStopsTheRunAndLeavesNothingBehindForTheNext)
{
    Settings(QStringLiteral("PDV.Comprovante=Sim\n"));
    MarkSold(Lago);
    // The refusing output replaces Output() so that printing fails part way. The final count shows
    // one job got through before the refusal.
    test::RefusingOutput refusing(Output(), 2);
    ReportOutput::install(&refusing);
    TPDVCamaroteCTR ctr;
    EXPECT_THROW(ctr.ImprimirCamarotes({Lago}), ETavoPrintException);
    // Even after the failure the receipt data set is empty, so the retry's receipt lists Lago only
    // once.
    EXPECT_TRUE(ctr.ComprovanteCamarote().IsEmpty());
    EXPECT_THAT(test::LoggedErrors(folder()).last().toStdString(), HasSubstr("TPDVVendaCTR.ImprimirCamarotes: "));
    // The normal output is put back before the retry, which then prints three vouchers and the
    // receipt.
    ReportOutput::install(&Output());

    ctr.ImprimirCamarotes({Lago});
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 5u) << "one before the refusal, then three and the receipt";
    EXPECT_EQ(test::Squeezed(jobs.back().text).count(QStringLiteral("CamaroteLago")), 1);
}

} // namespace
