/*
 * Checks that a card view shows one card per row, wraps the cards across its width, reports a
 * tapped card by its row index, and paints the chosen row's card with the model's chosen
 * background. The helper builds rows keyed by the bound column names. The test sets the columns,
 * the rows and the chosen field before showing the view. It then reads card centres and sampled
 * pixels from the viewport.
 */
#include "ui/Tavo.CardView.h"

#include "support/QtPrinting.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Builds one row whose keys match the bound columns. ING_SELECIONADO holds a bool, which
// SetChosenField later reads as the chosen flag.
TTavoRow Ticket(const char* situacao, const char* descricao, const char* valor, bool chosen)
{
    TTavoRow row;
    row.Set(QStringLiteral("ING_SITUACAO"), QString::fromUtf8(situacao));
    row.Set(QStringLiteral("ING_DESCRICAO"), QString::fromUtf8(descricao));
    row.Set(QStringLiteral("ING_VLR_NORMAL"), QString::fromLatin1(valor));
    row.Set(QStringLiteral("ING_SELECIONADO"), chosen);
    return row;
}

TEST(CardView, CardsWrapAcrossTheWidthAndATapReportsItsRow)
{
    std::vector<TTavoRow> rows = {Ticket("Ativo", "Pista", "80", false), Ticket("Esgotado", "Camarote", "250", true),
                                  Ticket("Ativo", "Meia Pista", "40", false)};
    TTavoCardView cards;
    cards.SetColumns({TTavoGridColumn::Situation("ING_SITUACAO", "Situação", 130),
                      TTavoGridColumn::Text("ING_DESCRICAO", "Ingresso", 356),
                      TTavoGridColumn::Money("ING_VLR_NORMAL", "R$ Valor", 150)});
    cards.SetRows(&rows);
    cards.SetChosenField(QStringLiteral("ING_SELECIONADO"));
    // At 760 pixels, two 340-pixel cards fit on one line (680) but three would need 1020, so the
    // third card has to wrap.
    cards.resize(760, 500);
    cards.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cards));

    const QPoint first = cards.CardCenter(0);
    const QPoint second = cards.CardCenter(1);
    const QPoint third = cards.CardCenter(2);
    EXPECT_EQ(first.y(), second.y());
    EXPECT_GE(second.x() - first.x(), 340) << "cards are 340 pixels wide";
    EXPECT_GT(third.y(), first.y()) << "the third card wraps to the next line";

    QSignalSpy tapped(&cards, &TTavoCardView::CardClicked);
    // Item views take mouse input on their viewport, so the click goes there. The spy's first
    // argument is the row of the card under the point.
    QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, third);
    ASSERT_EQ(tapped.count(), 1);
    EXPECT_EQ(tapped[0][0].toInt(), 2);

    // The chosen card is green; the others are not.
    const QImage image = cards.viewport()->grab().toImage();
    const QRect chosen = cards.visualRect(cards.GridModel()->index(1, 0));
    const QRect plain = cards.visualRect(cards.GridModel()->index(0, 0));
    // Sampling 12 pixels right and 10 down from the card's corner lands inside the card, away from
    // its border. Row 1 is the one with ING_SELECIONADO set.
    EXPECT_EQ(image.pixelColor(chosen.left() + 12, chosen.top() + 10), TTavoGridModel::ChosenBackground());
    EXPECT_NE(image.pixelColor(plain.left() + 12, plain.top() + 10), TTavoGridModel::ChosenBackground());
}

} // namespace
