/*
 * Checks the sale screen's small dialogs: the value keypad, the change calculator, the daily
 * release password with its supervisors' command, and the event password. Each dialog is shown and
 * driven by taps on named buttons and typed keys. Warnings and questions go to a scripted message
 * appender, whose texts, severities and scripted answers the tests read. The release code is also
 * checked on its own under a fixed program clock, and against the separate command, which runs as
 * a child process.
 */
#include "framework/Tavo.Clock.h"
#include "sales/Tavo.PDV.Calc.View.h"
#include "cash/Tavo.PDV.Evento.Senha.View.h"
#include "ui/Tavo.PDV.Senha.View.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"
#include "ui/Tavo.PDV.Valor.View.h"
#include "store/Tavo.PDV.Database.h"
#include "support/LocalDatabaseFixture.h"
#include "support/LocalSeed.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinting.h"
#include "support/ScriptedMessageAppender.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

using namespace tavo;

namespace {

using tavo::test::Tap;

QString TextOf(QWidget& dialog, const char* name)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    // A missing field yields a marker text, so the failed comparison names it instead of
    // dereferencing null.
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// The supervisors' command, run as a program.
QString RunReleaseCommand(const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    // The path is fixed at build time from TAVO_BINARY_DIR.
    process.start(QStringLiteral(TAVO_BINARY_DIR "/tools/tavo-release-code/tavo-release-code"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    if (exitCode)
        *exitCode = process.exitCode();
    // The output is trimmed so a trailing newline does not count; the exit code is handed back
    // only when asked for.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Dialogs with a program folder: the release dialogs read the logo setting.
class SaleDialogs : public test::LocalDatabaseFixture {
protected:
    void SetUp() override
    {
        LocalDatabaseFixture::SetUp();
        programFolder().write(QStringLiteral("TavoPDV.properties"), "PDV.AppLogo=\n");
    }

    test::ScopedScriptedMessages messages;
};

TEST_F(SaleDialogs, ValueDialogWarnsOnZeroAndClosesWithOkOnOneCent)
{
    TPDVValorView dialog;
    dialog.SetCaption(QStringLiteral("Abertura de Caixa"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Abertura de Caixa"));
    // The caption also appears upper-cased in the main label.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("LabelPrincipal"))->text(), QStringLiteral("ABERTURA DE CAIXA"));
    EXPECT_EQ(TextOf(dialog, "EdtValor"), QStringLiteral("0,00"));

    // Confirming 0,00 warns and keeps the dialog open.
    Tap(dialog, {"BtnConfirmar"});
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Você deve informar um valor maior que 0 (zero).")});
    EXPECT_EQ(messages->messages()[0].Severity, TSeverity::Warning);
    EXPECT_TRUE(dialog.isVisible());

    // Traced: 0, comma, 0, 1 gives 0,01, one cent, the smallest value accepted.
    Tap(dialog, {"Btn0", "BtnVirgula", "Btn0", "Btn1"});
    EXPECT_EQ(TextOf(dialog, "EdtValor"), QStringLiteral("0,01"));
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtUsuario")), QStringLiteral("maria s"));
    Tap(dialog, {"BtnConfirmar"});
    // Still the single earlier warning; the one-cent confirm adds none.
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Valor(), Currency::fromCents(1));
    EXPECT_EQ(dialog.Usuario(), QStringLiteral("MARIA S")) << "upper case as typed";
}

TEST_F(SaleDialogs, ValueDialogNeedsNoUserNameAndForgetsAPendingCommaWhenShownAgain)
{
    TPDVValorView dialog;
    dialog.show();
    // Types 5 and a comma, then hides and shows the dialog. The pending comma is dropped, so 2
    // extends the whole part: 52,00, that is 5200 cents, not 5,20.
    Tap(dialog, {"Btn5", "BtnVirgula"});
    dialog.hide();
    dialog.show();
    Tap(dialog, {"Btn2", "BtnConfirmar"});
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Valor(), Currency::fromCents(5200));
    // No name was typed and no warning came.
    EXPECT_EQ(dialog.Usuario(), QString());

    TPDVValorView cancelled;
    cancelled.show();
    // The typed 9 is dropped and the dialog ends Rejected.
    Tap(cancelled, {"Btn9", "BtnCancelar"});
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.isVisible());
}

TEST_F(SaleDialogs, CalculatorCancelReturnsZeroAndConfirmingZeroWarns)
{
    {
        TPDVCalcView calc;
        calc.show();
        EXPECT_EQ(TextOf(calc, "EdtValorPago"), QStringLiteral("0,00"));
        // Confirming at zero gives this warning and the calculator stays open.
        Tap(calc, {"BtnCalc"});
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("O R$ Valor Pago deve ser maior ou igual a 0 (zero)!")});
        EXPECT_TRUE(calc.isVisible());
        // 5, 0, comma, 2 gives 50,2, read as 5020 cents.
        Tap(calc, {"Btn5", "Btn0", "BtnVirgula", "Btn2", "BtnCalc"});
        EXPECT_EQ(calc.result(), QDialog::Accepted);
        EXPECT_EQ(calc.Valor(), Currency::fromCents(5020));
    }
    {
        TPDVCalcView calc;
        calc.show();
        Tap(calc, {"Btn1", "Btn2", "BtnCancelar"});
        EXPECT_FALSE(calc.isVisible());
        EXPECT_EQ(calc.Valor(), Currency()) << "nothing typed is used after a cancel";
    }
    {
        TPDVCalcView calc;
        calc.show();
        Tap(calc, {"Btn7"});
        QTest::keyClick(&calc, Qt::Key_Escape);
        EXPECT_FALSE(calc.isVisible());
        EXPECT_EQ(calc.Valor(), Currency()) << "nor after Escape";
    }
    // Only the first calculator's zero warning was raised.
    EXPECT_EQ(messages->texts().size(), 1);
}

TEST(ReleaseCode, EightDigitsNoLeadingZeroDifferentEveryDayTheSameOnEveryCall)
{
    std::set<QString> seen;
    QString previous;
    // 2024-01-01 through 2026-12-31, 1096 days including 2024-02-29.
    for (QDate date(2024, 1, 1); date < QDate(2027, 1, 1); date = date.addDays(1)) {
        const QString code = ReleaseCode(date);
        // Eight digits with no leading zero is the range 10000000 to 99999999 that the reduction
        // described below gives.
        ASSERT_EQ(code.size(), 8) << code.toStdString();
        ASSERT_NE(code.at(0), QLatin1Char('0'));
        bool number = false;
        code.toLongLong(&number);
        ASSERT_TRUE(number) << code.toStdString();
        // Consecutive days never share a code.
        EXPECT_NE(code, previous) << date.toString(Qt::ISODate).toStdString();
        // A freshly built QDate for the same day gives the same code, so only the date's value
        // counts.
        EXPECT_EQ(code, ReleaseCode(QDate(date.year(), date.month(), date.day())));
        seen.insert(code);
        previous = code;
    }
    // At most five repeats among the 1096 days.
    EXPECT_GT(seen.size(), 1090u) << "no pattern repeats across three years";
    // Not the day, month and year put together.
    EXPECT_NE(ReleaseCode(QDate(2024, 3, 5)), QStringLiteral("5032024"));
}

// The codes of a few days, worked out apart from the program from the rule in
// docs/features/release-code.md: HMAC-SHA256 of the date written "yyyy-MM-dd" under the
// built-in key, the first eight bytes of the digest read as one unsigned
// big-endian number, reduced modulo 90000000 and added to 10000000. The
// supervisors' command prints the same, so a change of the date's form or of
// the reduction shows here.
TEST(ReleaseCode, KnownDaysGiveTheirKnownCodes)
{
    const struct {
        QDate date;
        const char* code;
    } cases[] = {
        {QDate(2024, 3, 5), "16749578"},
        {QDate(2026, 12, 13), "27467235"},
        {QDate(2027, 1, 1), "51114946"},
    };
    // Each mismatch names its date in ISO form.
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseCode(c.date), QString::fromLatin1(c.code)) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(ReleaseCode, ChangesAtLocalMidnightOnTheProgramClock)
{
    const QDate day(2024, 3, 5);
    QString before;
    {
        // The last millisecond of the day. The clock is scoped so it is gone before the next one
        // is installed.
        ScopedClock clock(QDateTime(day, QTime(23, 59, 59, 999)));
        before = TodaysReleaseCode();
    }
    ScopedClock clock(QDateTime(day.addDays(1), QTime(0, 0)));
    EXPECT_EQ(before, ReleaseCode(day));
    EXPECT_EQ(TodaysReleaseCode(), ReleaseCode(day.addDays(1)));
    // So the code changes exactly at local midnight on the program clock.
    EXPECT_NE(TodaysReleaseCode(), before);
}

TEST_F(SaleDialogs, ReleaseDialogTakesTodaysCodeExactlyAndNothingElse)
{
    const QDate today(2024, 3, 5);
    // The fixed clock makes today 2024-03-05 for both the code and the dialog.
    ScopedClock clock(QDateTime(today, QTime(10, 30)));
    const QString code = TodaysReleaseCode();
    TPDVSenhaView dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Senha de Liberação"));
    auto* senha = dialog.findChild<QLineEdit*>(QStringLiteral("EdtSenha"));
    ASSERT_NE(senha, nullptr);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
    // The password character drawn in the field is '#'.
    EXPECT_EQ(senha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, senha), '#');

