/*
 * Describes grid columns, presents rows through a table model and shows them in a touch-oriented
 * table view. Columns are plain descriptors made by factory functions; FormatGridValue turns a
 * row's field into display text and is shared with the card view. The model reads either a record
 * set's row vector or an outside vector by pointer and never owns them, and it maps a chosen rule
 * to bold text, a green background and white ink. TTavoGrid keeps the view's current row and the
 * record set's cursor pointing at the same row in both directions, fits the column widths to the
 * viewport, and turns a press and release on one button cell into ButtonClicked.
 */
#include "ui/Tavo.Grid.h"

#include "ui/Tavo.TouchScroll.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <algorithm>

namespace tavo {
namespace {

// Lookup by exact situation text; a column's own situationColors win over this table, and any text
// in neither map gets a grey mark.
const QHash<QString, QColor>& DefaultSituationColors()
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("Aberto"), QColor(0x2E, 0x7D, 0x32)},    {QStringLiteral("Ativo"), QColor(0x2E, 0x7D, 0x32)},
        {QStringLiteral("Finalizado"), QColor(0x15, 0x65, 0xC0)}, {QStringLiteral("Concluído"), QColor(0x15, 0x65, 0xC0)},
        {QStringLiteral("Cancelado"), QColor(0xC6, 0x28, 0x28)},  {QStringLiteral("Inativo"), QColor(0xC6, 0x28, 0x28)},
        {QStringLiteral("Esgotado"), QColor(0xEF, 0x6C, 0x00)},   {QStringLiteral("Vendido"), QColor(0x6A, 0x1B, 0x9A)},
    };
    return colors;
}

// A filled round mark in the situation's colour, with a white ring so that it
// also reads on a green chosen row.
QIcon SituationIcon(const QColor& color)
{
    // A new pixmap is painted on each call; data() asks for it every time a situation cell is
    // painted.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(2, 2, 16, 16));
    return QIcon(pixmap);
}

// Draws on a transparent 28×28 canvas, so only what the callback paints is visible.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

QIcon PencilIcon()
{
    // Built once, on first use, and shared by every edit button after that.
    static const QIcon icon = DrawnIcon([](QPainter& p) {
        // The origin is moved to the centre and rotated 45 degrees, so the pencil, drawn upright
        // around the origin, comes out diagonal with its tip towards the lower left.
        p.translate(14, 14);
        p.rotate(45);
        p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1.5));
        p.setBrush(QColor(0xF9, 0xA8, 0x25));
        p.drawRect(QRectF(-3.5, -12, 7, 17));
        QPainterPath tip;
        tip.moveTo(-3.5, 5);
        tip.lineTo(3.5, 5);
        tip.lineTo(0, 11);
        tip.closeSubpath();
        p.setBrush(QColor(0x37, 0x47, 0x4F));
        p.drawPath(tip);
    });
    return icon;
}

QIcon CrossIcon()
{
    static const QIcon icon = DrawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(21, 21));
        p.drawLine(QPointF(21, 7), QPointF(7, 21));
    });
    return icon;
}

// Fields not set here keep the struct's defaults, so alignment, hint, icon and the optional flag
// stay unset unless a caller sets them.
TTavoGridColumn MakeColumn(const QString& field, const QString& caption, int width, TGridFormat format)
{
    TTavoGridColumn column;
    column.field = field;
    column.caption = caption;
    column.width = width;
    column.format = format;
    return column;
}

} // namespace

// ------------------------------------------------------------------ columns

TTavoGridColumn TTavoGridColumn::Text(const QString& field, const QString& caption, int width)
{
    return MakeColumn(field, caption, width, TGridFormat::Text);
}

TTavoGridColumn TTavoGridColumn::Money(const QString& field, const QString& caption, int width)
{
    return MakeColumn(field, caption, width, TGridFormat::Money).Aligned(Qt::AlignRight | Qt::AlignVCenter);
}

TTavoGridColumn TTavoGridColumn::Date(const QString& field, const QString& caption, int width)
{
    return MakeColumn(field, caption, width, TGridFormat::Date).Aligned(Qt::AlignCenter);
}

