#include "sales/Tavo.PDV.ImpressaoEditor.View.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"

#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "reportengine/Tavo.Report.Json.h"
#include "support/LocalDatabaseFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

class ImpressaoEditor : public test::LocalDatabaseFixture {};

} // namespace

TEST_F(ImpressaoEditor, OpensTheStoredTemplateWithFieldsAndAPreview)
{
    TPDVImpressaoEditorView view(ImpressaoIngressoTemplate, QStringLiteral("Configuração Impressão de Ingresso"),
                                 SampleImpressaoData());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Configuração Impressão de Ingresso"));
    EXPECT_TRUE(view.windowState() & Qt::WindowMaximized);
    auto* text = view.findChild<QPlainTextEdit*>(QStringLiteral("EdtTemplate"));
    auto* fields = view.findChild<QListWidget*>(QStringLiteral("LstCampos"));
    auto* preview = view.findChild<QLabel*>(QStringLiteral("ImgPreview"));
    auto* status = view.findChild<QLabel*>(QStringLiteral("LblValidacao"));
    ASSERT_TRUE(text && fields && preview && status);
    EXPECT_TRUE(layoutFromJson(text->toPlainText().toUtf8()) == BuildRBImpressao());
    EXPECT_EQ(fields->count(), ImpressaoFields().size());
    EXPECT_EQ(fields->item(0)->text(), QStringLiteral("ID"));
    EXPECT_FALSE(preview->pixmap().isNull());
    EXPECT_EQ(status->text(), QStringLiteral("Modelo válido."));
}

TEST_F(ImpressaoEditor, InvalidEditIsRefusedAndAValidOneIsStored)
{
    TPDVImpressaoEditorView view(ImpressaoIngressoTemplate, QStringLiteral("x"), SampleImpressaoData());
    auto* text = view.findChild<QPlainTextEdit*>(QStringLiteral("EdtTemplate"));
    auto* save = view.findChild<QPushButton*>(QStringLiteral("BtnSalvar"));
    const QString original = text->toPlainText();

    text->setPlainText(QString(original).replace(QStringLiteral("<<EVE_NOME>>"), QStringLiteral("<<NAO_EXISTE>>")));
    EXPECT_THAT(view.save().toStdString(), HasSubstr("NAO_EXISTE"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(LoadImpressaoTemplate(ImpressaoIngressoTemplate) == BuildRBImpressao());

    text->setPlainText(QString(original).replace(QStringLiteral("***INGRESSO***"), QStringLiteral("*** ENTRADA ***")));
    EXPECT_EQ(view.save(), QString());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(LoadImpressaoTemplate(ImpressaoIngressoTemplate).component(QStringLiteral("Label21"))->text,
              QStringLiteral("*** ENTRADA ***"));
}

TEST_F(ImpressaoEditor, AfterRestoreTheEditorShowsTheBuiltInLayoutAgain)
{
    SeedImpressaoTemplates();
    ReportLayout edited = BuildRBCamaroteImpressao();
    edited.component(QStringLiteral("Label21"))->text = QStringLiteral("VIP");
    SaveImpressaoTemplate(ImpressaoCamaroteTemplate, edited);
    ASSERT_TRUE(RestaurarImpressao(ImpressaoCamaroteTemplate));
    TPDVImpressaoEditorView view(ImpressaoCamaroteTemplate, QStringLiteral("x"), SampleImpressaoCamaroteData());
    auto* text = view.findChild<QPlainTextEdit*>(QStringLiteral("EdtTemplate"));
    EXPECT_TRUE(layoutFromJson(text->toPlainText().toUtf8()) == BuildRBCamaroteImpressao());
}

TEST_F(ImpressaoEditor, ConfigurationDialogRestoresThroughTheRegisteredProvider)
{
    TPDVImpressaoEditorView::RegisterTemplatesProvider();
    SeedImpressaoTemplates();
    ReportLayout edited = BuildRBImpressao();
    edited.component(QStringLiteral("Label21"))->text = QStringLiteral("VIP");
    SaveImpressaoTemplate(ImpressaoIngressoTemplate, edited);
    auto templates = TPDVImpressaoTemplates::Create();
    ASSERT_NE(templates, nullptr);
    templates->RestaurarImpressaoIngresso();
    EXPECT_FALSE(TPDVImpressaoDAO().FindTemplate(ImpressaoIngressoTemplate).has_value());
    EXPECT_TRUE(TPDVImpressaoDAO().FindTemplate(ImpressaoCamaroteTemplate).has_value());
    templates->RestaurarImpressaoCamarote();
    EXPECT_FALSE(TPDVImpressaoDAO().FindTemplate(ImpressaoCamaroteTemplate).has_value());
    TPDVImpressaoTemplates::RegisterFactory(nullptr);
}
