/*
 * Tests a touch grid through its public calls and through real mouse and touch input. It covers
 * how each column kind formats its field, button cells emitting ButtonClicked with the column name
 * and row, single and multiple selection, painting of chosen rows, the empty-grid text, and
 * following a record set's cursor. It also covers kinetic finger scrolling and automatic width
 * dropping optional columns. RowsDAO gives a record set filled by hand, and Row builds a row from
 * name/value pairs. The Grid fixture shows three rows with select, name and remove columns, and
 * its tap and pixelAt helpers act on the viewport.
 */
#include "ui/Tavo.Grid.h"

#include "framework/Tavo.Base.DAO.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QScroller>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace tavo;

namespace {

// A data module whose one record set is filled by hand (no database needed).
class RowsDAO : public TTavoBaseDAO {
public:
    // Keeps a pointer to the set AddRecordSet returns, so Set() can hand it to the test.
    RowsDAO()
    {
        m_set = &AddRecordSet(QStringLiteral("Evento"), QStringLiteral("EVENTO"),
                              {{QStringLiteral("EVE_ID"), true, true}, {QStringLiteral("EVE_NOME")}});
    }
    TTavoRecordSet& Set() { return *m_set; }

private:
    // Points into this DAO's own record set and is valid only while the DAO lives.
    TTavoRecordSet* m_set;
};

TTavoRow Row(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    TTavoRow row;
    // A repeated column name is passed to Set again, so the row's handling of a duplicate decides
    // the outcome.
    for (const auto& [column, value] : values)
        row.Set(QString::fromLatin1(column), value);
    return row;
}

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only row 1 has SELECIONADO true, which the chosen-painting test relies on.
        rows = {Row({{"EVE_ID", 1}, {"EVE_NOME", "Festival"}, {"SELECIONADO", false}}),
                Row({{"EVE_ID", 2}, {"EVE_NOME", "Show"}, {"SELECIONADO", true}}),
                Row({{"EVE_ID", 3}, {"EVE_NOME", "Teatro"}, {"SELECIONADO", false}})};
        grid.setObjectName(QStringLiteral("GrdEventos"));
        grid.SetColumns({TTavoGridColumn::SelectButton(), TTavoGridColumn::Text("EVE_NOME", "Nome", 200),
                         TTavoGridColumn::RemoveButton()});
        grid.SetRows(&rows);
        grid.resize(500, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    void tap(const QString& column, int row)
    {
        // A null point is taken to mean no such cell, and the test then fails naming the column
        // and row.
        const QPoint at = grid.CellCenter(column, row);
        ASSERT_FALSE(at.isNull()) << column.toStdString() << " " << row;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    }

    QColor pixelAt(const QString& column, int row, int dx)
    {
        // ColumnOf maps the field name to its section. The viewport is grabbed on each call, so
        // the sample reflects the latest repaint, taken dx pixels in and 10 down.
        const int section = grid.GridModel()->ColumnOf(column);
        const QRect cell = grid.visualRect(grid.GridModel()->index(row, section));
        const QImage image = grid.viewport()->grab().toImage();
        return image.pixelColor(cell.left() + dx, cell.top() + 10);
    }

    std::vector<TTavoRow> rows;
    TTavoGrid grid;
};

TEST(GridFormats, ColumnsShowTheirFieldsInTheirFormats)
{
    // The second row holds nulls and a negative amount, to check blank cells and sign placement.
    std::vector<TTavoRow> rows = {
        Row({{"T", "Pista"},
             {"M", "1234.5"},
             {"D", "2026-12-20"},
             {"H", "2026-12-20 21:05:09.250"},
             {"S", "Esgotado"}}),
        Row({{"T", QVariant()}, {"M", "-0.5"}, {"D", QVariant()}, {"H", QVariant()}, {"S", QVariant()}}),
    };
    TTavoGrid grid;
    grid.SetColumns({TTavoGridColumn::Text("T", "Ingresso", 200), TTavoGridColumn::Money("M", "R$ Valor", 150),
                     TTavoGridColumn::Date("D", "Data", 125), TTavoGridColumn::DateTime("H", "Data e Hora", 170),
                     TTavoGridColumn::Situation("S", "Situação", 130),
                     TTavoGridColumn::Button("BtnMais", "", 70, "+", "Adicionar Qtde.")});
    grid.SetRows(&rows);
    const TTavoGridModel& model = *grid.GridModel();
    // 1234.5 shows as "R$ 1.234,50", with a dot for thousands and a comma for decimals, and -0.5
    // as "-R$ 0,50". The date-time drops its .250 ms, nulls show blank, and the button column
    // shows its caption on every row.
    const QStringList expected[] = {
        {"Pista", "R$ 1.234,50", "20/12/2026", "20/12/2026 21:05:09", "Esgotado", "+"},
        {"", "-R$ 0,50", "", "", "", "+"},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(model.data(model.index(r, c)).toString(), expected[r][c]) << r << "," << c;
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("R$ Valor"));
    EXPECT_FALSE(model.data(model.index(0, 4), Qt::DecorationRole).value<QIcon>().isNull()) << "situation mark";
    EXPECT_FALSE(model.data(model.index(1, 4), Qt::DecorationRole).isValid()) << "no mark without a situation";
    EXPECT_EQ(model.data(model.index(0, 5), Qt::ToolTipRole).toString(), QStringLiteral("Adicionar Qtde."));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 150);
    // Rows get the default height, and no edit triggers means taps never open a cell editor.
    EXPECT_EQ(grid.rowHeight(0), TTavoGrid::DefaultRowHeight);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(Grid, ATappedButtonReportsItsRowAndMakesItCurrent)
{
    QSignalSpy clicked(&grid, &TTavoGrid::ButtonClicked);
    tap(QStringLiteral("BtnRemover"), 2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("BtnRemover"));
    EXPECT_EQ(clicked[0][1].toInt(), 2);
    EXPECT_EQ(grid.CurrentRow(), 2);

    // A finger that slides off the button before lifting presses nothing.
    const QPoint from = grid.CellCenter(QStringLiteral("BtnSelecionar"), 0);
    // Press, move and release are sent separately so that the release happens over a different
    // cell than the press.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.viewport(), grid.CellCenter(QStringLiteral("EVE_NOME"), 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.CellCenter(QStringLiteral("EVE_NOME"), 0));
    EXPECT_EQ(clicked.count(), 1);
    // Text cells are not buttons.
    tap(QStringLiteral("EVE_NOME"), 1);
    EXPECT_EQ(clicked.count(), 1);
    // The text tap still moves the current row even though it emits nothing.
    EXPECT_EQ(grid.CurrentRow(), 1);
}

TEST_F(Grid, SingleOrMultipleSelectionByTaps)
{
    tap(QStringLiteral("EVE_NOME"), 0);
    tap(QStringLiteral("EVE_NOME"), 2);
    // In single selection, the second tap replaces the first.
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{2}));

    grid.SetMultiSelect(true);
    // The single-mode selection would carry into multi mode, so it is cleared first.
    grid.clearSelection();
    tap(QStringLiteral("EVE_NOME"), 0);
    tap(QStringLiteral("EVE_NOME"), 2);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{0, 2}));
    // A row button adds its row without dropping the others.
    tap(QStringLiteral("BtnSelecionar"), 1);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{0, 1, 2}));
    tap(QStringLiteral("EVE_NOME"), 0);
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{1, 2})) << "a second tap takes a row out";
}

