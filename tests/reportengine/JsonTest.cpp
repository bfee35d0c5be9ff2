/*
 * Checks the JSON form of report layouts. layoutToJson and layoutFromJson must round-trip a layout
 * that sets every option, and the document carries a format name and a version. Malformed
 * templates must raise ETavoReportTemplateException with a message naming the problem, and a
 * position edited in the JSON must move the printed item. Helpers build the full layout and
 * rewrite a serialised document through QJsonObject, which holds values, so nested objects are
 * read out, changed and written back level by level.
 */
#include "reportengine/Tavo.Report.Json.h"
#include "reportengine/Tavo.Report.Renderer.h"

#include "support/QtPrinting.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavo;
using ::testing::HasSubstr;

namespace {

QByteArray tinyPng()
{
    // A 4 × 2 semi-transparent image encoded as PNG gives real picture bytes, which the round trip
    // must return unchanged.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One component of every kind, groups with every option, rules and a picture.
ReportLayout everything()
{
    ReportLayout l;
    l.name = QStringLiteral("Tudo");
    l.page.documentName = QStringLiteral("Comprovante");
    l.page.paper = ReportPaper::Custom;
    l.page.width = 68;
    l.page.height = 80;
    // Uneven margins on a custom 68 × 80 mm page; AMovedComponentPrintsWhereTheEditPutIt derives
    // its expected offsets of 5 left and 1 top from them.
    l.page.margins = {1, 1, 5, 6};
    l.page.columnWidth = 57;
    // Two cases plus a "?" default, so the round trip covers both the map and the fallback.
    l.rules.insert(QStringLiteral("Tipo"), ReportRule{{{QStringLiteral("1"), QStringLiteral("CRÉDITO")},
                                                       {QStringLiteral("-1"), QStringLiteral("DÉBITO")}},
                                                      QStringLiteral("?")});
    // Returns a reference into the band's vector. Each caller finishes with it before the next add
    // to the same band, since push_back may reallocate.
    auto add = [](ReportBand& band, ReportComponentType type, const QString& name) -> ReportComponent& {
        ReportComponent c;
        c.type = type;
        c.name = name;
        // Fractional millimetres check that coordinates survive serialisation without rounding.
        c.rect = QRectF(0.529, 2.936, 45.508, 3.704);
        band.components.push_back(c);
        return band.components.back();
    };
    l.title.name = QStringLiteral("Title");
    l.title.height = 28.575;
    ReportComponent& lbl = add(l.title, ReportComponentType::Label, QStringLiteral("LblPrincipal"));
    lbl.text = QStringLiteral("Comprovante de Venda");
    lbl.font = ReportFont{QStringLiteral("Courier New"), 9, true, true, true, QColor(Qt::darkBlue)};
    lbl.align = ReportAlign::Center;
    lbl.valign = ReportVAlign::Bottom;
    lbl.wordWrap = true;
    lbl.grows = true;
    ReportComponent& sys = add(l.title, ReportComponentType::SystemVariable, QStringLiteral("SystemVariable1"));
    sys.variable = ReportSystemVariable::PageNOfM;
    sys.text = QStringLiteral("Folha ");
    ReportComponent& pic = add(l.title, ReportComponentType::Picture, QStringLiteral("ImgLogo"));
    pic.picture = tinyPng();
    pic.pictureMode = ReportPictureMode::KeepAspect;
    pic.centred = false;
    ReportComponent& rt = add(l.title, ReportComponentType::RichText, QStringLiteral("RtLogo"));
    rt.grows = false;
    // The second paragraph's empty text checks that empty strings are kept, not dropped.
    rt.paragraphs = {{QStringLiteral("<<EVE_NOME>>"), 18, true, ReportAlign::Center},
                     {QString(), 8, false, ReportAlign::Justify}};
    ReportGroup g;
    g.name = QStringLiteral("GrupoID");
    g.field = QStringLiteral("ID");
    // Every group option is switched on, so none relies on its default value to round-trip.
    g.newPage = true;
    g.keepTogether = true;
    g.reprintHeader = true;
    g.header.name = QStringLiteral("GroupHeader");
    g.header.height = 5;
    g.header.grows = false;
    g.footer.name = QStringLiteral("GroupFooter");
    g.footer.height = 7.938;
    // The hidden footer and hidden line check that visible = false is written out.
    g.footer.visible = false;
    ReportComponent& line = add(g.footer, ReportComponentType::Line, QStringLiteral("Line1"));
    line.lineStyle = ReportLineStyle::Dotted;
    line.lineOrientation = ReportLineOrientation::Vertical;
    line.weight = 2.25;
    line.visible = false;
    l.groups.push_back(g);
    l.detail.name = QStringLiteral("Detail");
    l.detail.height = 5.027;
    ReportComponent& dt = add(l.detail, ReportComponentType::DataText, QStringLiteral("DBText4"));
    dt.field = QStringLiteral("ING_VALOR");
    dt.format = QStringLiteral("#,0.00");
    dt.align = ReportAlign::Right;
    ReportComponent& calc = add(l.detail, ReportComponentType::Computed, QStringLiteral("CalcTipo"));
    calc.field = QStringLiteral("CAX_TIPO");
    calc.rule = QStringLiteral("Tipo");
    ReportComponent& qr = add(l.detail, ReportComponentType::Barcode, QStringLiteral("Qr"));
    qr.field = QStringLiteral("VEN_EAN");
    l.summary.name = QStringLiteral("Summary");
    l.summary.height = 7.144;
    ReportComponent& sum = add(l.summary, ReportComponentType::DataText, QStringLiteral("DBCalc1"));
    sum.field = QStringLiteral("ING_VALOR");
    sum.aggregate = ReportAggregate::Sum;
    // A format with a separate negative section, which must survive as one string.
    sum.format = QStringLiteral("R$ ,0.00;-R$ ,0.00");
    ReportComponent& box = add(l.summary, ReportComponentType::Shape, QStringLiteral("Sombra"));
    box.fill = QColor(240, 240, 240);
    box.border = true;
    l.pageHeader.name = QStringLiteral("PageHeader");
    l.pageFooter.name = QStringLiteral("PageFooter");
    return l;
}

// Parses, lets the lambda change the root object, then serialises again. Input that is not a JSON
// object yields an empty root.
QByteArray edit(const QByteArray& json, const std::function<void(QJsonObject&)>& change)
{
    QJsonObject root = QJsonDocument::fromJson(json).object();
    change(root);
    return QJsonDocument(root).toJson();
}

// toObject() and toArray() return copies, so the result can be changed without affecting root.
QJsonObject titleComponent(const QJsonObject& root, int index)
{
    return root["title"].toObject()["components"].toArray()[index].toObject();
}

// Each level is a copy, so the array, the title and the root must each be written back in turn, or
// the change is lost.
void setTitleComponent(QJsonObject& root, int index, const QJsonObject& component)
{
    QJsonObject title = root["title"].toObject();
    QJsonArray components = title["components"].toArray();
    components[index] = component;
    title["components"] = components;
    root["title"] = title;
}

} // namespace

TEST(ReportJson, RoundTripKeepsEveryProperty)
{
    const ReportLayout original = everything();
    const QByteArray json = layoutToJson(original);
    const ReportLayout back = layoutFromJson(json);
    // The parsed layout must equal the original, and serialising it again must give the same
    // bytes, so output is stable.
    EXPECT_TRUE(back == original);
    EXPECT_EQ(layoutToJson(back), json);
    EXPECT_EQ(back.component(QStringLiteral("ImgLogo"))->picture, tinyPng());
    EXPECT_EQ(back.rules[QStringLiteral("Tipo")].cases[QStringLiteral("-1")], QStringLiteral("DÉBITO"));
}

TEST(ReportJson, DocumentIsVersionedAndReadable)
{
    const QJsonObject root = QJsonDocument::fromJson(layoutToJson(everything())).object();
    // The format name and version let a reader reject foreign documents and future versions, as
    // the invalid-template cases show.
    EXPECT_EQ(root["format"].toString(), QStringLiteral("tavo-report"));
    EXPECT_EQ(root["version"].toInt(), 1);
    EXPECT_EQ(root["page"].toObject()["width"].toDouble(), 68);
    EXPECT_EQ(root["title"].toObject()["components"].toArray()[0].toObject()["text"].toString(),
              QStringLiteral("Comprovante de Venda"));
}

TEST(ReportJson, InvalidTemplatesFailNamingTheProblem)
{
    const QByteArray good = layoutToJson(everything());
    struct Case {
        const char* what;
        QByteArray json;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", QByteArray("  "), "o modelo está vazio"},
        {"not JSON", QByteArray("{\"format\": \"tavo-report\", "), "ilegível"},
        {"not an object", QByteArray("[1, 2]"), "não é um objeto JSON"},
        {"foreign document", edit(good, [](QJsonObject& r) { r["format"] = "ReportBuilder"; }), "\"ReportBuilder\""},
        {"future version", edit(good, [](QJsonObject& r) { r["version"] = 2; }), "versão 2"},
        {"no page", edit(good, [](QJsonObject& r) { r.remove("page"); }), "falta a propriedade \"page\""},
        {"mistyped property", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 0);
             c["lef"] = 3;
             setTitleComponent(r, 0, c);
         }), "propriedade desconhecida \"lef\""},
        {"text where a number goes", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 0);
             c["top"] = "dez";
             setTitleComponent(r, 0, c);
         }), "\"top\" deve ser um número"},
        {"unknown component type", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 0);
             c["type"] = "chart";
             setTitleComponent(r, 0, c);
         }), "\"chart\""},
        {"component without name", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 0);
             c.remove("name");
             setTitleComponent(r, 0, c);
         }), "falta a propriedade \"name\""},
        {"duplicate names", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 1);
             // Title component 1 is SystemVariable1; naming it "lblprincipal" collides with
             // LblPrincipal, so names are compared without regard to case.
             c["name"] = "lblprincipal";
             setTitleComponent(r, 1, c);
         }), "aparece mais de uma vez"},
        {"negative width", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 0);
             c["width"] = -4;
             // The error for an impossible size names the component that has it.
             setTitleComponent(r, 0, c);
         }), "LblPrincipal"},
        {"broken picture", edit(good, [](QJsonObject& r) {
             // Title component 2 is ImgLogo. Its bytes are valid Base64 but not an image.
             QJsonObject c = titleComponent(r, 2);
             c["picture"] = QString::fromLatin1(QByteArray("not a png").toBase64());
             setTitleComponent(r, 2, c);
         }), "ImgLogo"},
        {"picture not base64", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 2);
             c["picture"] = "@@@";
             setTitleComponent(r, 2, c);
         }), "Base64"},
        {"rule missing", edit(good, [](QJsonObject& r) { r["rules"] = QJsonObject(); }), "regra \"Tipo\""},
        {"margins eat the page", edit(good, [](QJsonObject& r) {
             QJsonObject p = r["page"].toObject();
             p["margins"] = QJsonObject{{"left", 40}, {"right", 40}};
             r["page"] = p;
         }), "não deixam área"},
        {"group without field", edit(good, [](QJsonObject& r) {
             QJsonArray groups = r["groups"].toArray();
             QJsonObject g = groups[0].toObject();
             g.remove("field");
             groups[0] = g;
             r["groups"] = groups;
         }), "grupo 1"},
        {"unknown alignment", edit(good, [](QJsonObject& r) {
             QJsonObject c = titleComponent(r, 0);
             c["align"] = "middle";
             setTitleComponent(r, 0, c);
         }), "left, center, right, justify"},
    };
    for (const auto& c : cases) {
        try {
            layoutFromJson(c.json);
            // ADD_FAILURE lets the loop go on, so one accepted case does not hide the others.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ETavoReportTemplateException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.expected)) << c.what;
        }
    }
}

