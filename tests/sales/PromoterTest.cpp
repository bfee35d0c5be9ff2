/*
 * Drives the promoter management window and its edit dialog with real clicks and key presses, then
 * checks the PROMOTER table, the grid and the scripted messages after each step. The helpers find
 * widgets by object name. WithEditDialog catches the modal edit dialog from a timer while the
 * pressed button waits on it, so each test's dialog work runs inside that callback. One fixture
 * test also stores a sale credited to a promoter and uploads it to the central-service simulator,
 * and a plain test checks the grid's layout.
 */
#include "store/Tavo.PDV.Promoter.BC.h"
#include "sales/Tavo.PDV.Promoter.Edicao.View.h"
#include "sales/Tavo.PDV.Promoter.View.h"
#include "store/Tavo.PDV.Venda.BC.h"
#include "store/Tavo.PDV.Venda.DAO.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/QtPrinting.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "ui/Tavo.Grid.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

// What the operator types into the four edit fields. Email and phone default to empty, so a test
// may give only name and CPF.
struct Typed {
    const char* nome;
    const char* cpf;
    const char* email = "";
    const char* telefone = "";
};

QLineEdit* Field(QWidget& dialog, const char* name)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    // The object name is streamed into the failure, so a missing field names itself.
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

void Tap(QWidget& widget, const char* name)
{
    auto* button = widget.findChild<QPushButton*>(QLatin1String(name));
    // ASSERT is allowed because the function returns void. A failure ends only this helper, not
    // the calling test.
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types into the dialog's fields as the operator would: each field is
// emptied, typed and then left.
void Fill(QWidget& dialog, const Typed& typed)
{
    // Fields are filled in this order, so the CPF is left before email and phone are typed.
    const std::pair<const char*, const char*> fields[] = {
        {"EdtNome", typed.nome}, {"EdtCpf", typed.cpf}, {"EdtEmail", typed.email}, {"EdtTelefone", typed.telefone}};
    for (const auto& [name, text] : fields) {
        QLineEdit* edit = Field(dialog, name);
        // Select-all and Backspace empty the field through the keyboard, as the operator would,
        // instead of calling setText.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
        // Emitted by hand so the field's leave handling runs without moving focus. The tests
        // expect the CPF to be rewritten at this point, for example 52998224725 becomes
        // 529.982.247-25.
        emit edit->editingFinished();
    }
}

// The promoter table as stored, one "id|cpf|nome|fone|email" line per row.
QStringList StoredPromoters()
{
    QStringList rows;
    // Ordered by PRO_ID so the list compares stably. A row without phone or email ends in two
    // bars, as in 2|111.444.777-35|JOSE||.
    for (const auto& row : TPDVDatabase::Connection().rows(
             QStringLiteral("SELECT PRO_ID, PRO_CPF, PRO_NOME, PRO_FONE, PRO_EMAIL FROM PROMOTER ORDER BY PRO_ID")))
        rows << QStringList{row[QStringLiteral("PRO_ID")].toString(), row[QStringLiteral("PRO_CPF")].toString(),
                            row[QStringLiteral("PRO_NOME")].toString(), row[QStringLiteral("PRO_FONE")].toString(),
                            row[QStringLiteral("PRO_EMAIL")].toString()}
                    .join(QLatin1Char('|'));
    return rows;
}

// Presses `button` of the window; the edit dialog it opens modally is handed
// to `act` (which ends it). Answers whether the dialog opened.
bool WithEditDialog(const std::function<void()>& press,
                    const std::function<void(TPDVPromoterEdicaoView&)>& act)
{
    bool opened = false;
    QTimer watcher;
    // The timer fires inside the modal loop that press enters, polling every 10 ms.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Nothing is found until the dialog's modal loop has started, so early ticks just wait for
        // the next one.
        auto* dialog = qobject_cast<TPDVPromoterEdicaoView*>(QApplication::activeModalWidget());
        // The flag keeps act from running a second time if another tick arrives while act is still
        // running.
        if (!dialog || opened)
            return;
        opened = true;
        watcher.stop();
        act(*dialog);
        // A dialog that act left open is rejected so its modal loop ends and press can return;
        // without this the test would hang.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the edit dialog was left open";
            dialog->reject();
        }
    });
    watcher.start(10);
    // press blocks while the dialog is modal. If no dialog opens, press returns at once and the
    // answer is false.
    press();
    return opened;
}

