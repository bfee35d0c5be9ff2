/*
 * Tests an on-screen keypad that builds a currency amount in a read-only display line without ever
 * taking the keyboard focus. Keys are found by object name for clicks and through Key for layout
 * checks. Value and AmountChanged report the amount as Currency held in cents.
 */
#include "ui/Tavo.Keypad.h"

#include "support/QtPrinting.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tavo;

TEST(Keypad, KeysTypeTheAmountIntoItsDisplayWithoutTakingTheFocus)
{
    QWidget window;
    auto* name = new QLineEdit(&window);
    auto* display = new QLineEdit(&window);
    display->setReadOnly(true);
    auto* keypad = new TTavoKeypad(&window);
    keypad->SetDisplay(display);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(name);
    layout->addWidget(display);
    layout->addWidget(keypad);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    name->setFocus();
    // With no keys pressed, the display shows zero with two decimals.
    EXPECT_EQ(display->text(), QStringLiteral("0,00"));

    QSignalSpy changed(keypad, &TTavoKeypad::AmountChanged);
    // The digits 1, 2, 3, 4, then the comma, then 5 build 1.234,5. That displays as "1.234,50" and
    // is worth 123450 cents.
    for (const char* key : {"Btn1", "Btn2", "Btn3", "Btn4", "BtnVirgula", "Btn5"})
        QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(key)), Qt::LeftButton);
    EXPECT_EQ(display->text(), QStringLiteral("1.234,5"
                                              "0"));
    EXPECT_EQ(keypad->Value(), Currency::fromCents(123450));
    // Only the five digit keys changed the amount, so the comma alone emits nothing.
    EXPECT_EQ(changed.count(), 5) << "the comma changes nothing by itself";
    EXPECT_EQ(changed.last()[0].value<Currency>(), Currency::fromCents(123450));
    // The name field still has focus, so a hardware keyboard keeps typing there.
    EXPECT_EQ(window.focusWidget(), name) << "the keys never take the focus";

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("BtnC")), Qt::LeftButton);
    EXPECT_EQ(display->text(), QStringLiteral("0,00"));
    EXPECT_EQ(keypad->Value(), Currency());

    // Every key is a large button, laid out as on a pad.
    const QPushButton* seven = keypad->Key(QLatin1Char('7'));
    const QPushButton* c = keypad->Key(QLatin1Char('C'));
    ASSERT_TRUE(seven && c);
    EXPECT_EQ(seven->focusPolicy(), Qt::NoFocus);
    EXPECT_GE(seven->width(), 50);
    EXPECT_GE(seven->height(), 50);
    // 7 sits above 1, as on a pad. C shares the bottom row with 0 and lies to its right.
    EXPECT_LT(seven->y(), keypad->Key(QLatin1Char('1'))->y());
    EXPECT_GT(c->x(), keypad->Key(QLatin1Char('0'))->x());
    EXPECT_EQ(c->y(), keypad->Key(QLatin1Char('0'))->y());
}