TEST(ReportJson, AMovedComponentPrintsWhereTheEditPutIt)
{
    QByteArray json = layoutToJson(everything());
    json = edit(json, [](QJsonObject& r) {
        QJsonObject c = titleComponent(r, 0);
        // Moves LblPrincipal 12.5 mm down and 3 mm right within its band.
        c["top"] = 12.5;
        c["left"] = 3;
        setTitleComponent(r, 0, c);
    });
    const ReportLayout moved = layoutFromJson(json);
    ReportData data({QStringLiteral("ID"), QStringLiteral("EVE_NOME"), QStringLiteral("ING_VALOR"),
                     QStringLiteral("CAX_TIPO"), QStringLiteral("VEN_EAN")});
    data.addRow(QVariantList{1, QStringLiteral("Show"), 10.0, 1, QStringLiteral("123")});
    const RenderedReport report = ReportRenderer::render(moved, data, QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    bool found = false;
    for (const auto& item : report.pages[0].items)
        if (item.component == QStringLiteral("LblPrincipal")) {
            found = true;
            // The rendered position is the page margin of 5 plus the edited left of 3.
            EXPECT_NEAR(item.rect.left(), 5 + 3, 1e-6);
            // Top is only a lower bound: the page margin of 1 plus the edited 12.5.
            EXPECT_GE(item.rect.top(), 1 + 12.5 - 1e-6);
        }
    EXPECT_TRUE(found);
}
