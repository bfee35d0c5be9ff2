/*
 * Writes a ReportLayout as indented JSON and reads such JSON back into a layout, refusing anything
 * it does not fully understand. Enum values travel as names from shared tables, and the writer
 * leaves out properties that equal the reader's defaults. The reader walks each object through a
 * Reader that records every key it takes; finish() then refuses any key not taken, so a new
 * property must be both written and read. Reading checks the format tag and version first, then
 * the page, rules, bands and groups, and ends with the layout's own validate(). Every failure
 * throws ETavoReportTemplateException naming where it happened.
 */
#include "reportengine/Tavo.Report.Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <utility>

namespace tavo {

namespace {

// Written as the root "format" value, and required to match exactly when reading.
const QString FormatTag = QStringLiteral("tavo-report");

template <typename E>
struct EnumName {
    E value;
    const char* name;
};

// Each table serves both directions: nameOf writes the name, and Reader::choice reads it back
// without regard to case.
const EnumName<ReportComponentType> ComponentTypes[] = {
    {ReportComponentType::Label, "label"},
    {ReportComponentType::DataText, "dataText"},
    {ReportComponentType::RichText, "richText"},
    {ReportComponentType::Picture, "picture"},
    {ReportComponentType::Line, "line"},
    {ReportComponentType::Shape, "shape"},
    {ReportComponentType::SystemVariable, "systemVariable"},
    {ReportComponentType::Computed, "computed"},
    {ReportComponentType::Barcode, "barcode"},
};
const EnumName<ReportAlign> Aligns[] = {
    {ReportAlign::Left, "left"}, {ReportAlign::Center, "center"}, {ReportAlign::Right, "right"},
    {ReportAlign::Justify, "justify"}};
const EnumName<ReportVAlign> VAligns[] = {
    {ReportVAlign::Top, "top"}, {ReportVAlign::Center, "center"}, {ReportVAlign::Bottom, "bottom"}};
const EnumName<ReportAggregate> Aggregates[] = {
    {ReportAggregate::None, "none"}, {ReportAggregate::Sum, "sum"}, {ReportAggregate::Count, "count"}};
const EnumName<ReportSystemVariable> Variables[] = {
    {ReportSystemVariable::PrintDateTime, "printDateTime"}, {ReportSystemVariable::PrintDate, "printDate"},
    {ReportSystemVariable::PrintTime, "printTime"},         {ReportSystemVariable::PageNumber, "pageNumber"},
    {ReportSystemVariable::PageNOfM, "pageNOfM"},           {ReportSystemVariable::PageCount, "pageCount"}};
const EnumName<ReportLineStyle> LineStyles[] = {
    {ReportLineStyle::Solid, "solid"}, {ReportLineStyle::Dotted, "dotted"}, {ReportLineStyle::Dashed, "dashed"}};
const EnumName<ReportLineOrientation> Orientations[] = {
    {ReportLineOrientation::Horizontal, "horizontal"}, {ReportLineOrientation::Vertical, "vertical"}};
const EnumName<ReportPictureMode> PictureModes[] = {
    {ReportPictureMode::Stretch, "stretch"}, {ReportPictureMode::KeepAspect, "keepAspect"},
    {ReportPictureMode::Center, "center"}};
const EnumName<ReportSymbology> Symbologies[] = {{ReportSymbology::QrCode, "qr"}};
const EnumName<ReportPaper> Papers[] = {{ReportPaper::Custom, "custom"}, {ReportPaper::A4, "A4"}};
const EnumName<ReportOrientation> PageOrientations[] = {
    {ReportOrientation::Portrait, "portrait"}, {ReportOrientation::Landscape, "landscape"}};

// A linear scan. A value missing from its table is written as an empty name, which choice would
// then refuse on reading.
template <typename E, size_t N>
QString nameOf(const EnumName<E> (&table)[N], E value)
{
    for (const auto& e : table)
        if (e.value == value)
            return QString::fromLatin1(e.name);
    return {};
}

// ---- writing -------------------------------------------------------------

QJsonObject fontToJson(const ReportFont& f)
{
    // Family and size are always written. The flags are written only when true, and the colour
    // only when it is not black, matching the defaults fontFromJson applies.
    QJsonObject o{{"family", f.family}, {"size", f.size}};
    if (f.bold)
        o["bold"] = true;
    if (f.italic)
        o["italic"] = true;
    if (f.underline)
        o["underline"] = true;
    if (f.color != QColor(Qt::black))
        o["color"] = f.color.name(QColor::HexArgb);
    return o;
}

QJsonObject componentToJson(const ReportComponent& c)
{
    QJsonObject o{{"type", nameOf(ComponentTypes, c.type)},
                  {"name", c.name},
                  {"left", c.rect.left()},
                  {"top", c.rect.top()},
                  {"width", c.rect.width()},
                  {"height", c.rect.height()}};
    if (!c.visible)
        o["visible"] = false;
    // Alignment, vertical alignment and word wrap are written only for these four text types. The
    // font is written for these and also for rich text, lines and shapes. Pictures and barcodes
    // get no font key and read back with the component's default font.
    const bool textual = c.type == ReportComponentType::Label || c.type == ReportComponentType::DataText
        || c.type == ReportComponentType::Computed || c.type == ReportComponentType::SystemVariable;
    if (textual || c.type == ReportComponentType::RichText || c.type == ReportComponentType::Line
        || c.type == ReportComponentType::Shape)
        o["font"] = fontToJson(c.font);
    if (textual) {
        o["align"] = nameOf(Aligns, c.align);
        if (c.valign != ReportVAlign::Top)
            o["valign"] = nameOf(VAligns, c.valign);
        if (c.wordWrap)
            o["wordWrap"] = true;
    }
    // Written when true, and always for rich text. The reader defaults grows to true for rich text
    // and to false otherwise, so an omitted false would read back as true for rich text.
    if (c.grows || c.type == ReportComponentType::RichText)  // rich text grows unless told otherwise
        o["grows"] = c.grows;
    switch (c.type) {
    case ReportComponentType::Label:
        o["text"] = c.text;
        break;
    case ReportComponentType::DataText:
        o["field"] = c.field;
        if (!c.format.isEmpty())
            o["format"] = c.format;
        if (c.aggregate != ReportAggregate::None)
            o["aggregate"] = nameOf(Aggregates, c.aggregate);
        break;
    case ReportComponentType::Computed:
        o["field"] = c.field;
        o["rule"] = c.rule;
        if (!c.format.isEmpty())
            o["format"] = c.format;
        break;
    case ReportComponentType::SystemVariable:
        o["variable"] = nameOf(Variables, c.variable);
        if (!c.text.isEmpty())
            o["text"] = c.text;
        break;
    case ReportComponentType::RichText: {
        QJsonArray paragraphs;
        for (const auto& p : c.paragraphs) {
            // Paragraph bold and align are written only when they differ from the reader's
            // defaults (false, left); size is always written.
            QJsonObject po{{"text", p.text}, {"size", p.size}};
            if (p.bold)
                po["bold"] = true;
            if (p.align != ReportAlign::Left)
                po["align"] = nameOf(Aligns, p.align);
            paragraphs.append(po);
        }
        o["paragraphs"] = paragraphs;
        break;
    }
    case ReportComponentType::Picture:
        o["mode"] = nameOf(PictureModes, c.pictureMode);
        o["centred"] = c.centred;
        if (!c.picture.isEmpty())
            o["picture"] = QString::fromLatin1(c.picture.toBase64());
        break;
    case ReportComponentType::Line:
        o["style"] = nameOf(LineStyles, c.lineStyle);
        o["orientation"] = nameOf(Orientations, c.lineOrientation);
        o["weight"] = c.weight;
        break;
    case ReportComponentType::Shape:
        if (c.fill.isValid())
            o["fill"] = c.fill.name(QColor::HexArgb);
        o["border"] = c.border;
        o["weight"] = c.weight;
        break;
    case ReportComponentType::Barcode:
        o["field"] = c.field;
        o["symbology"] = nameOf(Symbologies, c.symbology);
        o["centred"] = c.centred;
        if (!c.format.isEmpty())
            o["format"] = c.format;
        break;
    }
    return o;
}

QJsonObject bandToJson(const ReportBand& b)
{
    QJsonArray components;
    for (const auto& c : b.components)
        components.append(componentToJson(c));
    // Height and grows are always written. Visibility is written only when the band is hidden,
    // since the reader defaults it to true.
    QJsonObject o{{"name", b.name}, {"height", b.height}, {"grows", b.grows}, {"components", components}};
    if (!b.visible)
        o["visible"] = false;
    return o;
}

// ---- reading -------------------------------------------------------------

[[noreturn]] void fail(const QString& where, const QString& what)
{
    // Every reading error goes through here, with the place (e.g. a band and a component) and the
    // complaint.
    throw ETavoReportTemplateException(QStringLiteral("Modelo de impressão inválido: %1: %2").arg(where, what));
}

// A JSON object read property by property; finish() refuses what was not read.
class Reader {
public:
    // Holds one JSON object. The typed getters below all pass through take(), and finish() is
    // called once, after every known key has been taken.
    Reader(QJsonObject object, QString where) : m_object(std::move(object)), m_where(std::move(where)) {}