class Promoters : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        view = std::make_unique<TPDVPromoterView>();
        view->resize(1024, 700);
        view->show();
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown, so it never outlives what the base
        // fixture set up.
        view.reset();
        TerminalFixture::TearDown();
    }

    bool Novo(const std::function<void(TPDVPromoterEdicaoView&)>& act)
    {
        return WithEditDialog([this] { Tap(*view, "BtnNovo"); }, act);
    }
    void TapRow(const char* button, int row)
    {
        TTavoGrid* grid = view->findChild<TTavoGrid*>(QStringLiteral("GrdPromoters"));
        ASSERT_NE(grid, nullptr);
        // The edit and remove buttons are grid columns, so a tap is a viewport click at the centre
        // of that column's cell in the row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellCenter(QLatin1String(button), row));
    }
    bool Editar(int row, const std::function<void(TPDVPromoterEdicaoView&)>& act)
    {
        // Capturing by reference is enough because press runs inside WithEditDialog, while row is
        // still in scope.
        return WithEditDialog([&] { TapRow("BtnEditar", row); }, act);
    }
    void Cadastrar(const Typed& typed)
    {
        // ASSERT_TRUE here ends only Cadastrar; a test calling it keeps going even if no dialog
        // opened.
        ASSERT_TRUE(Novo([&](TPDVPromoterEdicaoView& dialog) {
            Fill(dialog, typed);
            Tap(dialog, "BtnSalvar");
        }));
    }
    // Row count as the grid shows it, to compare with what the table stores.
    int GridRows() { return view->findChild<TTavoGrid*>(QStringLiteral("GrdPromoters"))->RowCount(); }

    test::ScopedScriptedMessages messages;
    std::unique_ptr<TPDVPromoterView> view;
};

TEST_F(Promoters, ANewPromoterIsStoredWithItsCpfGroupedAndItsNameInUpperCase)
{
    bool saved = false;
    ASSERT_TRUE(Novo([&](TPDVPromoterEdicaoView& dialog) {
        // The digits are typed ungrouped and the name in lower case, so the next two checks see
        // the dialog's own rewriting.
        Fill(dialog, {"maria da silva", "52998224725", "maria@tavo.example", "(62) 99999-0000"});
        EXPECT_EQ(Field(dialog, "EdtCpf")->text(), QStringLiteral("529.982.247-25")) << "rewritten on leaving";
        EXPECT_EQ(Field(dialog, "EdtNome")->text(), QStringLiteral("MARIA DA SILVA")) << "upper case as typed";
        Tap(dialog, "BtnSalvar");
        // Read inside act, while the dialog object still exists.
        saved = dialog.RegistroSalvo();
    }));
    EXPECT_TRUE(saved);
    Cadastrar({"jose", "111.444.777-35"});
    // Ids follow the order of saving. The second promoter was typed already grouped, and its
    // missing phone and email leave empty fields.
    EXPECT_EQ(StoredPromoters(), (QStringList{"1|529.982.247-25|MARIA DA SILVA|(62) 99999-0000|maria@tavo.example",
                                              "2|111.444.777-35|JOSE||"}));
    EXPECT_EQ(GridRows(), 2);
    // Valid input raises no message at all.
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(Promoters, SaveWarnsAboutNameThenCpfThenItsDigitsAndStoresNothingMeanwhile)
{
    ASSERT_TRUE(Novo([&](TPDVPromoterEdicaoView& dialog) {
        // The steps run in order. A blank-only name is refused even with a valid CPF, then the CPF
        // is missing, then it is refused for all equal digits, for an altered first check digit
        // (-35), for an altered second check digit (-26), and for being short.
        const struct {
            Typed typed;
            const char* warning;
            const char* focus;
        } steps[] = {
            {{"   ", "52998224725"}, "ATENÇÃO! É obrigatório informar o nome!", "EdtNome"},
            {{"ana", ""}, "ATENÇÃO! É obrigatório informar o CPF!", "EdtCpf"},
            {{"ana", "111.111.111-11"}, "ATENÇÃO! O CPF informado é inválido!", "EdtCpf"},
            {{"ana", "529.982.247-35"}, "ATENÇÃO! O CPF informado é inválido!", "EdtCpf"},
            {{"ana", "529.982.247-26"}, "ATENÇÃO! O CPF informado é inválido!", "EdtCpf"},
            {{"ana", "5299822"}, "ATENÇÃO! O CPF informado é inválido!", "EdtCpf"},
        };
        for (const auto& step : steps) {
            // Cleared so each step sees only its own warning.
            messages->clear();
            Fill(dialog, step.typed);
            Tap(dialog, "BtnSalvar");
            EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(step.warning)}) << step.typed.cpf;
            EXPECT_TRUE(dialog.isVisible());
            // A refused save stores nothing and keeps the dialog open.
            EXPECT_TRUE(StoredPromoters().isEmpty());
            EXPECT_EQ(dialog.focusWidget(), Field(dialog, step.focus)) << step.warning;
        }
        // Left by the last step: 5299822 has seven digits and gets four leading zeros,
        // 00005299822, which is grouped as 000.052.998-22 and is still invalid.
        EXPECT_EQ(Field(dialog, "EdtCpf")->text(), QStringLiteral("000.052.998-22")) << "short CPF padded on leaving";
        EXPECT_EQ(Field(dialog, "EdtCpf")->selectedText(), Field(dialog, "EdtCpf")->text())
            << "an invalid CPF is selected for retyping";
        // Cancelled so WithEditDialog does not report the dialog as left open.
        Tap(dialog, "BtnCancelar");
    }));
}

