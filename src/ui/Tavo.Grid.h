#pragma once

#include "framework/Tavo.RecordSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QTableView>
#include <functional>
#include <vector>

namespace tavo {

// How a grid column shows its field.
enum class TGridFormat {
    Text,      // the stored text
    Money,     // "R$ 1.234,56" / "-R$ 1.234,56" (the screens' "R$ ,0.00;-R$ ,0.00")
    Date,      // dd/MM/yyyy
    DateTime,  // dd/MM/yyyy HH:mm:ss
    Situation, // a coloured mark before the text ("Aberto", "Esgotado", ...)
    Button,    // a touch button in every row; pressing it emits ButtonClicked
};

// Where the chosen rows of a grid are painted green with white text (they are
// always bold): across the whole row, or only on the button cells (the select
// button of the sale screen's ticket list).
enum class TChosenPaint { WholeRow, ButtonCells };

// One column described as data. For a button column `field` is the button's
// name (BtnSelecionar, BtnEditar, ...), which ButtonClicked reports.
struct TTavoGridColumn {
    QString field;
    QString caption;
    int width = 100;
    TGridFormat format = TGridFormat::Text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Button columns: the button's text and/or icon, and its hint.
    QString buttonText;
    QIcon icon;
    QString hint;
    // Situation columns: the colour of each value; the usual situations of
    // events, ticket types and boxes have colours already.
    QHash<QString, QColor> situationColors;

    static TTavoGridColumn Text(const QString& field, const QString& caption, int width);
    static TTavoGridColumn Money(const QString& field, const QString& caption, int width);
    static TTavoGridColumn Date(const QString& field, const QString& caption, int width);
    static TTavoGridColumn DateTime(const QString& field, const QString& caption, int width);
    static TTavoGridColumn Situation(const QString& field, const QString& caption, int width);
    static TTavoGridColumn Button(const QString& name, const QString& caption, int width, const QString& text,
                                  const QString& hint = {}, const QIcon& icon = {});
    // The usual row buttons: "Selecionar", a pencil and a red cross.
    static TTavoGridColumn SelectButton(const QString& name = QStringLiteral("BtnSelecionar"), int width = 100);
    static TTavoGridColumn EditButton(const QString& name = QStringLiteral("BtnEditar"), int width = 60);
    static TTavoGridColumn RemoveButton(const QString& name = QStringLiteral("BtnRemover"), int width = 60);

    // With the grid's automatic width: a column that gives way (is hidden)
    // when the grid is narrower than the widths of its columns, so that the
    // others keep the room their contents need. Optional columns give way
    // from the last to the first.
    bool optional = false;

    TTavoGridColumn& Aligned(Qt::Alignment value)
    {
        alignment = value;
        return *this;
    }
    TTavoGridColumn& Optional()
    {
        optional = true;
        return *this;
    }
};

// The text a column shows for a row (empty for button columns and null values).
QString FormatGridValue(const TTavoGridColumn& column, const TTavoRow& row);

// Paints a view's text for "no rows" at the top of its viewport.
void PaintEmptyText(QWidget* viewport, const QString& text);

// A read-only table model over the rows of a record set (or of any vector of
// rows, such as a dialog's in-memory selection list), with its columns
// described as data. The rows are not copied and not owned: after the record
// set is re-opened or rows are added or removed, call Refresh(); after one row
// changed, RefreshRow().
class TTavoGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTavoGridModel(QObject* parent = nullptr);

    void SetColumns(std::vector<TTavoGridColumn> columns);
    const std::vector<TTavoGridColumn>& Columns() const { return m_columns; }
    // Index of the column with that field (or button name), or -1.
    int ColumnOf(const QString& field) const;

    void SetRecordSet(TTavoRecordSet* recordSet);
    void SetRows(std::vector<TTavoRow>* rows);
    TTavoRecordSet* RecordSet() const { return m_recordSet; }

    void Refresh();
    void RefreshRow(int row);