    const QString& where() const { return m_where; }
    bool has(const char* key) const { return m_object.contains(QLatin1String(key)); }

    QJsonValue take(const char* key, QJsonValue::Type type, bool required)
    {
        const QString k = QString::fromLatin1(key);
        // The key is marked seen before the checks. A present key of the wrong type fails even for
        // an optional property, so "size": "10" is refused rather than replaced by the default.
        m_seen.insert(k);
        const QJsonValue v = m_object.value(k);
        if (v.isUndefined()) {
            if (required)
                fail(m_where, QStringLiteral("falta a propriedade \"%1\".").arg(k));
            return v;
        }
        if (v.type() != type)
            fail(m_where, QStringLiteral("a propriedade \"%1\" deve ser %2.").arg(k, typeName(type)));
        return v;
    }

    QString string(const char* key, const QString& otherwise = {}, bool required = false)
    {
        const QJsonValue v = take(key, QJsonValue::String, required);
        return v.isUndefined() ? otherwise : v.toString();
    }
    double number(const char* key, double otherwise = 0, bool required = false)
    {
        const QJsonValue v = take(key, QJsonValue::Double, required);
        return v.isUndefined() ? otherwise : v.toDouble();
    }
    bool boolean(const char* key, bool otherwise)
    {
        const QJsonValue v = take(key, QJsonValue::Bool, false);
        return v.isUndefined() ? otherwise : v.toBool();
    }
    QJsonObject object(const char* key, bool required = false)
    {
        return take(key, QJsonValue::Object, required).toObject();
    }
    QJsonArray array(const char* key, bool required = false)
    {
        return take(key, QJsonValue::Array, required).toArray();
    }
    template <typename E, size_t N>
    E choice(const char* key, const EnumName<E> (&table)[N], E otherwise, bool required = false)
    {
        // Names match without regard to case, so "Center" or "a4" are accepted. An unknown name
        // fails with the list of allowed names.
        const QJsonValue v = take(key, QJsonValue::String, required);
        if (v.isUndefined())
            return otherwise;
        QStringList names;
        for (const auto& e : table) {
            if (v.toString().compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
                return e.value;
            names << QString::fromLatin1(e.name);
        }
        fail(m_where, QStringLiteral("o valor \"%1\" da propriedade \"%2\" não é um de: %3.")
                          .arg(v.toString(), QString::fromLatin1(key), names.join(QStringLiteral(", "))));
    }
    QColor color(const char* key, const QColor& otherwise)
    {
        const QJsonValue v = take(key, QJsonValue::String, false);
        if (v.isUndefined())
            return otherwise;
        // Accepts whatever QColor::fromString accepts, names and hex forms alike. Anything else
        // fails instead of becoming black.
        const QColor c = QColor::fromString(v.toString());
        if (!c.isValid())
            fail(m_where, QStringLiteral("a cor \"%1\" não é válida.").arg(v.toString()));
        return c;
    }

    void finish() const
    {
        // A misspelt key such as "colour" fails here as an unknown property instead of being
        // ignored.
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it)
            if (!m_seen.contains(it.key()))
                fail(m_where, QStringLiteral("propriedade desconhecida \"%1\".").arg(it.key()));
    }

private:
    // Gives the wording of the type for error texts; other JSON types fall to the last case.
    static QString typeName(QJsonValue::Type type)
    {
        switch (type) {
        case QJsonValue::String:
            return QStringLiteral("um texto");
        case QJsonValue::Double:
            return QStringLiteral("um número");
        case QJsonValue::Bool:
            return QStringLiteral("true ou false");
        case QJsonValue::Object:
            return QStringLiteral("um objeto");
        case QJsonValue::Array:
            return QStringLiteral("uma lista");
        default:
            return QStringLiteral("de outro tipo");
        }
    }