TEST_F(Grid, ChosenRowsAreBoldAndGreenWhereAsked)
{
    const QColor green = TTavoGridModel::ChosenBackground();
    // WholeRow paints every cell of a chosen row. The later ButtonCells mode paints only the
    // button cells.
    grid.SetChosenField(QStringLiteral("SELECIONADO"), TChosenPaint::WholeRow);
    tap(QStringLiteral("EVE_NOME"), 1); // selected as well: green still wins
    const TTavoGridModel& model = *grid.GridModel();
    EXPECT_TRUE(model.data(model.index(1, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(pixelAt(QStringLiteral("EVE_NOME"), 1, 6), green);
    EXPECT_NE(pixelAt(QStringLiteral("EVE_NOME"), 0, 6), green);

    // The sale screen paints only the select button of a chosen ticket type.
    grid.SetChosenField(QStringLiteral("SELECIONADO"), TChosenPaint::ButtonCells);
    EXPECT_NE(pixelAt(QStringLiteral("EVE_NOME"), 1, 6), green);
    EXPECT_EQ(pixelAt(QStringLiteral("BtnSelecionar"), 1, 12), green);
    EXPECT_NE(pixelAt(QStringLiteral("BtnSelecionar"), 0, 12), green);

    // Toggling the flag and refreshing the row repaints it.
    rows[0].Set(QStringLiteral("SELECIONADO"), true);
    // The row is changed in place in the vector, so RefreshRow is what makes the grid repaint row
    // 0.
    grid.RefreshRow(0);
    EXPECT_EQ(pixelAt(QStringLiteral("BtnSelecionar"), 0, 12), green);
}

TEST_F(Grid, AnEmptyGridShowsItsText)
{
    std::vector<TTavoRow> none;
    grid.SetRows(&none);
    // Grabbed before any empty text is set, as a baseline to show that the text changes the
    // picture.
    const QImage blank = grid.viewport()->grab().toImage();
    grid.SetEmptyText(QStringLiteral("<Não existem dados para exibir>"));
    const QImage withText = grid.viewport()->grab().toImage();
    EXPECT_NE(blank, withText);
    grid.SetRows(&rows);
    grid.SetEmptyText(QStringLiteral("x"));
    const QImage rowsWithText = grid.viewport()->grab().toImage();
    grid.SetEmptyText(QString());
    // With rows present, setting the text or clearing it gives identical images.
    EXPECT_EQ(rowsWithText, grid.viewport()->grab().toImage()) << "the text is only for an empty grid";
}

TEST(GridRecordSet, TheGridMovesTheRecordSetCursorAndFollowsItAfterARefresh)
{
    RowsDAO dao;
    TTavoRecordSet& set = dao.Set();
    for (int id = 1; id <= 4; ++id)
        set.Rows().push_back(Row({{"EVE_ID", id}, {"EVE_NOME", QStringLiteral("Evento %1").arg(id)}}));
    // The cursor is on the first record before binding, and the grid starts with that row as
    // current.
    set.First();
    TTavoGrid grid;
    grid.SetColumns({TTavoGridColumn::Text("EVE_NOME", "Nome", 200), TTavoGridColumn::EditButton()});
    grid.SetRecordSet(&set);
    grid.resize(400, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.CurrentRow(), 0);

    QSignalSpy clicked(&grid, &TTavoGrid::ButtonClicked);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCenter(QStringLiteral("BtnEditar"), 2));
    ASSERT_EQ(clicked.count(), 1);
    // Tapping the edit button on row 2 moved the set's cursor there, to EVE_ID 3.
    EXPECT_EQ(set.Current().AsInt64(QStringLiteral("EVE_ID")), 3) << "the screen edits the row it was asked for";

    // Removes EVE_ID 1 and puts the cursor on the last record (EVE_ID 4). Refresh must then
    // rebuild from three rows and pick that cursor's row, index 2.
    set.Rows().erase(set.Rows().begin());
    set.Last();
    grid.Refresh();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(set.Current().AsInt64(QStringLiteral("EVE_ID")), 4);
}

TEST_F(Grid, AFingerDragScrollsTheRowsAndATapPresses)
{
    // Adds 30 rows so that the content is taller than the 300-pixel grid and can scroll.
    for (int i = 0; i < 30; ++i)
        rows.push_back(Row({{"EVE_ID", 10 + i}, {"EVE_NOME", QStringLiteral("Evento %1").arg(i)}}));
    grid.Refresh();

    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    QSignalSpy clicked(&grid, &TTavoGrid::ButtonClicked);
    const QPoint start(150, 250);
    QTest::touchEvent(grid.viewport(), screen.get()).press(0, start, grid.viewport());
    // Ten moves of 20 pixels, 15 ms apart, drag the finger 200 pixels up at a steady pace.
    for (int step = 1; step <= 10; ++step) {
        QTest::qWait(15);
        QTest::touchEvent(grid.viewport(), screen.get()).move(0, start - QPoint(0, step * 20), grid.viewport());
    }
    QTest::touchEvent(grid.viewport(), screen.get()).release(0, start - QPoint(0, 200), grid.viewport());
    // Waits up to 3 s for scrolling to start. It then waits for the kinetic motion to stop before
    // checking that the drag pressed nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.verticalScrollBar()->value() > 0; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QScroller::scroller(grid.viewport())->state() == QScroller::Inactive; }));
    EXPECT_EQ(clicked.count(), 0) << "a drag presses nothing";

    // A tap without movement is a press of what is under the finger.
    const int row = grid.rowAt(grid.viewport()->height() / 2);
    const QPoint button = grid.CellCenter(QStringLiteral("BtnRemover"), row);
    QTest::touchEvent(grid.viewport(), screen.get()).press(0, button, grid.viewport());
    QTest::touchEvent(grid.viewport(), screen.get()).release(0, button, grid.viewport());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][1].toInt(), row);
}

} // namespace

