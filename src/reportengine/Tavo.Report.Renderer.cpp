#include "reportengine/Tavo.Report.Renderer.h"

#include "reportengine/Tavo.Report.Barcode.h"
#include "reportengine/Tavo.Report.Format.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <cmath>

namespace tavo {

// The detail lines of a report rendered with ReportBodies::WhenShown, laid
// out page by page when first asked for.
struct RenderedBodies {
    virtual ~RenderedBodies() = default;
    // Every item of a page: `placed` (the page's own items) with its detail
    // lines laid out where they were placed.
    virtual const std::vector<RenderedItem>& items(int pageIndex, const std::vector<RenderedItem>& placed) const = 0;
};

namespace {

// Painting and measuring work in thousandths of a millimetre, so that fonts can
// be sized in whole "pixels" of that unit whatever the device.
constexpr double UnitsPerMm = ReportUnitsPerMm;
constexpr double MmPerPoint = 25.4 / 72.0;
constexpr double Epsilon = 1e-6;

double pointsToUnits(double points) { return points * MmPerPoint * UnitsPerMm; }

} // namespace

QString installedFontFamily(const QString& designFamily)
{
    static const QHash<QString, QString> faces{
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
    };
    return faces.value(designFamily.trimmed().toLower(), designFamily);
}

QFont reportQFont(const ReportFont& font, double size, bool bold)
{
    QFont f(installedFontFamily(font.family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pointsToUnits(size > 0 ? size : font.size)))));
    f.setBold(font.bold || bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Latin texts need no shaping rules: skipping them lays long reports
    // out and paints them faster; every width is measured the same way.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

namespace {

// A band laid out for one row: its height and its items, relative to the
// band's top-left corner.
struct LaidBand {
    double height = 0;
    std::vector<RenderedItem> items;
    QStringList cutTexts;  // components whose text was cut at their box
    bool heightOnly = false;  // texts are measured, not placed
};

struct TextLine {
    QString text;
    double top = 0;      // mm from the text block's top
    double height = 0;   // mm
    double baseline = 0; // mm from the line's top
};

// What breakLines depends on.
struct LineKey {
    QString text;
    QString family;
    int pixelSize = 0;
    int flags = 0;  // bold, italic, underline, wrap
    double widthMm = 0;
    double startTop = 0;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.family, key.pixelSize, key.flags, key.widthMm, key.startTop);
}

// A report font as it is measured and painted. Building a font and its
// metrics for every text is most of the time a long report takes, so each
// font of a report is built once (`FontBook`).
struct Face {
    QFont font;
    QFontMetricsF metrics;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm

    explicit Face(const ReportFont& design)
        : font(reportQFont(design)), metrics(font), lineHeight(metrics.lineSpacing() / UnitsPerMm),
          ascent(metrics.ascent() / UnitsPerMm)
    {
    }
};

// The fonts one report (or one painting of it) uses; a report has a handful.
class FontBook {
public:
    const Face& face(const ReportFont& font)
    {
        for (const auto& [design, face] : m_faces)
            if (design.size == font.size && design.bold == font.bold && design.italic == font.italic
                && design.underline == font.underline && design.family == font.family)
                return *face;
        m_faces.emplace_back(font, std::make_unique<Face>(font));
        return *m_faces.back().second;
    }

private:
    std::vector<std::pair<ReportFont, std::unique_ptr<Face>>> m_faces;
};

// Whether `para` is surely no wider than `widthUnits`: printable Latin-1
// characters (which the report fonts hold, without tabs or control
// characters) each at most the font's widest advance. Such a paragraph is one
// line as it stands, without shaping it.
bool surelyFits(QStringView para, const QFontMetricsF& metrics, double widthUnits)
{
    for (const QChar c : para)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.unicode() > 0xff)
            return false;
    return static_cast<double>(para.size()) * metrics.maxWidth() <= widthUnits;
}

// The one line of a paragraph that needs no breaking (no line break in it,
// and not wrapped or surely fitting), or nothing when it needs breaking.
std::optional<TextLine> unbrokenLine(const QString& text, const Face& face, double widthMm, bool wrap,
                                     double startTop)
{
    if (text.contains(u'\n'))
        return std::nullopt;
    if (!wrap || text.isEmpty() || widthMm <= 0)
        return TextLine{text, startTop, face.lineHeight, face.ascent};
    if (!surelyFits(text, face.metrics, widthMm * UnitsPerMm))
        return std::nullopt;
    qsizetype length = text.size();
    while (length > 0 && text[length - 1] == u' ')
        --length;
    return TextLine{length == text.size() ? text : text.left(length), startTop, face.lineHeight, face.ascent};
}

// Breaks `text` into lines no wider than `widthMm` (no limit when <= 0).
std::vector<TextLine> breakLines(const QString& text, const Face& face, double widthMm, bool wrap, double startTop)
{
    const double lineHeight = face.lineHeight;
    const double ascent = face.ascent;
    std::vector<TextLine> lines;
    double top = startTop;
    const QStringList paragraphs = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& para : paragraphs) {
        if (const auto line = unbrokenLine(para, face, widthMm, wrap, top)) {
            lines.push_back(*line);
            top += lineHeight;
            continue;
        }
        QTextLayout layout(para, face.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthMm * UnitsPerMm);
            QString piece = para.mid(line.textStart(), line.textLength());
            while (piece.endsWith(u' '))
                piece.chop(1);
            lines.push_back({piece, top, lineHeight, ascent});
            top += lineHeight;
        }
        layout.endLayout();
    }
    return lines;
}