    QJsonObject m_object;
    QString m_where;
    QSet<QString> m_seen;
};

ReportFont fontFromJson(const QJsonObject& o, const QString& where)
{
    // Family and size default to ReportFont's own values when left out; bold, italic and underline
    // default to false, and colour to black.
    Reader r(o, where + QStringLiteral(", fonte"));
    ReportFont f;
    f.family = r.string("family", f.family);
    f.size = r.number("size", f.size);
    f.bold = r.boolean("bold", false);
    f.italic = r.boolean("italic", false);
    f.underline = r.boolean("underline", false);
    f.color = r.color("color", Qt::black);
    r.finish();
    return f;
}

ReportComponent componentFromJson(const QJsonValue& value, const QString& bandWhere, int index)
{
    // Errors about a component name its band and its 1-based number when the entry is not an
    // object.
    if (!value.isObject())
        fail(bandWhere, QStringLiteral("o componente %1 não é um objeto.").arg(index + 1));
    const QJsonObject object = value.toObject();
    // The raw name is read before the Reader exists only to label errors. The component's 1-based
    // number stands in when the name is empty or missing.
    const QString name = object.value(QStringLiteral("name")).toString();
    Reader r(object, QStringLiteral("%1, componente \"%2\"").arg(bandWhere, name.isEmpty() ? QString::number(index + 1) : name));
    ReportComponent c;
    c.type = r.choice("type", ComponentTypes, ReportComponentType::Label, true);
    c.name = r.string("name", {}, true);
    c.rect = QRectF(r.number("left", 0, true), r.number("top", 0, true), r.number("width", 0, true),
                    r.number("height", 0, true));
    c.visible = r.boolean("visible", true);
    // An absent font leaves c.font at the component's default. When present, it must be an object
    // and is read strictly.
    if (r.has("font"))
        c.font = fontFromJson(r.object("font"), r.where());
    // Every property is taken whatever the component type, so finish() accepts a property that
    // does not apply, such as a "rule" on a label. Such a property is stored but not written back
    // by componentToJson.
    c.align = r.choice("align", Aligns, ReportAlign::Left);
    c.valign = r.choice("valign", VAligns, ReportVAlign::Top);
    c.wordWrap = r.boolean("wordWrap", false);
    // Defaults to true only for rich text, the counterpart of the writer's rule for grows.
    c.grows = r.boolean("grows", c.type == ReportComponentType::RichText);
    c.text = r.string("text");
    // Data text, computed text and barcodes must name a field. Computed text also needs a rule,
    // system variables need a variable, and rich text needs a paragraph list.
    const bool needsField = c.type == ReportComponentType::DataText || c.type == ReportComponentType::Computed
        || c.type == ReportComponentType::Barcode;
    c.field = r.string("field", {}, needsField);
    c.format = r.string("format");
    c.aggregate = r.choice("aggregate", Aggregates, ReportAggregate::None);
    c.rule = r.string("rule", {}, c.type == ReportComponentType::Computed);
    c.variable = r.choice("variable", Variables, ReportSystemVariable::PrintDateTime,
                          c.type == ReportComponentType::SystemVariable);
    const QJsonArray paragraphs = r.array("paragraphs", c.type == ReportComponentType::RichText);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (!paragraphs[i].isObject())
            fail(r.where(), QStringLiteral("o parágrafo %1 não é um objeto.").arg(i + 1));
        // Each paragraph gets its own Reader, so an unknown key inside one fails and names the
        // paragraph's 1-based number.
        Reader pr(paragraphs[i].toObject(), QStringLiteral("%1, parágrafo %2").arg(r.where()).arg(i + 1));
        ReportParagraph p;
        p.text = pr.string("text", {}, true);
        // A paragraph without a size takes the component font's size, so the font must be read
        // before the paragraphs.
        p.size = pr.number("size", c.font.size);
        p.bold = pr.boolean("bold", false);
        p.align = pr.choice("align", Aligns, ReportAlign::Left);
        pr.finish();
        c.paragraphs.push_back(p);
    }
    const QString picture = r.string("picture");
    if (!picture.isEmpty()) {
        // Decoding is strict: any character outside Base64 fails instead of being skipped. An
        // empty or missing picture leaves c.picture untouched.
        auto decoded = QByteArray::fromBase64Encoding(picture.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(r.where(), QStringLiteral("a imagem não está em Base64 válido."));
        c.picture = *decoded;
    }
    c.pictureMode = r.choice("mode", PictureModes, ReportPictureMode::Stretch);
    c.centred = r.boolean("centred", true);
    c.lineStyle = r.choice("style", LineStyles, ReportLineStyle::Solid);
    c.lineOrientation = r.choice("orientation", Orientations, ReportLineOrientation::Horizontal);
    // Without a weight, the component keeps its default weight.
    c.weight = r.number("weight", c.weight);
    c.fill = r.color("fill", QColor());
    c.border = r.boolean("border", false);
    c.symbology = r.choice("symbology", Symbologies, ReportSymbology::QrCode);
    r.finish();
    return c;
}

ReportBand bandFromJson(const QJsonObject& o, const QString& defaultName)
{
    // The error label uses the band's name when given, else the default name the caller passes,
    // e.g. "Detail".
    Reader r(o, QStringLiteral("banda \"%1\"").arg(o.value(QStringLiteral("name")).toString(defaultName)));
    ReportBand b;
    b.name = r.string("name", defaultName);
    // A band may omit everything: it then has height 0, grows, is visible and has no components.
    b.height = r.number("height", 0);
    b.grows = r.boolean("grows", true);
    b.visible = r.boolean("visible", true);
    const QJsonArray components = r.array("components");
    for (int i = 0; i < components.size(); ++i)
        b.components.push_back(componentFromJson(components[i], r.where(), i));
    r.finish();
    return b;
}

} // namespace

QByteArray layoutToJson(const ReportLayout& layout)
{
    const ReportPageSetup& p = layout.page;
    QJsonObject page{{"documentName", p.documentName},
                     {"paper", nameOf(Papers, p.paper)},
                     {"orientation", nameOf(PageOrientations, p.orientation)},
                     {"width", p.width},
                     {"height", p.height},
                     {"margins",
                      QJsonObject{{"top", p.margins.top}, {"bottom", p.margins.bottom}, {"left", p.margins.left},
                                  {"right", p.margins.right}}},
                     {"columnWidth", p.columnWidth}};
    QJsonObject rules;
    // Each rule becomes an object holding its cases (case key to text) and its otherwise text.
    for (auto it = layout.rules.cbegin(); it != layout.rules.cend(); ++it) {
        QJsonObject cases;
        for (auto c = it->cases.cbegin(); c != it->cases.cend(); ++c)
            cases[c.key()] = c.value();
        rules[it.key()] = QJsonObject{{"cases", cases}, {"otherwise", it->otherwise}};
    }
    QJsonArray groups;
    // Groups are written in vector order and read back in the same order, so the order of nesting
    // is kept.
    for (const auto& g : layout.groups)
        groups.append(QJsonObject{{"name", g.name},
                                  {"field", g.field},
                                  {"newPage", g.newPage},
                                  {"keepTogether", g.keepTogether},
                                  {"reprintHeader", g.reprintHeader},
                                  {"header", bandToJson(g.header)},
                                  {"footer", bandToJson(g.footer)}});
    QJsonObject root{{"format", FormatTag},
                     {"version", ReportLayout::FormatVersion},
                     {"name", layout.name},
                     {"page", page},
                     {"rules", rules},
                     {"title", bandToJson(layout.title)},
                     {"pageHeader", bandToJson(layout.pageHeader)},
                     {"groups", groups},
                     {"detail", bandToJson(layout.detail)},
                     {"summary", bandToJson(layout.summary)},
                     {"pageFooter", bandToJson(layout.pageFooter)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReportLayout layoutFromJson(const QByteArray& json)
{
    // Empty or whitespace-only input gets its own message instead of a JSON parse error.
    if (json.trimmed().isEmpty())
        throw ETavoReportTemplateException(QStringLiteral("Modelo de impressão inválido: o modelo está vazio."));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Parse errors report Qt's message and the byte offset where parsing failed.
    if (error.error != QJsonParseError::NoError)
        throw ETavoReportTemplateException(QStringLiteral("Modelo de impressão ilegível: %1 (posição %2).")
                                               .arg(error.errorString())
                                               .arg(error.offset));
    if (!document.isObject())
        throw ETavoReportTemplateException(QStringLiteral("Modelo de impressão inválido: o documento não é um objeto JSON."));
    Reader r(document.object(), QStringLiteral("modelo"));
    const QString format = r.string("format", {}, true);
    // The tag and version are checked before anything else is read, so a file in another format
    // fails on those checks first.
    if (format != FormatTag)
        fail(r.where(), QStringLiteral("o formato \"%1\" não é um modelo de impressão deste sistema.").arg(format));
    const double version = r.number("version", 0, true);
    // The version must equal ReportLayout::FormatVersion exactly; neither older nor newer versions
    // are read.
    if (version != ReportLayout::FormatVersion)
        fail(r.where(), QStringLiteral("a versão %1 do formato não é suportada (esperada %2).")
                            .arg(version)
                            .arg(ReportLayout::FormatVersion));
    ReportLayout layout;
    layout.name = r.string("name");

    Reader page(r.object("page", true), QStringLiteral("página"));
    ReportPageSetup& p = layout.page;
    p.documentName = page.string("documentName", p.documentName);
    p.paper = page.choice("paper", Papers, ReportPaper::Custom, true);
    p.orientation = page.choice("orientation", PageOrientations, ReportOrientation::Portrait);
    // A4 paper gets 210 × 297 mm when the sizes are left out; custom paper must state both.
    if (p.paper == ReportPaper::A4) {
        p.width = page.number("width", 210);
        p.height = page.number("height", 297);
    } else {
        p.width = page.number("width", 0, true);
        p.height = page.number("height", 0, true);
    }
    p.columnWidth = page.number("columnWidth", 0);
    // Without a margins object, the page keeps its default margins. With one, any missing side is
    // 0.
    if (page.has("margins")) {
        Reader m(page.object("margins"), QStringLiteral("margens"));
        p.margins.top = m.number("top", 0);
        p.margins.bottom = m.number("bottom", 0);
        p.margins.left = m.number("left", 0);
        p.margins.right = m.number("right", 0);
        m.finish();
    }
    page.finish();

    // Rules are optional. Each rule's value must be an object with optional cases and an optional
    // otherwise.
    const QJsonObject rules = r.object("rules");
    for (auto it = rules.constBegin(); it != rules.constEnd(); ++it) {
        if (!it->isObject())
            fail(QStringLiteral("regra \"%1\"").arg(it.key()), QStringLiteral("não é um objeto."));
        Reader rr(it->toObject(), QStringLiteral("regra \"%1\"").arg(it.key()));
        ReportRule rule;
        const QJsonObject cases = rr.object("cases");
        for (auto c = cases.constBegin(); c != cases.constEnd(); ++c) {
            // Case values must be texts; a number or boolean case is refused rather than
            // converted.
            if (!c->isString())
                fail(rr.where(), QStringLiteral("o caso \"%1\" deve ser um texto.").arg(c.key()));
            rule.cases.insert(c.key(), c->toString());
        }
        rule.otherwise = rr.string("otherwise");
        rr.finish();
        layout.rules.insert(it.key(), rule);
    }

    // A present key goes through object(), which marks it seen and checks that it is an object. A
    // missing band becomes an empty band under its default name.
    auto band = [&r](const char* key, const QString& defaultName) {
        return r.has(key) ? bandFromJson(r.object(key), defaultName)
                          : (r.take(key, QJsonValue::Object, false), ReportBand{defaultName, 0, true, true, {}});
    };
    // Bands are read in this fixed order, so when several are broken, the first one here is the
    // one reported.
    layout.title = band("title", QStringLiteral("Title"));
    layout.pageHeader = band("pageHeader", QStringLiteral("PageHeader"));
    layout.detail = band("detail", QStringLiteral("Detail"));
    layout.summary = band("summary", QStringLiteral("Summary"));
    layout.pageFooter = band("pageFooter", QStringLiteral("PageFooter"));

    const QJsonArray groups = r.array("groups");
    for (int i = 0; i < groups.size(); ++i) {
        if (!groups[i].isObject())
            fail(r.where(), QStringLiteral("o grupo %1 não é um objeto.").arg(i + 1));
        Reader gr(groups[i].toObject(), QStringLiteral("grupo %1").arg(i + 1));
        ReportGroup g;
        // Names default to "Group1", "Group2" and so on by 1-based position. The default header
        // and footer names append "Header" or "Footer" to the group's name.
        g.name = gr.string("name", QStringLiteral("Group%1").arg(i + 1));
        // Every group must name the field it groups by.
        g.field = gr.string("field", {}, true);
        g.newPage = gr.boolean("newPage", false);
        g.keepTogether = gr.boolean("keepTogether", false);
        g.reprintHeader = gr.boolean("reprintHeader", false);
        g.header = gr.has("header") ? bandFromJson(gr.object("header"), g.name + QStringLiteral("Header"))
                                    : ReportBand{g.name + QStringLiteral("Header"), 0, true, true, {}};
        g.footer = gr.has("footer") ? bandFromJson(gr.object("footer"), g.name + QStringLiteral("Footer"))
                                    : ReportBand{g.name + QStringLiteral("Footer"), 0, true, true, {}};
        gr.take("header", QJsonValue::Object, false);
        gr.take("footer", QJsonValue::Object, false);
        gr.finish();
        layout.groups.push_back(std::move(g));
    }
    r.finish();
    // Unknown root keys are refused before validate() checks the assembled layout as a whole.
    layout.validate();
    return layout;
}

} // namespace tavo
