/*
 * Tests a date-time field made of a text line and a drop-down panel with buttons, a calendar and
 * hour/minute steppers. The fixture pins the clock to 5 March 2024 09:07:03.456, so "today" and
 * "now" give fixed values. press opens the panel before finding a button by object name. type
 * replaces the text and then fires editingFinished, which makes the field read it. Values show as
 * dd/MM/yyyy HH:mm:ss, and text that does not read as a date leaves the field empty.
 */
#include "ui/Tavo.DateTimeEdit.h"

#include "framework/Tavo.Clock.h"
#include "support/QtPrinting.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

class DateTimeEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.setObjectName(QStringLiteral("EdtInicial"));
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }

    // The panel is opened first so the click lands on a shown button. A missing object name fails
    // the test with that name.
    void press(const char* name)
    {
        edit.OpenPanel();
        auto* button = edit.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void type(const QString& text)
    {
        // Selecting all and pressing Backspace empties the line, so keyClicks types into blank
        // text. editingFinished is invoked directly because key clicks alone never leave the
        // field.
        QLineEdit* line = edit.LineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        // Leaving the field.
        QMetaObject::invokeMethod(line, "editingFinished");
    }

    // Declared before edit, so the pinned clock exists before the field is built and outlives it.
    // The 456 ms let the tests show that "now" drops milliseconds.
    ScopedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 456))};
    TTavoDateTimeEdit edit;
};

TEST_F(DateTimeEdit, StartsEmptyAndTheButtonsGiveTodayNowOrNothing)
{
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_FALSE(edit.Value().isValid());
    QSignalSpy changed(&edit, &TTavoDateTimeEdit::ValueChanged);

    press("BtnDataHoje");
    EXPECT_EQ(edit.Value(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(edit.LineEdit()->text(), QStringLiteral("05/03/2024 00:00:00"));
    EXPECT_FALSE(edit.Panel()->isVisible()) << "the panel closes after a choice";

    press("BtnDataAgora");
    EXPECT_EQ(edit.Value(), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))) << "to the second";

    press("BtnDataLimpar");
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(edit.LineEdit()->text(), QString());
    // Each of the three presses changed the value, so there are three signals.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DateTimeEdit, TypedTextThatIsNoDateReadsAsEmpty)
{
    // Short forms are padded out, and a date alone means midnight. An impossible day (31
    // February), hour 25, a word and blank text all read as empty.
    const struct {
        const char* typed;
        QDateTime value;
        const char* shown;
    } cases[] = {
        {"05/03/2024 09:07:03", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), "05/03/2024 09:07:03"},
        {"5/3/2024 9:07", QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "05/03/2024 09:07:00"},
        {"05/03/2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "05/03/2024 00:00:00"},
        {"31/02/2024 10:00:00", QDateTime(), ""},
        {"amanha", QDateTime(), ""},
        {"05/03/2024 25:00", QDateTime(), ""},
        {"", QDateTime(), ""},
    };
    for (const auto& c : cases) {
        // Each case starts from a set value, so an empty result proves the typed text cleared it
        // rather than leaving it unset.
        edit.SetValue(QDateTime(QDate(2000, 1, 1), QTime(1, 1)));
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.Value(), c.value) << c.typed;
        EXPECT_EQ(edit.IsEmpty(), !c.value.isValid()) << c.typed;
        EXPECT_EQ(edit.LineEdit()->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(DateTimeEdit, CalendarAndSteppersSetTheDateAndTimeByTouch)
{
    // A preset end of day keeps its milliseconds although they are not shown.
    edit.SetValue(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999)));
    // The text shows whole seconds while Value keeps the 999 ms.
    EXPECT_EQ(edit.LineEdit()->text(), QStringLiteral("05/03/2024 23:59:59"));
    EXPECT_EQ(edit.Value().time().msec(), 999);

    edit.OpenPanel();
    EXPECT_TRUE(edit.Panel()->isVisible());
    auto* calendar = edit.findChild<QCalendarWidget*>(QStringLiteral("Calendario"));
    ASSERT_NE(calendar, nullptr);
    // Emitting clicked stands in for a tap on the day cell without locating it on screen.
    emit calendar->clicked(QDate(2024, 3, 1));
    EXPECT_EQ(edit.Value(), QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 999))) << "the time part stays";

    QTest::mouseClick(edit.findChild<QPushButton*>(QStringLiteral("BtnHoraMais")), Qt::LeftButton);
    // 23:59 plus one hour becomes 00:59 on the same day, 1 March, not 2 March.
    EXPECT_EQ(edit.Value(), QDateTime(QDate(2024, 3, 1), QTime(0, 59, 59, 999))) << "the hour turns within the day";
    QTest::mouseClick(edit.findChild<QPushButton*>(QStringLiteral("BtnMinutoMenos")), Qt::LeftButton);
    EXPECT_EQ(edit.Value().time(), QTime(0, 58, 59, 999));

    edit.Clear();
    QTest::mouseClick(edit.findChild<QPushButton*>(QStringLiteral("BtnHoraMais")), Qt::LeftButton);
    // Clear leaves no value, so the stepper starts from the pinned date at 00:00 and adds one
    // hour, giving 01:00.
    EXPECT_EQ(edit.Value(), QDateTime(QDate(2024, 3, 5), QTime(1, 0))) << "an empty field starts today at midnight";
    QTest::mouseClick(edit.findChild<QPushButton*>(QStringLiteral("BtnDataOk")), Qt::LeftButton);
    EXPECT_FALSE(edit.Panel()->isVisible());
}

} // namespace