QString variableText(ReportSystemVariable variable, const QDateTime& printedAt, int pageNumber, int pageTotal)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    switch (variable) {
    case ReportSystemVariable::PrintDateTime:
        return brazil.toString(printedAt, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case ReportSystemVariable::PrintDate:
        return brazil.toString(printedAt.date(), QStringLiteral("dd/MM/yyyy"));
    case ReportSystemVariable::PrintTime:
        return brazil.toString(printedAt.time(), QStringLiteral("HH:mm:ss"));
    case ReportSystemVariable::PageNumber:
        return QString::number(pageNumber);
    case ReportSystemVariable::PageNOfM:
        return QStringLiteral("Página %1 de %2").arg(pageNumber).arg(pageTotal);
    case ReportSystemVariable::PageCount:
        return QString::number(pageTotal);
    }
    return {};
}

bool isPageVariable(ReportSystemVariable v)
{
    return v == ReportSystemVariable::PageNumber || v == ReportSystemVariable::PageNOfM
        || v == ReportSystemVariable::PageCount;
}

// A detail band placed on its page whose items are laid out when the page is
// first shown.
struct LaterBand {
    int row = 0;
    double y = 0;       // where the band starts, mm from the paper's top
    double height = 0;  // the height it takes there
    size_t at = 0;      // how many of the page's own items were placed before it
};

class Engine {
public:
    // With `later`, the detail bands that can wait are only placed; `later`
    // receives them, one list per page.
    Engine(const ReportLayout& layout, const ReportData& data, const QDateTime& printedAt,
           std::vector<std::vector<LaterBand>>* later = nullptr)
        : m_layout(layout), m_data(data), m_printedAt(printedAt), m_later(later && canWait(layout.detail) ? later : nullptr)
    {
        m_report.page = layout.page;
        const ReportPageSetup& p = layout.page;
        m_left = p.margins.left;
        m_top = p.margins.top;
        m_footerHeight = layout.pageFooter.visible ? layout.pageFooter.height : 0;
        m_bottom = p.paperHeight() - p.margins.bottom - m_footerHeight;
        m_groupStart.assign(layout.groups.size(), 0);
        m_groupOpen.assign(layout.groups.size(), false);
    }

    RenderedReport run()
    {
        checkFields();
        indexGroups();
        const int rows = m_data.rowCount();
        const int groups = static_cast<int>(m_layout.groups.size());
        const Range all{0, rows};
        startPage(0);
        if (m_layout.title.visible)
            place(layoutBand(m_layout.title, 0, all), 0);
        for (int r = 0; r < rows; ++r) {
            int level = groups;
            for (int k = 0; k < groups; ++k)
                if (r == 0 || key(r, k) != key(r - 1, k)) {
                    level = k;
                    break;
                }
            if (r > 0)
                for (int k = groups - 1; k >= level; --k)
                    closeGroup(k, r);
            // Groups that start on a new page break once, before the first header
            // that opens here, so nested groups never leave a header alone on a page.
            bool breakPage = false;
            for (int k = level; k < groups; ++k)
                breakPage = breakPage || (m_layout.groups[static_cast<size_t>(k)].newPage && m_groupsOpenedOnce[k]);
            if (breakPage && m_pageHasBody)
                newPage(r);
            for (int k = level; k < groups; ++k)
                openGroup(k, r);
            if (m_layout.detail.visible && !(m_later && placeLater(r)))
                place(layoutBand(m_layout.detail, r, Range{r, r + 1}), r);
        }
        if (rows > 0)
            for (int k = groups - 1; k >= 0; --k)
                closeGroup(k, rows);
        if (m_layout.summary.visible)
            place(layoutBand(m_layout.summary, std::max(0, rows - 1), all), std::max(0, rows - 1));
        finishPage(std::max(0, rows - 1));
        resolvePageVariables();
        return std::move(m_report);
    }

    // The items of a detail band placed by placeLater(), where it was placed.
    std::vector<RenderedItem> layLater(const LaterBand& later) const
    {
        LaidBand band = layoutBand(m_layout.detail, later.row, Range{later.row, later.row + 1});
        const QRectF area(m_left, later.y, m_layout.page.bodyWidth(), later.height);
        for (auto& item : band.items) {
            item.rect.translate(m_left, later.y);
            item.bandRect = area;
        }
        return std::move(band.items);
    }

private:
    struct Range {
        int from = 0;
        int to = 0;
    };

    void checkFields() const
    {
        for (const auto& g : m_layout.groups)
            if (!m_data.hasField(g.field))
                throw ETavoReportException(
                    QStringLiteral("O campo \"%1\" do grupo \"%2\" não existe nos dados do relatório.").arg(g.field, g.name));
        for (const ReportBand* b : m_layout.bands())
            for (const auto& c : b->components) {
                QStringList fields;
                if (!c.field.isEmpty())
                    fields << c.field;
                for (const auto& p : c.paragraphs)
                    fields << mergeFields(p.text);
                for (const QString& f : fields)
                    if (!m_data.hasField(f))
                        throw ETavoReportException(
                            QStringLiteral("O campo \"%1\" usado pelo componente \"%2\" não existe nos dados do relatório.")
                                .arg(f, c.name));
            }
    }