TTavoGridColumn TTavoGridColumn::DateTime(const QString& field, const QString& caption, int width)
{
    return MakeColumn(field, caption, width, TGridFormat::DateTime).Aligned(Qt::AlignCenter);
}

TTavoGridColumn TTavoGridColumn::Situation(const QString& field, const QString& caption, int width)
{
    return MakeColumn(field, caption, width, TGridFormat::Situation);
}

TTavoGridColumn TTavoGridColumn::Button(const QString& name, const QString& caption, int width, const QString& text,
                                        const QString& hint, const QIcon& icon)
{
    // For buttons the field holds the button's name, which mouseReleaseEvent emits as
    // ButtonClicked's first argument and ColumnOf can look up.
    TTavoGridColumn column = MakeColumn(name, caption, width, TGridFormat::Button).Aligned(Qt::AlignCenter);
    column.buttonText = text;
    column.hint = hint;
    column.icon = icon;
    return column;
}

TTavoGridColumn TTavoGridColumn::SelectButton(const QString& name, int width)
{
    // The select button shows a caption; the edit and remove buttons below show only an icon, with
    // the hint as their tooltip.
    return Button(name, QString(), width, QStringLiteral("Selecionar"), QStringLiteral("Selecionar Registro"));
}

TTavoGridColumn TTavoGridColumn::EditButton(const QString& name, int width)
{
    return Button(name, QString(), width, QString(), QStringLiteral("Editar Registro"), PencilIcon());
}

TTavoGridColumn TTavoGridColumn::RemoveButton(const QString& name, int width)
{
    return Button(name, QString(), width, QString(), QStringLiteral("Remover Registro"), CrossIcon());
}

QString FormatGridValue(const TTavoGridColumn& column, const TTavoRow& row)
{
    // Button columns and null fields give an empty string before any conversion is attempted.
    if (column.format == TGridFormat::Button || row.IsNull(column.field))
        return {};
    switch (column.format) {
    case TGridFormat::Money:
        return row.AsCurrency(column.field).toMoneyText();
    case TGridFormat::Date: {
        const QDate date = row.AsDate(column.field);
        // A value that does not convert to a valid date is shown as its raw text rather than left
        // blank.
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : row.AsString(column.field);
    }
    case TGridFormat::DateTime: {
        const QDateTime moment = row.AsDateTime(column.field);
        return moment.isValid() ? moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : row.AsString(column.field);
    }
    default:
        return row.AsString(column.field);
    }
}

// -------------------------------------------------------------------- model