namespace {

// With the automatic width, optional columns give way from the last one while
// the grid is narrower than its columns; the shown ones share the whole width.
TEST(GridAutoWidth, OptionalColumnsGiveWayFromTheLastWhileTheGridIsTooNarrow)
{
    // Four 100-pixel columns need 400 pixels, and only B and C are optional.
    std::vector<TTavoRow> rows = {Row({{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}})};
    TTavoGrid grid;
    grid.SetColumns({TTavoGridColumn::Text("A", "A", 100), TTavoGridColumn::Text("B", "B", 100).Optional(),
                     TTavoGridColumn::Text("C", "C", 100).Optional(), TTavoGridColumn::Text("D", "D", 100)});
    grid.SetRows(&rows);
    grid.SetAutoWidth(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const struct {
        int viewport;
        const char* hidden;  // B and C: '1' hidden
    } cases[] = {{500, "00"}, {400, "00"}, {399, "01"}, {300, "01"}, {299, "11"}, {150, "11"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewport);
        // Adds the frame and scroll-bar overhead, so that the viewport itself gets exactly the
        // width under test.
        grid.resize(c.viewport + (grid.width() - grid.viewport()->width()), 200);
        QApplication::processEvents();
        ASSERT_EQ(grid.viewport()->width(), c.viewport);
        const QString hidden = QString(grid.isColumnHidden(1) ? u'1' : u'0') + (grid.isColumnHidden(2) ? u'1' : u'0');
        EXPECT_EQ(hidden, QLatin1String(c.hidden));
        EXPECT_FALSE(grid.isColumnHidden(0));
        EXPECT_FALSE(grid.isColumnHidden(3));
        int shownWidth = 0;
        for (int i = 0; i < 4; ++i)
            shownWidth += grid.isColumnHidden(i) ? 0 : grid.columnWidth(i);
        // The shown columns always sum to the viewport width. At 500, for example, the four
        // columns stretch to fill 500, not 400.
        EXPECT_EQ(shownWidth, c.viewport);
    }
}

} // namespace