    // Each row's group key of every level, and where the group of every level
    // that holds the row ends: read once, since pages ask again and again.
    void indexGroups()
    {
        const int rows = m_data.rowCount();
        const size_t groups = m_layout.groups.size();
        m_keys.assign(groups, {});
        m_groupEnds.assign(groups, {});
        for (size_t k = 0; k < groups; ++k) {
            const int column = m_data.fieldIndex(m_layout.groups[k].field);
            std::vector<QString>& keys = m_keys[k];
            keys.reserve(static_cast<size_t>(rows));
            // The key is the value's type and text; rows come sorted, so a
            // row mostly shares its key with the row above.
            int previousType = QMetaType::UnknownType;
            QString previousText;
            for (int r = 0; r < rows; ++r) {
                const QVariant v = m_data.value(r, column);
                if (v.isNull()) {
                    keys.emplace_back();
                    previousType = QMetaType::UnknownType;
                    continue;
                }
                QString text = v.toString();
                if (r > 0 && previousType == v.typeId() && previousText == text) {
                    keys.push_back(keys.back());
                    continue;
                }
                keys.push_back(QString::number(v.typeId()) + QLatin1Char(':') + text);
                previousType = v.typeId();
                previousText = std::move(text);
            }
        }
        for (size_t level = 0; level < groups; ++level) {
            std::vector<int>& ends = m_groupEnds[level];
            ends.assign(static_cast<size_t>(rows), rows);
            for (int r = rows - 2; r >= 0; --r) {
                bool same = true;
                for (size_t k = 0; k <= level && same; ++k)
                    same = m_keys[k][static_cast<size_t>(r + 1)] == m_keys[k][static_cast<size_t>(r)];
                ends[static_cast<size_t>(r)] = same ? ends[static_cast<size_t>(r + 1)] : r + 1;
            }
        }
    }

    const QString& key(int row, int level) const
    {
        return m_keys[static_cast<size_t>(level)][static_cast<size_t>(row)];
    }

    // First row after `start` that belongs to another group of `level` (or of any outer level).
    int groupEnd(int level, int start) const
    {
        return m_groupEnds[static_cast<size_t>(level)][static_cast<size_t>(start)];
    }

    void openGroup(int k, int r)
    {
        const ReportGroup& g = m_layout.groups[static_cast<size_t>(k)];
        const Range range{r, groupEnd(k, r)};
        m_groupStart[static_cast<size_t>(k)] = r;
        if (g.keepTogether && m_pageHasBody) {
            const double height = measureGroup(k, range);
            const double fresh = m_bottom - pageBodyStart(r);
            if (height > m_bottom - m_y + Epsilon && height <= fresh + Epsilon)
                newPage(r, true);
        }
        if (g.header.visible)
            place(layoutBand(g.header, r, range), r);
        m_groupOpen[static_cast<size_t>(k)] = true;
        m_groupsOpenedOnce[k] = true;
    }

    void closeGroup(int k, int endRow)
    {
        const ReportGroup& g = m_layout.groups[static_cast<size_t>(k)];
        m_groupOpen[static_cast<size_t>(k)] = false;
        if (g.footer.visible)
            place(layoutBand(g.footer, endRow - 1, Range{m_groupStart[static_cast<size_t>(k)], endRow}), endRow - 1);
    }

    // Height of a whole group: header, the inner groups' bands, details and footer.
    double measureGroup(int k, Range range) const
    {
        double total = 0;
        const int groups = static_cast<int>(m_layout.groups.size());
        for (int r = range.from; r < range.to; ++r) {
            for (int m = k; m < groups; ++m) {
                const ReportGroup& g = m_layout.groups[static_cast<size_t>(m)];
                const bool opens = r == range.from || (m > k && key(r, m) != key(r - 1, m));
                if (opens && g.header.visible)
                    total += layoutBand(g.header, r, Range{r, groupEnd(m, r)}, true).height;
            }
            if (m_layout.detail.visible)
                total += layoutBand(m_layout.detail, r, Range{r, r + 1}, true).height;
            for (int m = groups - 1; m >= k; --m) {
                const ReportGroup& g = m_layout.groups[static_cast<size_t>(m)];
                const bool closes = r + 1 == range.to || (m > k && key(r + 1, m) != key(r, m));
                if (closes && g.footer.visible) {
                    int start = r;
                    while (start > range.from && (m == k || key(start - 1, m) == key(r, m)))
                        --start;
                    total += layoutBand(g.footer, r, Range{start, r + 1}, true).height;
                }
            }
        }
        return total;
    }

    double pageBodyStart(int row) const
    {
        double y = m_top;
        if (m_layout.pageHeader.visible)
            y += layoutBand(m_layout.pageHeader, row, Range{0, m_data.rowCount()}, true).height;
        return y;
    }

    void startPage(int row)
    {
        m_report.pages.emplace_back();
        if (m_later)
            m_later->emplace_back();
        m_y = m_top;
        m_pageHasBody = false;
        if (m_layout.pageHeader.visible)
            put(layoutBand(m_layout.pageHeader, row, Range{0, m_data.rowCount()}));
        for (size_t k = 0; k < m_layout.groups.size(); ++k) {
            const ReportGroup& g = m_layout.groups[k];
            if (m_groupOpen[k] && g.reprintHeader && g.header.visible) {
                const int start = m_groupStart[k];
                put(layoutBand(g.header, start, Range{start, groupEnd(static_cast<int>(k), start)}));
            }
        }
    }

    void finishPage(int row, bool forSpace = false)
    {
        RenderedPage& page = m_report.pages.back();
        page.endedForSpace = forSpace;
        page.bodyBottom = m_y;
        page.bodyLimit = m_bottom;
        if (!m_layout.pageFooter.visible || m_layout.pageFooter.isEmpty())
            return;
        LaidBand footer = layoutBand(m_layout.pageFooter, row, Range{0, m_data.rowCount()});
        const double y = m_layout.page.paperHeight() - m_layout.page.margins.bottom - m_footerHeight;
        append(footer.items, y, footer.height);
    }

    void newPage(int row, bool forSpace = false)
    {
        finishPage(row, forSpace);
        startPage(row);
    }

    // Places a band's items at `y`; `height` is how much of the band this page holds.
    void append(std::vector<RenderedItem>& items, double y, double height)
    {
        auto& page = m_report.pages.back().items;
        const QRectF area(m_left, y, m_report.page.bodyWidth(), height);
        for (auto& item : items) {
            item.rect.translate(m_left, y);
            item.bandRect = area;
            page.push_back(std::move(item));
        }
        items.clear();
    }

