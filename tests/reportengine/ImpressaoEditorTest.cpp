/*
 * Drives the ticket-printing template editor on LocalDatabaseFixture. The tests cover opening a
 * stored template, validating and saving edits, restoring the built-in layout directly and through
 * the registered templates provider, and choosing among ready-made layouts. Widgets are found by
 * object name, and edits go through the text box before save() or UsarModelo(). The stored
 * template is read back with LoadImpressaoTemplate and compared with the built-in layouts, which
 * tells what reached storage apart from what only reached the editor.
 */
#include "sales/Tavo.PDV.ImpressaoEditor.View.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"

#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "reportengine/Tavo.Report.Json.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "support/LocalDatabaseFixture.h"

#include <QApplication>
#include <QComboBox>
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
    // The text box holds the layout as JSON; parsing it back must give exactly the built-in ticket
    // layout.
    EXPECT_TRUE(layoutFromJson(text->toPlainText().toUtf8()) == BuildRBImpressao());
    // One list entry per printable field, in ImpressaoFields order, with ID first.
    EXPECT_EQ(fields->count(), ImpressaoFields().size());
    EXPECT_EQ(fields->item(0)->text(), QStringLiteral("ID"));
    EXPECT_FALSE(preview->pixmap().isNull());
    // The template is validated on open, and a valid one reports this message.
    EXPECT_EQ(status->text(), QStringLiteral("Modelo válido."));
}

TEST_F(ImpressaoEditor, InvalidEditIsRefusedAndAValidOneIsStored)
{
    TPDVImpressaoEditorView view(ImpressaoIngressoTemplate, QStringLiteral("x"), SampleImpressaoData());
    auto* text = view.findChild<QPlainTextEdit*>(QStringLiteral("EdtTemplate"));
    auto* save = view.findChild<QPushButton*>(QStringLiteral("BtnSalvar"));
    const QString original = text->toPlainText();

    // Replacing a field reference with one that no data provides makes the template invalid.
    text->setPlainText(QString(original).replace(QStringLiteral("<<EVE_NOME>>"), QStringLiteral("<<NAO_EXISTE>>")));
    // save() returns the error text, which names the unknown field, and does not store anything.
    EXPECT_THAT(view.save().toStdString(), HasSubstr("NAO_EXISTE"));
    EXPECT_FALSE(save->isEnabled());
    // The stored template is still the built-in one after the refused save.
    EXPECT_TRUE(LoadImpressaoTemplate(ImpressaoIngressoTemplate) == BuildRBImpressao());

    text->setPlainText(QString(original).replace(QStringLiteral("***INGRESSO***"), QStringLiteral("*** ENTRADA ***")));
    // An empty string from save() means the template was accepted and stored, and the save button
    // is enabled again.
    EXPECT_EQ(view.save(), QString());
    EXPECT_TRUE(save->isEnabled());
    // Label21 is the component whose text the edit changed, read back from storage.
    EXPECT_EQ(LoadImpressaoTemplate(ImpressaoIngressoTemplate).component(QStringLiteral("Label21"))->text,
              QStringLiteral("*** ENTRADA ***"));
}

TEST_F(ImpressaoEditor, AfterRestoreTheEditorShowsTheBuiltInLayoutAgain)
{
    SeedImpressaoTemplates();
    ReportLayout edited = BuildRBCamaroteImpressao();
    edited.component(QStringLiteral("Label21"))->text = QStringLiteral("VIP");
    // A customised camarote template is stored first so that restoring has something to undo.
    SaveImpressaoTemplate(ImpressaoCamaroteTemplate, edited);
    ASSERT_TRUE(RestaurarImpressao(ImpressaoCamaroteTemplate));
    TPDVImpressaoEditorView view(ImpressaoCamaroteTemplate, QStringLiteral("x"), SampleImpressaoCamaroteData());
    auto* text = view.findChild<QPlainTextEdit*>(QStringLiteral("EdtTemplate"));
    // After restoring, a newly opened editor shows the built-in layout, not the edited one.
    EXPECT_TRUE(layoutFromJson(text->toPlainText().toUtf8()) == BuildRBCamaroteImpressao());
}

