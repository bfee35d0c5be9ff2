/*
 * Implements the page geometry, name lookup, pre-print adjustments and validation of a banded
 * layout. The geometry methods swap width and height for landscape and narrow the body to the
 * column width, and validate checks its limits against those derived sizes. Every walk over the
 * layout goes through bands(), which lists title, page header, group headers outermost first,
 * detail, group footers innermost first, summary and page footer. component, band, fieldsUsed and
 * validate all follow that order, so a lookup returns the first match in it. The setters change
 * the found component in place and return false when no component has that name.
 */
#include "reportengine/Tavo.Report.Layout.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>

namespace tavo {

double ReportPageSetup::paperWidth() const
{
    return orientation == ReportOrientation::Portrait ? width : height;
}

double ReportPageSetup::paperHeight() const
{
    return orientation == ReportOrientation::Portrait ? height : width;
}

double ReportPageSetup::bodyWidth() const
{
    const double between = paperWidth() - margins.left - margins.right;
    // A4 portrait with 6.35 mm margins leaves 197.3 mm; a columnWidth of 80 gives 80, and 250 is
    // capped at 197.3. Zero or a negative width gives the full 197.3, but validate rejects a
    // negative one.
    return columnWidth > 0 ? std::min(columnWidth, between) : between;
}

double ReportPageSetup::bodyHeight() const
{
    return paperHeight() - margins.top - margins.bottom;
}

QStringList mergeFields(const QString& text)
{
    // Captures the text between << and >> when it holds no angle bracket. "<<NOME>> e << TOTAL >>"
    // gives NOME and TOTAL after trimming. Duplicates are kept, and "<<>>" yields an empty name.
    static const QRegularExpression marker(QStringLiteral("<<([^<>]*)>>"));
    QStringList names;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        names << it.next().captured(1).trimmed();
    return names;
}

std::vector<ReportBand*> ReportLayout::bands()
{
    std::vector<ReportBand*> all{&title, &pageHeader};
    for (auto& g : groups)
        all.push_back(&g.header);
    all.push_back(&detail);
    // Footers are added in reverse so they close in nesting order: groups A, B give header A,
    // header B, detail, footer B, footer A.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        all.push_back(&it->footer);
    all.push_back(&summary);
    all.push_back(&pageFooter);
    return all;
}

std::vector<const ReportBand*> ReportLayout::bands() const
{
    std::vector<const ReportBand*> all;
    // Reuses the non-const list; the pointers are only read through const.
    for (ReportBand* b : const_cast<ReportLayout*>(this)->bands())
        all.push_back(b);
    return all;
}

ReportComponent* ReportLayout::component(const QString& componentName)
{
    for (ReportBand* b : bands())
        for (auto& c : b->components)
            if (c.name.compare(componentName, Qt::CaseInsensitive) == 0)
                return &c;
    return nullptr;
}

const ReportComponent* ReportLayout::component(const QString& componentName) const
{
    return const_cast<ReportLayout*>(this)->component(componentName);
}

ReportBand* ReportLayout::band(const QString& bandName)
{
    for (ReportBand* b : bands())
        if (!b->name.isEmpty() && b->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

bool ReportLayout::setVisible(const QString& componentName, bool visible)
{
    ReportComponent* c = component(componentName);
    if (!c)
        return false;
    c->visible = visible;
    return true;
}

bool ReportLayout::setText(const QString& componentName, const QString& text)
{
    ReportComponent* c = component(componentName);
    if (!c)
        return false;
    if (c->type == ReportComponentType::RichText)
        c->paragraphs = {ReportParagraph{text, c->font.size, c->font.bold, c->align}};
    else
        c->text = text;
    return true;
}

bool ReportLayout::setPicture(const QString& componentName, const QByteArray& encodedImage)
{
    ReportComponent* c = component(componentName);
    if (!c)
        return false;
    // An empty array is accepted and clears the picture. Data QImage cannot decode throws
    // ETavoReportException and leaves the picture unchanged.
    if (!encodedImage.isEmpty() && QImage::fromData(encodedImage).isNull())
        throw ETavoReportException(
            QStringLiteral("A imagem informada para o componente \"%1\" não é uma imagem válida.").arg(componentName));
    c->picture = encodedImage;
    return true;
}

QStringList ReportLayout::fieldsUsed() const
{
    QStringList fields;
    auto add = [&fields](const QString& f) {
        // Names are deduplicated ignoring case, and the first spelling seen is kept: group fields
        // first, then component fields and merge markers in band order.
        if (!f.isEmpty() && !fields.contains(f, Qt::CaseInsensitive))
            fields << f;
    };
    for (const auto& g : groups)
        add(g.field);
    for (const ReportBand* b : bands())
        for (const auto& c : b->components) {
            add(c.field);
            for (const auto& p : c.paragraphs)
                for (const QString& f : mergeFields(p.text))
                    add(f);
        }
    return fields;
}

namespace {

[[noreturn]] void invalid(const QString& what)
{
    // Every failure of validate goes through here, so callers catch a single
    // ETavoReportTemplateException type with a common prefix.
    throw ETavoReportTemplateException(QStringLiteral("Modelo de impressão inválido: %1").arg(what));
}

QString describe(const ReportBand& band, const ReportComponent& c)
{
    return QStringLiteral("componente \"%1\" da banda \"%2\"").arg(c.name, band.name);
}

} // namespace

void ReportLayout::validate() const
{
    const ReportPageSetup& p = page;
    if (p.width <= 0 || p.height <= 0)
        invalid(QStringLiteral("o tamanho do papel (%1 x %2 mm) deve ser positivo.").arg(p.width).arg(p.height));
    if (p.margins.top < 0 || p.margins.bottom < 0 || p.margins.left < 0 || p.margins.right < 0)
        invalid(QStringLiteral("as margens não podem ser negativas."));
    // Example: an 80 mm wide paper with 40 mm left and right margins leaves 0 mm and is rejected.
    if (p.bodyWidth() <= 0 || p.bodyHeight() <= 0)
        invalid(QStringLiteral("as margens (%1, %2, %3, %4 mm) não deixam área para impressão no papel de %5 x %6 mm.")
                    .arg(p.margins.top).arg(p.margins.bottom).arg(p.margins.left).arg(p.margins.right)
                    .arg(p.paperWidth()).arg(p.paperHeight()));
    if (p.columnWidth < 0)
        invalid(QStringLiteral("a largura da coluna não pode ser negativa."));

    // Only visible page bands count. On A4 with the default margins the body is 284.3 mm, so a 150
    // mm header plus a 140 mm footer (290) fails.
    double fixedBands = pageHeader.visible ? pageHeader.height : 0;
    fixedBands += pageFooter.visible ? pageFooter.height : 0;
    if (fixedBands >= p.bodyHeight())
        invalid(QStringLiteral("o cabeçalho e o rodapé de página (%1 mm) não cabem na página (%2 mm).")
                    .arg(fixedBands).arg(p.bodyHeight()));

    for (const auto& g : groups)
        if (g.field.trimmed().isEmpty())
            invalid(QStringLiteral("o grupo \"%1\" não informa o campo de agrupamento.").arg(g.name));

    // Names must be unique across the whole layout. Keys are upper-cased, so "Total" and "TOTAL"
    // collide.
    QSet<QString> names;
    for (const ReportBand* b : bands()) {
        if (b->height < 0)
            invalid(QStringLiteral("a banda \"%1\" tem altura negativa.").arg(b->name));
        for (const auto& c : b->components) {
            if (c.name.trimmed().isEmpty())
                invalid(QStringLiteral("um componente da banda \"%1\" não tem nome.").arg(b->name));
            const QString key = c.name.toUpper();
            if (names.contains(key))
                invalid(QStringLiteral("o nome de componente \"%1\" aparece mais de uma vez.").arg(c.name));
            names.insert(key);
            if (c.rect.width() < 0 || c.rect.height() < 0)
                invalid(QStringLiteral("%1 tem largura ou altura negativa.").arg(describe(*b, c)));
            if (c.rect.left() < 0 || c.rect.top() < 0)
                invalid(QStringLiteral("%1 tem posição negativa.").arg(describe(*b, c)));
            // Only single-font text components need a positive font size; rich text is checked per
            // paragraph below.
            const bool needsFont = c.type == ReportComponentType::Label || c.type == ReportComponentType::DataText
                || c.type == ReportComponentType::Computed || c.type == ReportComponentType::SystemVariable;
            if (needsFont && c.font.size <= 0)
                invalid(QStringLiteral("%1 tem tamanho de fonte inválido.").arg(describe(*b, c)));
            switch (c.type) {
            case ReportComponentType::DataText:
            case ReportComponentType::Barcode:
                if (c.field.trimmed().isEmpty())
                    invalid(QStringLiteral("%1 não informa o campo de dados.").arg(describe(*b, c)));
                break;
            case ReportComponentType::Computed:
                if (c.field.trimmed().isEmpty())
                    invalid(QStringLiteral("%1 não informa o campo de dados.").arg(describe(*b, c)));
                // The rule name must match a key of rules exactly, since the QMap lookup is
                // case-sensitive.
                if (!rules.contains(c.rule))
                    invalid(QStringLiteral("%1 usa a regra \"%2\", que o modelo não define.").arg(describe(*b, c), c.rule));
                break;
            case ReportComponentType::RichText:
                for (const auto& para : c.paragraphs)
                    if (para.size <= 0)
                        invalid(QStringLiteral("%1 tem parágrafo com tamanho de fonte inválido.").arg(describe(*b, c)));
                break;
            case ReportComponentType::Picture:
                if (!c.picture.isEmpty() && QImage::fromData(c.picture).isNull())
                    invalid(QStringLiteral("a imagem do %1 não pôde ser lida.").arg(describe(*b, c)));
                break;
            default:
                break;
            }
        }
    }
}

} // namespace tavo