    // A band can wait to be laid out when its height needs no more than its
    // growing texts, and laying it out later can neither fail nor depend on
    // the page it lands on (no sums, page numbers, pictures or codes).
    static bool canWait(const ReportBand& band)
    {
        for (const ReportComponent& c : band.components) {
            if (!c.visible)
                continue;
            switch (c.type) {
            case ReportComponentType::Label:
            case ReportComponentType::Computed:
            case ReportComponentType::Line:
            case ReportComponentType::Shape:
                break;
            case ReportComponentType::DataText:
                if (c.aggregate == ReportAggregate::Sum)
                    return false;
                break;
            case ReportComponentType::SystemVariable:
                if (isPageVariable(c.variable))
                    return false;
                break;
            default:
                return false;
            }
        }
        return true;
    }

    // place() for the detail band of `row`, keeping only where it goes: its
    // items are laid out when its page is shown (layLater). False when the
    // band must be laid out now: empty, or taller than a whole page.
    bool placeLater(int row)
    {
        const double height = layoutBand(m_layout.detail, row, Range{row, row + 1}, true).height;
        if (height <= Epsilon)
            return false;
        for (;;) {
            if (height <= m_bottom - m_y + Epsilon) {
                m_later->back().push_back(LaterBand{row, m_y, height, m_report.pages.back().items.size()});
                m_y += height;
                m_pageHasBody = true;
                return true;
            }
            if (!m_pageHasBody)
                return false;
            newPage(row, true);
        }
    }

    // Page header and reprinted group headers: placed without breaking pages.
    void put(LaidBand band)
    {
        append(band.items, m_y, band.height);
        m_report.pages.back().cutTexts << band.cutTexts;
        m_y += band.height;
    }

    // A body band: moves to a new page when it does not fit; a band taller than
    // a whole page is cut between its items and continues on the next pages.
    void place(LaidBand band, int row)
    {
        if (band.height <= Epsilon && band.items.empty())
            return;
        for (int guard = 0; guard < 10000; ++guard) {
            const double available = m_bottom - m_y;
            if (band.height <= available + Epsilon) {
                m_report.pages.back().cutTexts << band.cutTexts;
                append(band.items, m_y, band.height);
                m_y += band.height;
                m_pageHasBody = true;
                return;
            }
            if (m_pageHasBody) {
                newPage(row, true);
                continue;
            }
            // Fresh page and still too tall: cut at the lowest point no item crosses.
            double cut = available;
            for (bool moved = true; moved;) {
                moved = false;
                for (const auto& item : band.items) {
                    const QRectF r = item.rect.normalized();
                    if (r.top() < cut - Epsilon && r.bottom() > cut + Epsilon && r.top() > Epsilon) {
                        cut = r.top();
                        moved = true;
                    }
                }
            }
            if (cut <= Epsilon)
                cut = available;  // an item taller than the page: print what fits
            LaidBand rest;
            rest.height = band.height - cut;
            std::vector<RenderedItem> here;
            for (auto& item : band.items) {
                if (item.rect.normalized().top() < cut - Epsilon) {
                    here.push_back(std::move(item));
                } else {
                    item.rect.translate(0, -cut);
                    rest.items.push_back(std::move(item));
                }
            }
            append(here, m_y, cut);
            m_report.pages.back().cutTexts << band.cutTexts;
            m_y += cut;
            m_pageHasBody = true;
            band = std::move(rest);
            if (band.height <= Epsilon && band.items.empty())
                return;
            newPage(row, true);
        }
        throw ETavoReportException(QStringLiteral("O relatório não pôde ser paginado."));
    }

    QVariant fieldValue(const QString& field, int row) const
    {
        if (m_data.isEmpty())
            return {};
        return m_data.value(std::clamp(row, 0, m_data.rowCount() - 1), field);
    }

    // fieldValue of a component's field. The layout stays put while it
    // renders, so each component's column is looked up once.
    const QVariant& fieldValue(const ReportComponent& c, int row) const
    {
        static const QVariant none;
        if (m_data.isEmpty())
            return none;
        return m_data.value(std::clamp(row, 0, m_data.rowCount() - 1), columnOf(c));
    }

    int columnOf(const ReportComponent& c) const
    {
        auto column = m_columns.constFind(&c);
        if (column == m_columns.cend()) {
            const int index = m_data.fieldIndex(c.field);
            if (index < 0)
                (void)m_data.value(0, c.field);  // refused, naming the field
            column = m_columns.insert(&c, index);
        }
        return *column;
    }

    QString dataText(const ReportComponent& c, int row, Range range) const
    {
        if (c.aggregate == ReportAggregate::Count)
            return formatNumber(QString::number(range.to - range.from), c.format);
        if (c.aggregate == ReportAggregate::Sum) {
            ReportDecimal total;
            const int column = columnOf(c);
            for (int r = range.from; r < range.to; ++r) {
                const QVariant& v = m_data.value(r, column);
                if (v.isNull())
                    continue;
                ReportDecimal d;
                if (!ReportDecimal::fromVariant(v, d))
                    throw ETavoReportException(
                        QStringLiteral("O componente \"%1\" soma o campo \"%2\", que tem o valor não numérico \"%3\".")
                            .arg(c.name, c.field, v.toString()));
                total += d;
            }
            return formatNumber(total.toPlainText(), c.format);
        }
        return formatValue(fieldValue(c, row), c.format);
    }