TEST_F(ImpressaoEditor, ConfigurationDialogRestoresThroughTheRegisteredProvider)
{
    // Registering the provider lets TPDVImpressaoTemplates::Create() return an object; the
    // ASSERT_NE below depends on it.
    TPDVImpressaoEditorView::RegisterTemplatesProvider();
    SeedImpressaoTemplates();
    ReportLayout edited = BuildRBImpressao();
    edited.component(QStringLiteral("Label21"))->text = QStringLiteral("VIP");
    SaveImpressaoTemplate(ImpressaoIngressoTemplate, edited);
    auto templates = TPDVImpressaoTemplates::Create();
    ASSERT_NE(templates, nullptr);
    templates->RestaurarImpressaoIngresso();
    // Restoring the ticket template deletes only its stored row, while the camarote row seeded
    // above stays.
    EXPECT_FALSE(TPDVImpressaoDAO().FindTemplate(ImpressaoIngressoTemplate).has_value());
    EXPECT_TRUE(TPDVImpressaoDAO().FindTemplate(ImpressaoCamaroteTemplate).has_value());
    templates->RestaurarImpressaoCamarote();
    EXPECT_FALSE(TPDVImpressaoDAO().FindTemplate(ImpressaoCamaroteTemplate).has_value());
    // Clearing the factory means later tests do not pick up the provider registered here.
    TPDVImpressaoTemplates::RegisterFactory(nullptr);
}

TEST_F(ImpressaoEditor, ReadyLayoutsFillTheTextAndAreStoredOnlyOnSave)
{
    TPDVImpressaoEditorView view(ImpressaoIngressoTemplate, QStringLiteral("x"), SampleImpressaoData());
    auto* modelo = view.findChild<QComboBox*>(QStringLiteral("CmbModeloPronto"));
    auto* text = view.findChild<QPlainTextEdit*>(QStringLiteral("EdtTemplate"));
    ASSERT_TRUE(modelo && text);
    // The ticket template offers two ready layouts: the original and a QR code variant.
    ASSERT_EQ(modelo->count(), 2);
    EXPECT_EQ(modelo->itemText(0), QStringLiteral("Ingresso original"));
    EXPECT_EQ(modelo->itemText(1), QStringLiteral("Ingresso com QR Code do código do ingresso"));

    // UsarModelo only replaces the editor text; storage is left alone until save().
    view.UsarModelo(1);
    const ReportLayout chosen = layoutFromJson(text->toPlainText().toUtf8());
    EXPECT_TRUE(chosen == BuildRBImpressaoQrCode());
    const ReportComponent* qr = chosen.component(QStringLiteral("QrIngresso"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->type, ReportComponentType::Barcode);
    EXPECT_EQ(qr->field, QStringLiteral("VEN_EAN"));
    // The preview shows the code of the made-up sale; nothing is stored yet.
    EXPECT_TRUE(ReportRenderer::render(chosen, SampleImpressaoData(), QDateTime()).texts(0).contains(
        QStringLiteral("13241767225600")));
    // Choosing a ready layout has not touched the stored template.
    EXPECT_TRUE(LoadImpressaoTemplate(ImpressaoIngressoTemplate) == BuildRBImpressao());

    // Back to the original from the same list.
    view.UsarModelo(0);
    // Switching back to layout 0 and saving stores the original layout.
    EXPECT_EQ(view.save(), QString());
    EXPECT_TRUE(LoadImpressaoTemplate(ImpressaoIngressoTemplate) == BuildRBImpressao());

    TPDVImpressaoEditorView camarote(ImpressaoCamaroteTemplate, QStringLiteral("x"), SampleImpressaoCamaroteData());
    auto* modelos = camarote.findChild<QComboBox*>(QStringLiteral("CmbModeloPronto"));
    ASSERT_NE(modelos, nullptr);
    // The camarote template offers a single ready layout.
    EXPECT_EQ(modelos->count(), 1);
}