    // The row, or nullptr outside the rows.
    const TTavoRow* Row(int row) const;
    // Makes `row` the current row of the bound record set (if any).
    void MoveCursor(int row);
    // The current row of the bound record set, -1 when none.
    int CursorRow() const;

    // Chosen rows are bold and painted green with white text (where `paint`
    // says). The rule is asked again at every paint, so toggling a flag in a
    // row and RefreshRow() is enough.
    void SetChosenRule(std::function<bool(const TTavoRow&)> rule, TChosenPaint paint = TChosenPaint::WholeRow);
    // Chosen exactly when the boolean `field` of the row is set.
    void SetChosenField(const QString& field, TChosenPaint paint = TChosenPaint::WholeRow);
    bool IsChosen(int row) const;
    // The chosen colours are painted on this cell.
    bool IsChosenCell(const QModelIndex& index) const;

    static QColor ChosenBackground() { return QColor(0x2E, 0x7D, 0x32); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<TTavoGridColumn> m_columns;
    TTavoRecordSet* m_recordSet = nullptr;
    std::vector<TTavoRow>* m_rows = nullptr;
    std::function<bool(const TTavoRow&)> m_chosen;
    TChosenPaint m_chosenPaint = TChosenPaint::WholeRow;
};

// The read-only touch grid every working screen shows its record sets in:
// rows about 60 pixels high, columns described as data, touch buttons in
// button columns, single or multiple row selection (a tap toggles a row in
// multiple selection, no key needed), a text when there are no rows, kinetic
// scrolling with a finger (QScroller) and the chosen-row highlight.
//
// Bound to a record set, the grid moves the set's current row with its own,
// so a screen reads the row under the cursor from the record set as before.
// The grid does not own the rows: a screen whose controller (and so the rows)
// goes before its widgets calls SetRows(nullptr) in its destructor.
class TTavoGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 60;

    explicit TTavoGrid(QWidget* parent = nullptr);

    TTavoGridModel* GridModel() const { return m_model; }

    void SetColumns(std::vector<TTavoGridColumn> columns);
    void SetRecordSet(TTavoRecordSet* recordSet);
    void SetRows(std::vector<TTavoRow>* rows);
    // Re-reads the rows; the current row of a bound record set stays current.
    void Refresh();
    void RefreshRow(int row);

    void SetChosenRule(std::function<bool(const TTavoRow&)> rule, TChosenPaint paint = TChosenPaint::WholeRow);
    void SetChosenField(const QString& field, TChosenPaint paint = TChosenPaint::WholeRow);

    void SetMultiSelect(bool multiple);
    bool IsMultiSelect() const;
    void SetEmptyText(const QString& text);
    const QString& EmptyText() const { return m_emptyText; }
    void SetRowHeight(int pixels);
    int RowHeight() const { return m_rowHeight; }
    // Columns share the grid's width in proportion to their widths, so only
    // the vertical scroll bar is ever needed; where the grid is narrower than
    // their widths, optional columns are hidden first.
    void SetAutoWidth(bool autoWidth);

    int RowCount() const { return m_model->rowCount(); }
    // The row under the cursor, -1 when none.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The selected rows, in order.
    std::vector<int> SelectedRows() const;

    // Centre, in viewport coordinates, of the cell of `column` (field or
    // button name) in `row`, scrolled into view first: where a finger touches
    // it. Invalid point when there is no such cell.
    QPoint CellCenter(const QString& column, int row);

signals:
    // A button of a button column was pressed and released on the same row.
    // The row is the current row by then.
    void ButtonClicked(const QString& button, int row);
    void CurrentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TTavoGridDelegate;
    bool IsButtonCell(const QModelIndex& index) const;
    void ApplyColumnWidths();
    void OnCurrentChanged(const QModelIndex& current);
    void ReflectRecordSetCursor();

    TTavoGridModel* m_model;
    QString m_emptyText;
    int m_rowHeight = DefaultRowHeight;
    bool m_autoWidth = false;
    QPersistentModelIndex m_pressed;
};

} // namespace tavo