    QString computedText(const ReportComponent& c, int row) const
    {
        const QVariant& v = fieldValue(c, row);
        const ReportRule& rule = m_layout.rules[c.rule];
        ReportDecimal d;
        const bool numeric = ReportDecimal::fromVariant(v, d);
        QString keyText;
        if (!numeric) {
            keyText = formatValue(v, QString());
        } else if (d.isWhole()) {
            keyText = QString::number(d.raw() / 10000);
        } else {
            keyText = d.toPlainText();
            while (keyText.endsWith(u'0'))
                keyText.chop(1);
        }
        for (auto it = rule.cases.cbegin(); it != rule.cases.cend(); ++it) {
            const std::optional<std::int64_t> caseValue = ruleCaseValue(it.key());
            if ((numeric && caseValue && *caseValue == d.raw()) || it.key().compare(keyText, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return rule.otherwise.isEmpty() ? formatValue(v, c.format) : rule.otherwise;
    }

    // A rule's case as a number, read once for the report.
    std::optional<std::int64_t> ruleCaseValue(const QString& caseText) const
    {
        auto found = m_caseValues.constFind(caseText);
        if (found == m_caseValues.cend()) {
            ReportDecimal value;
            found = m_caseValues.insert(caseText, ReportDecimal::fromVariant(QVariant(caseText), value)
                                                      ? std::optional<std::int64_t>(value.raw())
                                                      : std::nullopt);
        }
        return *found;
    }

    QString merge(const QString& text, int row) const
    {
        static const QRegularExpression marker(QStringLiteral("<<([^<>]*)>>"));
        QString out;
        qsizetype last = 0;
        for (auto it = marker.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(last, m.capturedStart() - last);
            out += formatValue(fieldValue(m.captured(1).trimmed(), row), QString());
            last = m.capturedEnd();
        }
        out += text.mid(last);
        return out;
    }

    // breakLines, remembered for the report: the same values in the same
    // boxes come again on every row and page, and shaping them is the most
    // of a report's time. A text that needs no breaking (most of them) is
    // its one line at once.
    std::vector<TextLine> brokenLines(const QString& text, const ReportFont& design, double widthMm, bool wrap,
                                      double startTop) const
    {
        const Face& face = m_fonts.face(design);
        if (auto line = unbrokenLine(text, face, widthMm, wrap, startTop))
            return {std::move(*line)};
        const QFont& font = face.font;
        const LineKey key{text, font.family(), font.pixelSize(),
                          int(font.bold()) | int(font.italic()) << 1 | int(font.underline()) << 2 | int(wrap) << 3,
                          widthMm, startTop};
        auto found = m_lines.constFind(key);
        if (found == m_lines.cend())
            found = m_lines.insert(key, breakLines(text, face, widthMm, wrap, startTop));
        return *found;
    }

    // Text lines of a component, positioned in its box; returns the content height.
    double addText(LaidBand& out, const ReportComponent& c, const QString& text, double& grownHeight) const
    {
        std::vector<TextLine> lines = brokenLines(text, c.font, c.rect.width(), c.wordWrap, 0);
        const double content = lines.empty() ? 0 : lines.back().top + lines.back().height;
        double boxHeight = c.rect.height();
        if (c.grows && content > boxHeight)
            boxHeight = content;
        grownHeight = boxHeight;
        if (out.heightOnly)
            return content;
        double offset = 0;
        if (content < boxHeight) {
            if (c.valign == ReportVAlign::Center)
                offset = (boxHeight - content) / 2;
            else if (c.valign == ReportVAlign::Bottom)
                offset = boxHeight - content;
        }
        for (const TextLine& line : lines) {
            if (line.text.isEmpty() && !c.grows)
                continue;
            RenderedItem item;
            item.kind = RenderedItem::Kind::Text;
            item.component = c.name;
            item.text = line.text;
            item.font = c.font;
            item.align = c.align;
            item.baseline = line.baseline;
            item.rect = QRectF(c.rect.left(), c.rect.top() + offset + line.top, c.rect.width(), line.height);
            if (!line.text.isEmpty())
                out.items.push_back(std::move(item));
        }
        return content;
    }

    double addRichText(LaidBand& out, const ReportComponent& c, int row) const
    {
        double top = 0;
        bool cut = false;
        for (const ReportParagraph& para : c.paragraphs) {
            ReportFont font = c.font;
            font.size = para.size;
            font.bold = para.bold;
            const QString text = merge(para.text, row);
            const std::vector<TextLine> lines = brokenLines(text, font, c.rect.width(), true, top);
            for (const TextLine& line : lines) {
                top = line.top + line.height;
                if (!c.grows && top > c.rect.height() + Epsilon) {
                    cut = cut || !line.text.isEmpty();
                    break;
                }
                if (line.text.isEmpty())
                    continue;
                RenderedItem item;
                item.kind = RenderedItem::Kind::Text;
                item.component = c.name;
                item.text = line.text;
                item.font = font;
                item.align = para.align;
                item.baseline = line.baseline;
                item.rect = QRectF(c.rect.left(), c.rect.top() + line.top, c.rect.width(), line.height);
                out.items.push_back(std::move(item));
            }
        }
        if (cut)
            out.cutTexts << c.name;
        return c.grows ? std::max(top, c.rect.height()) : c.rect.height();
    }

    void addPicture(LaidBand& out, const ReportComponent& c) const
    {
        if (c.picture.isEmpty())
            return;
        QImage image = QImage::fromData(c.picture);
        if (image.isNull())
            throw ETavoReportException(QStringLiteral("A imagem do componente \"%1\" não pôde ser lida.").arg(c.name));
        QRectF target = c.rect;
        if (c.pictureMode != ReportPictureMode::Stretch) {
            QSizeF size;
            if (c.pictureMode == ReportPictureMode::KeepAspect) {
                size = QSizeF(image.size()).scaled(c.rect.size(), Qt::KeepAspectRatio);
            } else {
                const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 1000.0 : 96 / 25.4;
                const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() / 1000.0 : 96 / 25.4;
                size = QSizeF(image.width() / dpmX, image.height() / dpmY);
            }
            target.setSize(size);
            if (c.centred)
                target.moveCenter(c.rect.center());
        }
        RenderedItem item;
        item.kind = RenderedItem::Kind::Image;
        item.component = c.name;
        item.image = std::move(image);
        item.rect = target;
        out.items.push_back(std::move(item));
    }

    // Lays one component out into `out`; returns the height its box takes.
    double layoutComponent(LaidBand& out, const ReportComponent& c, int row, Range range) const
    {
        double grown = c.rect.height();
        switch (c.type) {
        case ReportComponentType::Label:
            addText(out, c, c.text, grown);
            break;
        case ReportComponentType::DataText:
            addText(out, c, dataText(c, row, range), grown);
            break;
        case ReportComponentType::Computed:
            addText(out, c, computedText(c, row), grown);
            break;
        case ReportComponentType::SystemVariable:
            if (isPageVariable(c.variable)) {
                // Measured with a wide placeholder; the text is written in the second pass.
                const auto before = out.items.size();
                addText(out, c, c.text + QStringLiteral("0"), grown);
                for (auto i = before; i < out.items.size(); ++i) {
                    out.items[i].pageVariable = true;
                    out.items[i].variable = c.variable;
                    out.items[i].prefix = c.text;
                }
            } else {
                addText(out, c, c.text + variableText(c.variable, m_printedAt, 0, 0), grown);
            }
            break;
        case ReportComponentType::RichText:
            grown = addRichText(out, c, row);
            break;
        case ReportComponentType::Picture:
            addPicture(out, c);
            break;
        case ReportComponentType::Line: {
            RenderedItem item;
            item.kind = RenderedItem::Kind::Line;
            item.component = c.name;
            item.weight = c.weight;
            item.lineStyle = c.lineStyle;
            item.font.color = c.font.color;
            const double half = c.weight * MmPerPoint / 2;
            if (c.lineOrientation == ReportLineOrientation::Horizontal)
                item.rect = QRectF(QPointF(c.rect.left(), c.rect.top() + half), QPointF(c.rect.right(), c.rect.top() + half));
            else
                item.rect = QRectF(QPointF(c.rect.left() + half, c.rect.top()), QPointF(c.rect.left() + half, c.rect.bottom()));
            out.items.push_back(std::move(item));
            break;
        }
        case ReportComponentType::Shape: {
            RenderedItem item;
            item.kind = RenderedItem::Kind::Box;
            item.component = c.name;
            item.rect = c.rect;
            item.fill = c.fill;
            item.border = c.border;
            item.weight = c.weight;
            item.font.color = c.font.color;
            out.items.push_back(std::move(item));
            break;
        }
        case ReportComponentType::Barcode: {
            QImage modules = qrCodeModules(formatValue(fieldValue(c, row), c.format));
            if (modules.isNull())
                break;
            RenderedItem item;
            item.kind = RenderedItem::Kind::Modules;
            item.component = c.name;
            const double side = std::min(c.rect.width(), c.rect.height());
            item.rect = QRectF(0, 0, side, side);
            item.rect.moveCenter(c.rect.center());
            if (!c.centred)
                item.rect.moveTopLeft(c.rect.topLeft());
            item.image = std::move(modules);
            out.items.push_back(std::move(item));
            break;
        }
        }
        return grown;
    }

    // A component that grows pushes down what stands below it (within its
    // width), as far as it grew: a header text of three lines moves the
    // lines under it instead of printing over them. Components are laid out
    // from the top and keep the band's order for painting.
    // With `heightOnly`, only the growing components are laid out: the height
    // is the same, the items are not all there.
    LaidBand layoutBand(const ReportBand& band, int row, Range range, bool heightOnly = false) const
    {
        LaidBand out;
        out.height = band.height;
        out.heightOnly = heightOnly;
        const size_t n = band.components.size();
        if (!heightOnly)
            out.items.reserve(n);
        const BandOrder& order = orderOf(band);
        QVarLengthArray<double, 16> down(static_cast<qsizetype>(n), 0);    // how far each component moved
        QVarLengthArray<double, 16> pushes(static_cast<qsizetype>(n), 0);  // how far it moves what stands below it
        QVarLengthArray<size_t, 16> done;
        // Laid out from the top; when that is the band's own order (most
        // bands) the items go straight where painting wants them.
        std::vector<std::vector<RenderedItem>> placed(order.topDown ? 0 : n);
        for (const size_t i : order.indexes) {
            const ReportComponent& c = band.components[i];
            if (!c.visible)
                continue;
            for (const size_t j : done) {
                const QRectF above = band.components[j].rect;
                if (pushes[j] > Epsilon && above.bottom() <= c.rect.top() + Epsilon
                    && above.left() < c.rect.right() - Epsilon && c.rect.left() < above.right() - Epsilon)
                    down[i] = std::max(down[i], pushes[j]);
            }
            LaidBand piece;
            piece.heightOnly = heightOnly;
            LaidBand& target = order.topDown ? out : piece;
            const size_t first = target.items.size();
            const double grown =
                heightOnly && !c.grows ? c.rect.height() : layoutComponent(target, c, row, range);
            pushes[i] = down[i] + std::max(0.0, grown - c.rect.height());
            for (size_t k = first; k < target.items.size(); ++k)
                target.items[k].rect.translate(0, down[i]);
            if (!order.topDown) {
                placed[i] = std::move(piece.items);
                out.cutTexts << piece.cutTexts;
            }
            done.push_back(i);
            if (band.grows && c.rect.top() + down[i] + grown > out.height)
                out.height = c.rect.top() + down[i] + grown;
        }
        for (auto& items : placed)
            for (auto& item : items)
                out.items.push_back(std::move(item));
        for (auto& item : out.items)
            item.band = band.name;
        return out;
    }

    // The components of a band from the top (stable), asked for once per band.
    struct BandOrder {
        std::vector<size_t> indexes;
        bool topDown = true;  // the band's own order
    };

    const BandOrder& orderOf(const ReportBand& band) const
    {
        auto found = m_orders.constFind(&band);
        if (found != m_orders.cend())
            return *found;
        BandOrder order;
        const size_t n = band.components.size();
        order.indexes.resize(n);
        for (size_t i = 0; i < n; ++i)
            order.indexes[i] = i;
        std::stable_sort(order.indexes.begin(), order.indexes.end(), [&band](size_t a, size_t b) {
            return band.components[a].rect.top() < band.components[b].rect.top();
        });
        for (size_t i = 0; i < n; ++i)
            order.topDown = order.topDown && order.indexes[i] == i;
        return *m_orders.insert(&band, std::move(order));
    }

    void resolvePageVariables()
    {
        const int total = m_report.pageCount();
        for (int i = 0; i < total; ++i)
            for (auto& item : m_report.pages[static_cast<size_t>(i)].items)
                if (item.pageVariable) {
                    item.text = item.prefix + variableText(item.variable, m_printedAt, i + 1, total);
                    item.pageVariable = false;
                }
    }

    const ReportLayout& m_layout;
    const ReportData& m_data;
    const QDateTime m_printedAt;
    std::vector<std::vector<LaterBand>>* m_later;
    RenderedReport m_report;
    double m_left = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_footerHeight = 0;
    double m_y = 0;
    bool m_pageHasBody = false;
    std::vector<int> m_groupStart;
    std::vector<std::vector<QString>> m_keys;     // per group level, per row
    std::vector<std::vector<int>> m_groupEnds;    // per group level, per row
    mutable QHash<LineKey, std::vector<TextLine>> m_lines;  // brokenLines
    mutable FontBook m_fonts;
    mutable QHash<const ReportComponent*, int> m_columns;  // fieldValue
    mutable QHash<const ReportBand*, BandOrder> m_orders;   // orderOf
    mutable QHash<QString, std::optional<std::int64_t>> m_caseValues;  // ruleCaseValue
    std::vector<bool> m_groupOpen;
    QHash<int, bool> m_groupsOpenedOnce;
};

// A report's layout, data and engine, kept to lay its detail lines out page
// by page when they are first asked for.
class LaterBodies final : public RenderedBodies {
public:
    LaterBodies(const ReportLayout& layout, const ReportData& data) : m_layout(layout), m_data(data) {}

    RenderedReport run(const QDateTime& printedAt)
    {
        m_engine.emplace(m_layout, m_data, printedAt, &m_bands);
        RenderedReport report = m_engine->run();
        m_filled.resize(m_bands.size());
        return report;
    }

    bool waiting() const
    {
        return std::any_of(m_bands.cbegin(), m_bands.cend(), [](const auto& page) { return !page.empty(); });
    }

    const std::vector<RenderedItem>& items(int pageIndex, const std::vector<RenderedItem>& placed) const override
    {
        const auto page = static_cast<size_t>(pageIndex);
        if (page >= m_bands.size() || m_bands[page].empty())
            return placed;
        // Printing may read the pages from another thread than the preview's.
        std::lock_guard lock(m_mutex);
        std::optional<std::vector<RenderedItem>>& filled = m_filled[page];
        if (!filled) {
            std::vector<RenderedItem> all;
            all.reserve(placed.size() + m_bands[page].size() * m_layout.detail.components.size());
            size_t next = 0;
            for (const LaterBand& band : m_bands[page]) {
                for (; next < band.at; ++next)
                    all.push_back(placed[next]);
                for (RenderedItem& item : m_engine->layLater(band))
                    all.push_back(std::move(item));
            }
            for (; next < placed.size(); ++next)
                all.push_back(placed[next]);
            filled = std::move(all);
        }
        return *filled;
    }

private:
    const ReportLayout m_layout;
    const ReportData m_data;
    std::vector<std::vector<LaterBand>> m_bands;
    std::optional<Engine> m_engine;
    mutable std::mutex m_mutex;
    mutable std::vector<std::optional<std::vector<RenderedItem>>> m_filled;
};

Qt::PenStyle penStyle(ReportLineStyle style)
{
    switch (style) {
    case ReportLineStyle::Dotted:
        return Qt::DotLine;
    case ReportLineStyle::Dashed:
        return Qt::DashLine;
    case ReportLineStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

QRectF toUnits(const QRectF& mm)
{
    return QRectF(mm.left() * UnitsPerMm, mm.top() * UnitsPerMm, mm.width() * UnitsPerMm, mm.height() * UnitsPerMm);
}

} // namespace

RenderedReport ReportRenderer::render(const ReportLayout& layout, const ReportData& data, const QDateTime& printedAt,
                                      ReportBodies bodies)
{
    layout.validate();
    if (bodies == ReportBodies::AtOnce)
        return Engine(layout, data, printedAt).run();
    auto later = std::make_shared<LaterBodies>(layout, data);
    RenderedReport report = later->run(printedAt);
    if (later->waiting())
        report.m_bodies = std::move(later);
    return report;
}

const std::vector<RenderedItem>& RenderedReport::items(int pageIndex) const
{
    const std::vector<RenderedItem>& placed = pages.at(static_cast<size_t>(pageIndex)).items;
    return m_bodies ? m_bodies->items(pageIndex, placed) : placed;
}

QRectF RenderedItem::inkRect() const
{
    if (kind != Kind::Text)
        return rect.normalized();
    const double width = QFontMetricsF(reportQFont(font)).horizontalAdvance(text) / UnitsPerMm;
    double left = rect.left();
    if (align == ReportAlign::Center)
        left += (rect.width() - width) / 2;
    else if (align == ReportAlign::Right)
        left += rect.width() - width;
    return QRectF(left, rect.top(), width, rect.height());
}

void RenderedReport::cutAtContent(double shortest)
{
    m_pdf.reset();
    double bottom = 0;
    for (int i = 0; i < pageCount(); ++i)
        for (const RenderedItem& item : items(i))
            bottom = std::max(bottom, item.rect.normalized().bottom());
    const double height = std::max(std::ceil(bottom + page.margins.bottom), shortest);
    if (height > 0 && height < page.height)
        page.height = height;
}

QStringList RenderedReport::texts(int pageIndex) const
{
    QStringList out;
    for (const auto& item : items(pageIndex))
        if (item.kind == RenderedItem::Kind::Text)
            out << item.text;
    return out;
}

QString RenderedReport::allText() const
{
    QStringList out;
    for (int i = 0; i < pageCount(); ++i)
        out << texts(i);
    return out.join(u'\n');
}

QStringList RenderedReport::componentsOn(int pageIndex) const
{
    QStringList out;
    for (const auto& item : items(pageIndex))
        if (!out.contains(item.component))
            out << item.component;
    return out;
}

void RenderedReport::paintPage(QPainter& painter, int pageIndex, double dotsPerMm) const
{
    const std::vector<RenderedItem>& pageItems = items(pageIndex);
    QPaintDevice* device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Device resolutions are whole dots per inch; a picture asks for its exact scale.
    if (dotsPerMm > 0)
        painter.scale(dotsPerMm / UnitsPerMm, dotsPerMm / UnitsPerMm);
    else
        painter.scale(device->logicalDpiX() / 25.4 / UnitsPerMm, device->logicalDpiY() / 25.4 / UnitsPerMm);
    FontBook fonts;
    const Face* current = nullptr;
    for (const RenderedItem& item : pageItems) {
        switch (item.kind) {
        case RenderedItem::Kind::Text: {
            const Face& face = fonts.face(item.font);
            if (&face != current)
                painter.setFont(face.font);
            current = &face;
            painter.setPen(item.font.color);
            const QRectF box = toUnits(item.rect);
            double x = box.left();
            // Only a centred or right-aligned text needs its width.
            if (item.align == ReportAlign::Center)
                x += (box.width() - face.metrics.horizontalAdvance(item.text)) / 2;
            else if (item.align == ReportAlign::Right)
                x += box.width() - face.metrics.horizontalAdvance(item.text);
            painter.drawText(QPointF(x, box.top() + item.baseline * UnitsPerMm), item.text);
            break;
        }
        case RenderedItem::Kind::Image:
            painter.drawImage(toUnits(item.rect), item.image);
            break;
        case RenderedItem::Kind::Line: {
            QPen pen(item.font.color, pointsToUnits(item.weight), penStyle(item.lineStyle), Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(item.rect.left(), item.rect.top()) * UnitsPerMm,
                             QPointF(item.rect.right(), item.rect.bottom()) * UnitsPerMm);
            break;
        }
        case RenderedItem::Kind::Box: {
            if (item.fill.isValid())
                painter.fillRect(toUnits(item.rect), item.fill);
            if (item.border) {
                painter.setPen(QPen(item.font.color, pointsToUnits(item.weight)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(toUnits(item.rect));
            }
            break;
        }
        case RenderedItem::Kind::Modules: {
            const QRectF box = toUnits(item.rect);
            const double module = box.width() / item.image.width();
            painter.setPen(Qt::NoPen);
            painter.setRenderHint(QPainter::Antialiasing, false);
            // Each run of dark modules in a row is one rectangle: the same
            // picture with a fraction of the drawing (and of the PDF's size).
            for (int y = 0; y < item.image.height(); ++y)
                for (int x = 0; x < item.image.width();) {
                    if (item.image.pixelIndex(x, y) != 1) {
                        ++x;
                        continue;
                    }
                    int end = x + 1;
                    while (end < item.image.width() && item.image.pixelIndex(end, y) == 1)
                        ++end;
                    painter.fillRect(QRectF(box.left() + x * module, box.top() + y * module, (end - x) * module, module),
                                     Qt::black);
                    x = end;
                }
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
        }
    }
    painter.restore();
}

void RenderedReport::paint(QPagedPaintDevice& device) const
{
    const QPageSize size(QSizeF(page.paperWidth(), page.paperHeight()), QPageSize::Millimeter, page.documentName,
                         QPageSize::ExactMatch);
    // Some printers take only a page size, not a whole layout with margins.
    const bool accepted =
        device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter))
        || (device.setPageSize(size) && device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter))
        || device.setPageSize(size);
    if (!accepted)
        throw ETavoReportException(QStringLiteral("O dispositivo de impressão não aceitou o papel de %1 x %2 mm.")
                                       .arg(page.paperWidth()).arg(page.paperHeight()));
    QPainter painter;
    if (!painter.begin(&device))
        throw ETavoReportException(QStringLiteral("Não foi possível iniciar a impressão de \"%1\".").arg(page.documentName));
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, i);
    }
    painter.end();
}

QByteArray RenderedReport::toPdf() const
{
    if (m_pdf)
        return *m_pdf;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setTitle(page.documentName);
        writer.setCreator(QStringLiteral("Tavo PDV"));
        paint(writer);
    }
    buffer.close();
    return bytes;
}

void RenderedReport::keepPdf()
{
    m_pdf.reset();
    m_pdf = std::make_shared<const QByteArray>(toPdf());
}

void RenderedReport::writePdf(const QString& path) const
{
    const QByteArray pdf = toPdf();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size())
        throw ETavoReportException(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, file.errorString()));
}

QImage RenderedReport::toImage(int pageIndex, double dotsPerMm) const
{
    QImage image(static_cast<int>(std::ceil(page.paperWidth() * dotsPerMm)),
                 static_cast<int>(std::ceil(page.paperHeight() * dotsPerMm)), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, pageIndex, dotsPerMm);
    return image;
}

} // namespace tavo