    // Confirming an empty field gives the warning that opens the expected list.
    Tap(dialog, {"BtnConfirmar"});
    const struct {
        QString typed;
        const char* why;
    } refused[] = {
        {ReleaseCode(today.addDays(-1)), "yesterday's code"},
        {code + QLatin1Char(' '), "a trailing blank"},
        {QLatin1Char(' ') + code, "a leading blank"},
        {code.left(7), "one digit short"},
    };
    // Blanks are not trimmed here, unlike the event password. Each refusal clears the field, so
    // the next try is not appended to the last.
    for (const auto& r : refused) {
        QTest::keyClicks(senha, r.typed);
        Tap(dialog, {"BtnConfirmar"});
        EXPECT_TRUE(dialog.isVisible()) << r.why;
        EXPECT_EQ(senha->text(), QString()) << r.why << ": the field is cleared for the next try";
    }
    QStringList expected{QStringLiteral("Você deve informar a senha de liberação!")};
    for (int i = 0; i < 4; ++i)
        expected << QStringLiteral("A senha informada é inválida!");
    EXPECT_EQ(messages->texts(), expected);
    EXPECT_EQ(messages->messages()[0].Severity, TSeverity::Warning);
    // The empty field is a warning; a wrong code is an error.
    EXPECT_EQ(messages->messages()[1].Severity, TSeverity::Error);

