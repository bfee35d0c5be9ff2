#pragma once

#include "ui/Tavo.Grid.h"

#include <QListView>

namespace tavo {

// The card form of a record set's rows (the quick sale's ticket list): one
// card per row, 340 pixels wide unless set, the columns top to bottom
// (situation with its mark, texts, money large and bold), chosen rows as
// green cards with white text. A tap on a card makes its row current and
// emits CardClicked. Same model and columns as TTavoGrid (TTavoGridModel);
// button columns are not shown on cards.
class TTavoCardView : public QListView {
    Q_OBJECT
public:
    explicit TTavoCardView(QWidget* parent = nullptr);

    TTavoGridModel* GridModel() const { return m_model; }

    void SetColumns(std::vector<TTavoGridColumn> columns);
    void SetRecordSet(TTavoRecordSet* recordSet);
    void SetRows(std::vector<TTavoRow>* rows);
    void Refresh();
    void RefreshRow(int row);
    void SetChosenRule(std::function<bool(const TTavoRow&)> rule);
    void SetChosenField(const QString& field);

    void SetCardSize(const QSize& size);
    QSize CardSize() const { return m_cardSize; }
    // Pixel size of the money lines (bold; 27 unless set).
    void SetMoneyFontPixels(int pixels);
    int MoneyFontPixels() const { return m_moneyPixels; }
    void SetEmptyText(const QString& text);

    int RowCount() const { return m_model->rowCount(); }
    // Centre of the card of `row` in viewport coordinates, scrolled into view.
    QPoint CardCenter(int row);

signals:
    void CardClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TTavoGridModel* m_model;
    QSize m_cardSize{340, 150};
    int m_moneyPixels = 27;
    QString m_emptyText;
};

} // namespace tavo