TEST_F(Promoters, CancelLeavesNoNewRowAndAnEditedRowUnchanged)
{
    ASSERT_TRUE(Novo([&](TPDVPromoterEdicaoView& dialog) {
        Fill(dialog, {"carlos", "52998224725"});
        Tap(dialog, "BtnCancelar");
        EXPECT_FALSE(dialog.RegistroSalvo());
    }));
    // A cancelled new dialog leaves the table and the grid empty.
    EXPECT_TRUE(StoredPromoters().isEmpty());
    EXPECT_EQ(GridRows(), 0);

    Cadastrar({"carlos", "52998224725", "c@tavo.example"});
    const QStringList before = StoredPromoters();
    ASSERT_TRUE(Editar(0, [&](TPDVPromoterEdicaoView& dialog) {
        EXPECT_EQ(Field(dialog, "EdtNome")->text(), QStringLiteral("CARLOS")) << "the dialog shows the row";
        // New values are typed into every field, then Escape drops them; neither the table nor the
        // grid may show them.
        Fill(dialog, {"outro", "11144477735", "x@y"});
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(StoredPromoters(), before);
    TTavoGrid* grid = view->findChild<TTavoGrid*>(QStringLiteral("GrdPromoters"));
    // Column 0 is the Nome column, as the layout test lists.
    EXPECT_EQ(grid->GridModel()->data(grid->GridModel()->index(0, 0)).toString(), QStringLiteral("CARLOS"))
        << "the window shows the row as stored";

    ASSERT_TRUE(Editar(0, [&](TPDVPromoterEdicaoView& dialog) {
        Fill(dialog, {"carlos alberto", "529.982.247-25", "c@tavo.example", "3333"});
        Tap(dialog, "BtnSalvar");
    }));
    // Saving over the row keeps id 1 and replaces every other field.
    EXPECT_EQ(StoredPromoters(), QStringList{"1|529.982.247-25|CARLOS ALBERTO|3333|c@tavo.example"});
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(Promoters, RemovalAsksFirstAndDeletesOnlyThatRow)
{
    Cadastrar({"ana", "52998224725"});
    Cadastrar({"bia", "11144477735"});
    // Scripts the reply to the next question, so this tap must leave both rows.
    messages->answerNo();
    // Row 1 is the second promoter saved, bia.
    TapRow("BtnRemover", 1);
    EXPECT_EQ(StoredPromoters().size(), 2);
    messages->answerYes();
    TapRow("BtnRemover", 1);
    // Each tap asks once, the refused one included.
    ASSERT_EQ(messages->questions().size(), 2u);
    EXPECT_EQ(messages->questions()[0].Text, QStringLiteral("Tem certeza que deseja remover este promoter?"));
    // The question defaults to No.
    EXPECT_EQ(messages->questions()[0].DefaultButton, TAnswer::No);
    EXPECT_EQ(StoredPromoters(), QStringList{"1|529.982.247-25|ANA||"});
    EXPECT_EQ(GridRows(), 1);
}

TEST_F(Promoters, ASaleCreditedToAPromoterRemovedLaterStillUploadsThePromotersData)
{
    // Binding with the web key must leave a promoter point of sale. The seeds give the sale an
    // organiser, event 10 and ticket type 100 to refer to.
    bind(WebKey());
    ASSERT_TRUE(PontoVendaBC().IsPromoter());
    test::SeedOrganizador(1);
    test::SeedEvento(10, 1);
    test::SeedIngresso(100, 10);
    Cadastrar({"maria da silva", "52998224725", "maria@tavo.example", "(62) 99999-0000"});

    // The sale copies the promoter's data into the ticket, as finishing a
    // purchase with a promoter chosen does.
    TPDVPromoterBC promoter;
    promoter.GetPersistence().FetchAll(&promoter.GetPersistence().Promoter());
    // After FetchAll the only stored promoter, MARIA, is the current row.
    const TTavoRow chosen = promoter.GetPersistence().Promoter().Current();
    {
        TPDVVendaDAO dao;
        dao.OpenEmpty(&dao.Venda());
        // VEN_ID and VEN_DTHR are read from the row as it stands after Insert, to build its EAN.
        TTavoRow& row = dao.Venda().Insert();
        const qint64 pov = PontoVendaBC().Id();
        row.Set(QStringLiteral("VEN_POV_ID"), pov);
        row.Set(QStringLiteral("VEN_ING_ID"), 100);
        row.Set(QStringLiteral("VEN_EVE_ID"), 10);
        // 4550 cents, that is 45,50.
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(Currency::fromCents(4550)));
        row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("Normal"));
        row.Set(QStringLiteral("VEN_EAN"), BuildVendaEan(pov, 100, 10, row.AsInt64(QStringLiteral("VEN_ID")),
                                                         row.AsDateTime(QStringLiteral("VEN_DTHR"))));
        // Copies PRO_CPF into VEN_PROMOTER_CPF and likewise for name, phone and email, so the sale
        // carries the data itself.
        for (const char* column : {"CPF", "NOME", "FONE", "EMAIL"})
            row.Set(QStringLiteral("VEN_PROMOTER_") + QLatin1String(column),
                    chosen.Value(QStringLiteral("PRO_") + QLatin1String(column)));
        dao.Venda().Post();
    }

    messages->answerYes();
    // Removing the promoter after the sale is the point of the test.
    TapRow("BtnRemover", 0);
    ASSERT_TRUE(StoredPromoters().isEmpty());

    // The table is empty by now, so the four promoter values in the upload can only come from the
    // sale row.
    TPDVVendaBC().Upload();
    const QJsonArray sent = m_sim.Vendas();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject venda = sent[0].toObject();
    EXPECT_EQ(venda[QStringLiteral("promoterCpf")].toString(), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(venda[QStringLiteral("promoterNome")].toString(), QStringLiteral("MARIA DA SILVA"));
    EXPECT_EQ(venda[QStringLiteral("promoterFone")].toString(), QStringLiteral("(62) 99999-0000"));
    EXPECT_EQ(venda[QStringLiteral("promoterEmail")].toString(), QStringLiteral("maria@tavo.example"));
}

TEST(PromoterWindow, TheGridIsLaidOutForTouch)
{
    // Only a program folder is set up; this test uses no terminal fixture.
    test::TempProgramFolder folder;
    TPDVPromoterView view;
    TTavoGrid* grid = view.findChild<TTavoGrid*>(QStringLiteral("GrdPromoters"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Gerenciamento de Promoters"));
    EXPECT_EQ(grid->EmptyText(), QStringLiteral("<Não existem dados para exibir>"));
    EXPECT_EQ(grid->RowHeight(), 60);
    EXPECT_TRUE(grid->IsMultiSelect());
    QStringList captions;
    // Each column becomes caption=field. The two button columns have empty captions and are known
    // only by field.
    for (const auto& column : grid->GridModel()->Columns())
        captions << column.caption + QLatin1Char('=') + column.field;
    EXPECT_EQ(captions, (QStringList{"Nome=PRO_NOME", "CPF=PRO_CPF", "Telefone=PRO_FONE", "E-mail=PRO_EMAIL",
                                     "=BtnEditar", "=BtnRemover"}));
}

} // namespace
