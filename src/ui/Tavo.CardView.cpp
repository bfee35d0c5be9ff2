/*
 * Shows each row of a TTavoGridModel as a rounded card in a wrapping list and turns a tap on a
 * card into a record-set cursor move plus a CardClicked signal. The view owns the model and
 * forwards column, row and chosen-rule setters to it. A private delegate sizes every card to the
 * view's CardSize and paints it by reading the model's rows, columns and chosen state back through
 * the view. Changing the card size resets the model so the layout picks up the new size, while
 * font and empty-text changes only repaint.
 */
#include "ui/Tavo.CardView.h"

#include "ui/Tavo.TouchScroll.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace tavo {
namespace {

class TTavoCardDelegate : public QStyledItemDelegate {
public:
    explicit TTavoCardDelegate(TTavoCardView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Every item gets the same size whatever its content, which fits the uniform item sizes set on
    // the view.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_view->CardSize(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A row index outside the model's rows yields a null row, and then nothing is painted for
        // the item.
        const TTavoGridModel* model = m_view->GridModel();
        const TTavoRow* row = model->Row(index.row());
        if (!row)
            return;
        const bool chosen = model->IsChosen(index.row());
        const QColor ink = chosen ? QColor(Qt::white) : option.palette.color(QPalette::Text);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card is inset 2.5 pixels on each side, which keeps the 1.5-pixel border inside the
        // item rectangle and leaves a small gap between neighbouring cards.
        const QRectF card = QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5);
        painter->setPen(QPen(chosen ? TTavoGridModel::ChosenBackground().darker(140)
                                    : option.palette.color(QPalette::Mid),
                             1.5));
        painter->setBrush(chosen ? TTavoGridModel::ChosenBackground() : option.palette.color(QPalette::Base));
        painter->drawRoundedRect(card, 8, 8);

        // The visible lines share the card's height.
        std::vector<const TTavoGridColumn*> lines;
        for (const auto& column : model->Columns())
            if (column.format != TGridFormat::Button)
                lines.push_back(&column);
        // Integer division gives each line an equal share, and any remainder stays empty below the
        // last line; with an inner height of 133 and four lines, each line gets 33 pixels and 1
        // pixel is left over.
        const QRect inner = card.toRect().adjusted(10, 6, -10, -6);
        const int lineHeight = lines.empty() ? 0 : inner.height() / static_cast<int>(lines.size());
        int top = inner.top();
        for (const TTavoGridColumn* column : lines) {
            QRect line(inner.left(), top, inner.width(), lineHeight);
            top += lineHeight;
            QFont font = option.font;
            // A chosen card makes every line bold; money lines are bold in any case and use the
            // view's own pixel size.
            if (chosen)
                font.setBold(true);
            if (column->format == TGridFormat::Money) {
                font.setBold(true);
                font.setPixelSize(m_view->MoneyFontPixels());
            }
            painter->setFont(font);
            painter->setPen(ink);
            const QString text = FormatGridValue(*column, *row);
            if (column->format == TGridFormat::Situation) {
                // The mark comes from the model's DecorationRole for the first column with this
                // field; if ColumnOf returns -1 the index is invalid, data() returns nothing and
                // the line is drawn without a mark.
                const QIcon mark =
                    model->data(model->index(index.row(), model->ColumnOf(column->field)), Qt::DecorationRole)
                        .value<QIcon>();
                // The block is the text width plus 26 pixels for a mark (20 for the icon, 6 for
                // the gap), centred as a whole on the line so the icon and text stay together;
                // situation text is not elided.
                const int width = painter->fontMetrics().horizontalAdvance(text) + (mark.isNull() ? 0 : 26);
                QRect block(0, 0, width, line.height());
                block.moveCenter(line.center());
                if (!mark.isNull()) {
                    mark.paint(painter, QRect(block.left(), block.center().y() - 10, 20, 20));
                    block.setLeft(block.left() + 26);
                }
                painter->drawText(block, Qt::AlignLeft | Qt::AlignVCenter, text);
            } else {
                // Other lines are centred and cut with an ellipsis at the right when they are
                // wider than the card.
                painter->drawText(line, Qt::AlignCenter,
                                  painter->fontMetrics().elidedText(text, Qt::ElideRight, line.width()));
            }
        }
        painter->restore();
    }

private:
    TTavoCardView* m_view;
};

} // namespace

TTavoCardView::TTavoCardView(QWidget* parent) : QListView(parent), m_model(new TTavoGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new TTavoCardDelegate(this));
    // Icon mode with left-to-right flow and wrapping lays the cards out in rows that refill on
    // resize; static movement stops cards from being dragged about.
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(6);
    // Nothing is selected by the view; a chosen card's colour comes only from the model's chosen
    // rule.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    EnableTouchScrolling(this);

    // The cursor moves before the signal, so a receiver of CardClicked finds the record set
    // already on the tapped row.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        m_model->MoveCursor(index.row());
        emit CardClicked(index.row());
    });
}

void TTavoCardView::SetColumns(std::vector<TTavoGridColumn> columns) { m_model->SetColumns(std::move(columns)); }
void TTavoCardView::SetRecordSet(TTavoRecordSet* recordSet) { m_model->SetRecordSet(recordSet); }
void TTavoCardView::SetRows(std::vector<TTavoRow>* rows) { m_model->SetRows(rows); }
void TTavoCardView::Refresh() { m_model->Refresh(); }
void TTavoCardView::RefreshRow(int row) { m_model->RefreshRow(row); }

// Cards always paint the whole chosen card, so the paint mode is fixed here rather than taken from
// the caller.
void TTavoCardView::SetChosenRule(std::function<bool(const TTavoRow&)> rule)
{
    m_model->SetChosenRule(std::move(rule), TChosenPaint::WholeRow);
}

void TTavoCardView::SetChosenField(const QString& field) { m_model->SetChosenField(field, TChosenPaint::WholeRow); }

// The model reset makes the view ask the delegate for sizes again; a plain repaint would keep the
// old layout.
void TTavoCardView::SetCardSize(const QSize& size)
{
    m_cardSize = size;
    m_model->Refresh();
}

void TTavoCardView::SetMoneyFontPixels(int pixels)
{
    m_moneyPixels = pixels;
    viewport()->update();
}

void TTavoCardView::SetEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

// An out-of-range row, or a model with no columns, gives a default QPoint; otherwise the card is
// scrolled into view first so that its visual rectangle lies within the viewport.
QPoint TTavoCardView::CardCenter(int row)
{
    if (row < 0 || row >= RowCount() || m_model->columnCount() == 0)
        return {};
    const QModelIndex index = m_model->index(row, 0);
    scrollTo(index);
    return visualRect(index).center();
}

// The empty text is painted after the base painting so it sits on top of the empty viewport.
void TTavoCardView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (RowCount() == 0)
        PaintEmptyText(viewport(), m_emptyText);
}

} // namespace tavo