TTavoGridModel::TTavoGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TTavoGridModel::SetColumns(std::vector<TTavoGridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

int TTavoGridModel::ColumnOf(const QString& field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return static_cast<int>(i);
    return -1;
}

// The model keeps a pointer to the record set's row vector and owns neither, so both must outlive
// the model or be replaced before they go.
void TTavoGridModel::SetRecordSet(TTavoRecordSet* recordSet)
{
    beginResetModel();
    m_recordSet = recordSet;
    m_rows = recordSet ? &recordSet->Rows() : nullptr;
    endResetModel();
}

// Dropping the record set turns MoveCursor and CursorRow into no-ops; only the rows are shown.
void TTavoGridModel::SetRows(std::vector<TTavoRow>* rows)
{
    beginResetModel();
    m_recordSet = nullptr;
    m_rows = rows;
    endResetModel();
}

// An empty reset makes every attached view re-read the row count and all data after the rows
// changed in place.
void TTavoGridModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

void TTavoGridModel::RefreshRow(int row)
{
    // Out-of-range rows and a model without columns are ignored, since index() would give invalid
    // corners.
    if (row < 0 || row >= rowCount() || m_columns.empty())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

const TTavoRow* TTavoGridModel::Row(int row) const
{
    if (!m_rows || row < 0 || row >= static_cast<int>(m_rows->size()))
        return nullptr;
    return &(*m_rows)[static_cast<size_t>(row)];
}

// Moves the cursor by calling First and then Next row times, so row 3 takes First plus three Next
// calls and the cost grows with the row number.
void TTavoGridModel::MoveCursor(int row)
{
    if (!m_recordSet || row < 0 || row >= m_recordSet->RecordCount())
        return;
    m_recordSet->First();
    for (int i = 0; i < row; ++i)
        m_recordSet->Next();
}

int TTavoGridModel::CursorRow() const
{
    if (!m_recordSet || !m_recordSet->HasCurrent())
        return -1;
    // The row number is the distance between the current row's address and the start of Rows(),
    // which holds only while Current() refers to an element of that same vector.
    return static_cast<int>(&m_recordSet->Current() - m_recordSet->Rows().data());
}

void TTavoGridModel::SetChosenRule(std::function<bool(const TTavoRow&)> rule, TChosenPaint paint)
{
    m_chosen = std::move(rule);
    m_chosenPaint = paint;
    // Every cell is reported as changed, because the rule can change the colours and fonts of any
    // row.
    if (rowCount() > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TTavoGridModel::SetChosenField(const QString& field, TChosenPaint paint)
{
    // The field name is copied into the rule, so it stays valid after the caller's string is gone.
    SetChosenRule([field](const TTavoRow& row) { return row.AsBoolean(field); }, paint);
}

bool TTavoGridModel::IsChosen(int row) const
{
    const TTavoRow* values = Row(row);
    return values && m_chosen && m_chosen(*values);
}

bool TTavoGridModel::IsChosenCell(const QModelIndex& index) const
{
    if (!index.isValid() || !IsChosen(index.row()))
        return false;
    // WholeRow colours every cell of a chosen row; any other paint mode colours only its button
    // cells.
    return m_chosenPaint == TChosenPaint::WholeRow ||
           m_columns[static_cast<size_t>(index.column())].format == TGridFormat::Button;
}

int TTavoGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rows ? 0 : static_cast<int>(m_rows->size());
}

int TTavoGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TTavoGridModel::data(const QModelIndex& index, int role) const
{
    const TTavoRow* row = Row(index.row());
    if (!row || index.column() < 0 || index.column() >= columnCount())
        return {};
    const TTavoGridColumn& column = m_columns[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // Button cells show their caption, not a field value, so sorting or copying them gives the
        // caption.
        return column.format == TGridFormat::Button ? column.buttonText : FormatGridValue(column, *row);
    case Qt::EditRole:
        return column.format == TGridFormat::Button ? QVariant() : row->Value(column.field);
    case Qt::DecorationRole:
        if (column.format == TGridFormat::Button)
            return column.icon.isNull() ? QVariant() : QVariant(column.icon);
        if (column.format == TGridFormat::Situation && !row->IsNull(column.field)) {
            const QString value = row->AsString(column.field);
            // Colour lookup order: the column's own map, then the default table, then grey.
            const QColor color = column.situationColors.value(value, DefaultSituationColors().value(value, Qt::gray));
            return SituationIcon(color);
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    case Qt::ToolTipRole:
        return column.hint.isEmpty() ? QVariant() : QVariant(column.hint);
    case Qt::FontRole:
        // Bold text marks a chosen row in every cell, whatever the paint mode.
        if (IsChosen(index.row())) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        return IsChosenCell(index) ? QVariant(ChosenBackground()) : QVariant();
    case Qt::ForegroundRole:
        return IsChosenCell(index) ? QVariant(QColor(Qt::white)) : QVariant();
    default:
        return {};
    }
}

QVariant TTavoGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const TTavoGridColumn& column = m_columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags TTavoGridModel::flags(const QModelIndex& index) const
{
    // Items can be selected but never edited; invalid indexes get no flags.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ----------------------------------------------------------------- delegate

// Paints the chosen colours over the selection colour, and button cells as
// large touch buttons that look pressed while a finger is on them.
class TTavoGridDelegate : public QStyledItemDelegate {
public:
    explicit TTavoGridDelegate(TTavoGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_grid->IsButtonCell(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const TTavoGridModel* model = m_grid->GridModel();
        const TTavoGridColumn& column = model->Columns()[static_cast<size_t>(index.column())];
        const bool chosen = model->IsChosenCell(index);
        // m_pressed is set only while a finger or mouse button is down on a button cell, so at
        // most one cell at a time looks pressed.
        const bool pressed = m_grid->m_pressed.isValid() && m_grid->m_pressed == index;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(option.rect, option.palette.base());
        // The 4.5-pixel inset leaves a margin of base colour around the button face inside the
        // cell.
        const QRectF face = QRectF(option.rect).adjusted(4.5, 4.5, -4.5, -4.5);
        QColor fill = chosen ? TTavoGridModel::ChosenBackground() : option.palette.color(QPalette::Button);
        if (pressed)
            fill = fill.darker(130);
        painter->setPen(QPen(chosen ? fill.darker(140) : option.palette.color(QPalette::Mid), 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(face, 5, 5);

        QRect content = face.toRect().adjusted(4, 0, -4, 0);
        if (!column.icon.isNull()) {
            // Alone, the icon sits in the middle; with a text, before it.
            QRect iconRect(QPoint(0, 0), QSize(24, 24));
            // With text, the icon's centre sits 14 pixels from the content's left edge, so a
            // 24-pixel icon begins 2 pixels in and the text starts 4 pixels after it.
            iconRect.moveCenter(column.buttonText.isEmpty() ? content.center()
                                                            : QPoint(content.left() + 14, content.center().y()));
            column.icon.paint(painter, iconRect);
            content.setLeft(iconRect.right() + 4);
        }
        if (!column.buttonText.isEmpty()) {
            QFont font = option.font;
            font.setBold(font.bold() || chosen);
            // A long caption in a narrow column gets a smaller face, not a cut.
            if (font.pixelSize() <= 0)
                font.setPixelSize(QFontInfo(font).pixelSize());
            // Shrinks one pixel at a time, down to no less than 11, until the caption fits; a
            // caption still too wide at 11 pixels is drawn at that size.
            while (font.pixelSize() > 11 && QFontMetrics(font).horizontalAdvance(column.buttonText) > content.width())
                font.setPixelSize(font.pixelSize() - 1);
            painter->setFont(font);
            painter->setPen(chosen ? QColor(Qt::white) : option.palette.color(QPalette::ButtonText));
            painter->drawText(content, Qt::AlignCenter, column.buttonText);
        }
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->GridModel()->IsChosenCell(index)) {
            // Green with white text wins over the selection colour.
            option->state &= ~QStyle::State_Selected;
            option->palette.setColor(QPalette::Text, Qt::white);
        }
        // The whole current row is marked; a frame around one cell only
        // distracts on a touch screen.
        option->state &= ~QStyle::State_HasFocus;
        // Matches the 20-pixel situation marks and the view's icon size, so marks are neither
        // scaled nor cropped.
        option->decorationSize = QSize(20, 20);
    }

private:
    TTavoGrid* m_grid;
};

// --------------------------------------------------------------------- grid

TTavoGrid::TTavoGrid(QWidget* parent) : QTableView(parent), m_model(new TTavoGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new TTavoGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Fixed sections keep every row at m_rowHeight; users cannot drag rows taller.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumHeight(36);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
    setIconSize(QSize(20, 20));

    // A finger drags the rows; a tap still selects and presses buttons.
    EnableTouchScrolling(this);

    // Every change of current row, by tap, key or code, goes to OnCurrentChanged, which moves the
    // record set cursor and re-emits the row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
}

void TTavoGrid::SetColumns(std::vector<TTavoGridColumn> columns)
{
    m_model->SetColumns(std::move(columns));
    // Widths are applied after the model reset, since the reset brings new sections with default
    // widths.
    ApplyColumnWidths();
    ReflectRecordSetCursor();
}

void TTavoGrid::SetRecordSet(TTavoRecordSet* recordSet)
{
    m_model->SetRecordSet(recordSet);
    ReflectRecordSetCursor();
}

void TTavoGrid::SetRows(std::vector<TTavoRow>* rows)
{
    m_model->SetRows(rows);
    ReflectRecordSetCursor();
}

void TTavoGrid::Refresh()
{
    // The previous row is taken before the reset, because the reset clears the current index.
    const int previous = CurrentRow();
    // The reset invalidates the pressed index, so it is dropped rather than left as a
    // half-finished press.
    m_pressed = QPersistentModelIndex();
    m_model->Refresh();
    // With a record set, the set's cursor decides the current row; otherwise the previous row is
    // kept and clamped, so row 7 in a grid that now has 5 rows becomes row 4, and no current row
    // (-1) becomes row 0.
    if (m_model->RecordSet()) {
        ReflectRecordSetCursor();
    } else if (RowCount() > 0) {
        SetCurrentRow(std::clamp(previous, 0, RowCount() - 1));
    }
    viewport()->update();
}

void TTavoGrid::RefreshRow(int row) { m_model->RefreshRow(row); }

void TTavoGrid::SetChosenRule(std::function<bool(const TTavoRow&)> rule, TChosenPaint paint)
{
    m_model->SetChosenRule(std::move(rule), paint);
}

void TTavoGrid::SetChosenField(const QString& field, TChosenPaint paint) { m_model->SetChosenField(field, paint); }

void TTavoGrid::SetMultiSelect(bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

bool TTavoGrid::IsMultiSelect() const { return selectionMode() == QAbstractItemView::MultiSelection; }

void TTavoGrid::SetEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

void TTavoGrid::SetRowHeight(int pixels)
{
    m_rowHeight = pixels;
    // The header's minimum is lowered when pixels is smaller, so rows can be made that short; it
    // is never raised here.
    verticalHeader()->setMinimumSectionSize(std::min(pixels, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(pixels);
}

void TTavoGrid::SetAutoWidth(bool autoWidth)
{
    m_autoWidth = autoWidth;
    // With auto width the columns always fill the viewport exactly, so no horizontal scroll bar is
    // needed.
    setHorizontalScrollBarPolicy(autoWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ApplyColumnWidths();
}

void TTavoGrid::ApplyColumnWidths()
{
    const auto& columns = m_model->Columns();
    const int available = viewport()->width();
    // Which columns are shown: all of them, less the optional ones (from the
    // last) while the shown ones are wider than the grid.
    std::vector<bool> shown(columns.size(), true);
    int total = 0;
    for (const auto& column : columns)
        total += column.width;
    if (m_autoWidth && available > 0) {
        // Walks from the last column to the first and stops as soon as the total fits; columns
        // without the optional flag are never hidden, so the total can stay wider than the
        // viewport.
        for (size_t i = columns.size(); i-- > 0 && total > available;) {
            if (columns[i].optional) {
                shown[i] = false;
                total -= columns[i].width;
            }
        }
    }
    // Index of the last shown column, which gets the rounding remainder below; with no columns the
    // loops do nothing.
    size_t last = 0;
    for (size_t i = 0; i < columns.size(); ++i)
        if (shown[i])
            last = i;
    int used = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        setColumnHidden(static_cast<int>(i), !shown[i]);
        if (!shown[i])
            continue;
        int width = columns[i].width;
        if (m_autoWidth && total > 0 && available > 0) {
            // Shown columns share the viewport in proportion to their widths, and the last takes
            // what is left, so there is no gap from rounding: widths 100, 200, 100 in 601 pixels
            // give 150, 300 and 151.
            width = i == last ? available - used
                              : static_cast<int>(static_cast<qint64>(columns[i].width) * available / total);
            used += width;
        }
        // Every section gets at least 1 pixel, even when the remainder for the last column is zero
        // or negative.
        horizontalHeader()->resizeSection(static_cast<int>(i), std::max(width, 1));
    }
}

void TTavoGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only auto width depends on the viewport size; fixed widths do not need recomputing on
    // resize.
    if (m_autoWidth)
        ApplyColumnWidths();
}

int TTavoGrid::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TTavoGrid::SetCurrentRow(int row)
{
    // A row out of range, or a model without columns, clears the current index instead of pointing
    // at a cell that does not exist.
    if (row < 0 || row >= RowCount() || m_model->columnCount() == 0) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    // The current column is kept when there is one, so moving between rows does not jump the
    // keyboard column back to the first.
    const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
    // With multiple selection only the current index moves and the selection is left alone; with
    // single selection the new row replaces it.
    const auto flags = IsMultiSelect() ? QItemSelectionModel::NoUpdate
                                       : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, flags);
    // Also when the row already was current: the set may have moved since.
    m_model->MoveCursor(row);
    scrollTo(index);
}

std::vector<int> TTavoGrid::SelectedRows() const
{
    std::vector<int> rows;
    // selectedRows() lists only rows whose every column is selected; the result is sorted because
    // the selection keeps the order of clicks.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QPoint TTavoGrid::CellCenter(const QString& column, int row)
{
    // The column is looked up by field (the button name for buttons); an unknown name or an
    // out-of-range row gives a default QPoint.
    const int section = m_model->ColumnOf(column);
    if (section < 0 || row < 0 || row >= RowCount())
        return {};
    const QModelIndex index = m_model->index(row, section);
    scrollTo(index);
    return visualRect(index).center();
}

void TTavoGrid::ReflectRecordSetCursor()
{
    if (!m_model->RecordSet()) {
        // Without a record set, a row is made current only when none is, so a current row chosen
        // before is kept.
        if (RowCount() > 0 && CurrentRow() < 0)
            SetCurrentRow(0);
        return;
    }
    // With a record set, the view follows its cursor; with no current record, the view's current
    // row is left as it is.
    if (const int row = m_model->CursorRow(); row >= 0)
        SetCurrentRow(row);
}

void TTavoGrid::OnCurrentChanged(const QModelIndex& current)
{
    const int row = current.isValid() ? current.row() : -1;
    // An invalid index gives -1, which MoveCursor rejects, but CurrentRowChanged is still emitted
    // with -1.
    m_model->MoveCursor(row);
    emit CurrentRowChanged(row);
}

bool TTavoGrid::IsButtonCell(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_model->columnCount())
        return false;
    return m_model->Columns()[static_cast<size_t>(index.column())].format == TGridFormat::Button;
}

void TTavoGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons and taps outside button cells get the normal table behaviour, including touch
    // dragging.
    if (event->button() != Qt::LeftButton || !IsButtonCell(index)) {
        QTableView::mousePressEvent(event);
        return;
    }
    // A button makes its row current (and selected) without toggling a
    // multiple selection off.
    m_pressed = index;
    // Under multiple selection, Select adds the row without the toggle a normal click would do, so
    // pressing a button never deselects its row.
    const auto flags = IsMultiSelect() ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                                       : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, flags);
    // Repaints just this cell so it shows its pressed face at once.
    viewport()->update(visualRect(index));
    event->accept();
}

void TTavoGrid::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held, moves go nowhere, so the base view neither drags a selection nor
    // reacts to the finger.
    if (m_pressed.isValid()) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TTavoGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed.isValid()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex pressed = m_pressed;
    // The press ends before the check below, so a slide-off also clears the pressed look.
    m_pressed = QPersistentModelIndex();
    viewport()->update(visualRect(pressed));
    event->accept();
    if (indexAt(event->position().toPoint()) != pressed)
        return; // the finger slid off the button
    // The emitted name is the column's field, which for buttons is the name given to its factory.
    const QString button = m_model->Columns()[static_cast<size_t>(pressed.column())].field;
    emit ButtonClicked(button, pressed.row());
}

void TTavoGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The empty text is painted after the table, so it sits on top of the empty viewport.
    if (RowCount() == 0)
        PaintEmptyText(viewport(), m_emptyText);
}

void PaintEmptyText(QWidget* viewport, const QString& text)
{
    // An empty text paints nothing, so a grid without an empty text simply stays blank.
    if (text.isEmpty())
        return;
    QPainter painter(viewport);
    painter.setPen(viewport->palette().color(QPalette::Disabled, QPalette::Text));
    // The text is drawn in the disabled text colour, centred at the top, wrapped within 8-pixel
    // side margins and starting 12 pixels down.
    painter.drawText(viewport->rect().adjusted(8, 12, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     text);
}

} // namespace tavo