    QTest::keyClicks(senha, code);
    Tap(dialog, {"BtnConfirmar"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SaleDialogs, CancellingThePasswordAsksFirst)
{
    TPDVSenhaView dialog;
    dialog.show();
    // A No keeps the dialog open. Escape then asks the same question, and Yes closes it Rejected.
    messages->answerNo();
    Tap(dialog, {"BtnCancelar"});
    EXPECT_TRUE(dialog.isVisible());
    messages->answerYes();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(messages->questions().size(), 2u);
    EXPECT_EQ(messages->questions()[0].Text, QStringLiteral("Tem certeza que deseja cancelar?"));
    EXPECT_EQ(messages->questions()[0].DefaultButton, TAnswer::No);
}

TEST_F(SaleDialogs, TheSupervisorsCommandPrintsTheCodeTheDialogAccepts)
{
    int exitCode = -1;
    // The date is given as yyyy-MM-dd, the only form the command accepts.
    const QString code = RunReleaseCommand({QStringLiteral("2024-03-05")}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(code, ReleaseCode(QDate(2024, 3, 5)));
    EXPECT_EQ(RunReleaseCommand({QStringLiteral("2024-03-05")}), code) << "the same on a second run";
    {
        // The dialog takes the printed code when the program clock is on that day.
        ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
        TPDVSenhaView dialog;
        dialog.show();
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtSenha")), code);
        Tap(dialog, {"BtnConfirmar"});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Without a date: today's.
    QDate before;
    QString today;
    // Runs again if the day turned during the run, so the comparison uses the day the command ran
    // on.
    do {
        before = QDate::currentDate();
        today = RunReleaseCommand({});
    } while (before != QDate::currentDate());
    EXPECT_EQ(today, ReleaseCode(before));

    RunReleaseCommand({QStringLiteral("05/03/2024")}, &exitCode);
    // A dd/MM/yyyy date ends with exit code 2.
    EXPECT_EQ(exitCode, 2) << "a date in another form is refused";
    // The child process cannot reach this process's appender, and every dialog here was accepted
    // without a message.
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(SaleDialogs, EventPasswordIgnoresSurroundingBlanksAndKeepsCase)
{
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    // Stored with blanks on both sides.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE EVENTO SET EVE_SENHA = ? WHERE EVE_ID = 10"),
                                    {QStringLiteral("  Abc123 ")});
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"Abc123", true}, {" Abc123  ", true}, {"abc123", false}, {"ABC123", false}, {"Abc12", false}, {"   ", false},
    };
    for (const auto& c : cases) {
        messages->clear();
        TPDVEventoSenhaView dialog(nullptr, 10);
        dialog.show();
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EdtSenha")), QString::fromLatin1(c.typed));
        Tap(dialog, {"BtnConfirmar"});
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(messages->texts(), c.accepted ? QStringList() : QStringList{QStringLiteral("A senha informada é inválida!")})
            << c.typed;
    }
    TPDVEventoSenhaView dialog(nullptr, 10);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Senha do Evento"));
    // The dialog is 250 pixels high.
    EXPECT_EQ(dialog.height(), 250);
    messages->clear();
    Tap(dialog, {"BtnConfirmar"});
    // An empty field gets the release-password wording.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Você deve informar a senha de liberação!")});
}

} // namespace
