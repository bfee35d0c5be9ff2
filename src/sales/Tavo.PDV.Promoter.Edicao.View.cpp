/*
 * A modal dialog for the current row of the caller's promoter record set, which the caller has
 * already put into insert or edit state. Each field is bound to one PRO_ column when it is built,
 * and every keystroke writes into the row, but only while Editing() holds. "Salvar" first runs
 * EdtCpfExit, then checks the name, the CPF and the CPF's validity through Require, then posts the
 * row and accepts. Every other way the dialog ends goes through done(), which cancels the pending
 * insert or edit. The record set belongs to the component; the dialog only reads and writes its
 * current row.
 */
#include "sales/Tavo.PDV.Promoter.Edicao.View.h"

#include "framework/Tavo.Cpf.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.MessageContext.h"
#include "store/Tavo.PDV.Promoter.BC.h"
#include "sales/Tavo.PDV.Promoter.View.h"
#include "ui/Tavo.Buttons.h"
#include "framework/Tavo.UpperCase.View.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

// The component is kept as a plain pointer and is dereferenced on every Promoter() call, so it
// must outlive the dialog.
TPDVPromoterEdicaoView::TPDVPromoterEdicaoView(QWidget* owner, TPDVPromoterBC* promoterBC)
    : TPDVBaseModalView(owner), m_promoterBC(promoterBC)
{
    setObjectName(QStringLiteral("TPDVPromoterEdicaoView"));
    setWindowTitle(QStringLiteral("Cadastro de Promoter"));
    UseToolWindowStyle(false, true);
    setMinimumSize(509, 319);
    QFont base = font();
    base.setPixelSize(21);
    setFont(base);

    auto* group = new QGroupBox(QStringLiteral("Informações do Promoter"), this);
    group->setObjectName(QStringLiteral("GbInformacoes"));
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // AddField reads the current row, so the set must be inserting or editing before the dialog is
    // built, or the fields start empty.
    m_edtNome = AddField("EdtNome", QStringLiteral("PRO_NOME"), 100);
    m_edtCpf = AddField("EdtCpf", QStringLiteral("PRO_CPF"), 18);
    m_edtEmail = AddField("EdtEmail", QStringLiteral("PRO_EMAIL"), 100);
    m_edtTelefone = AddField("EdtTelefone", QStringLiteral("PRO_FONE"), 20);
    // Only the name field goes through UseUpperCase; CPF, e-mail and phone keep what is typed.
    UseUpperCase(m_edtNome);
    form->addRow(QStringLiteral("Nome: *"), m_edtNome);
    form->addRow(QStringLiteral("CPF: *"), m_edtCpf);
    form->addRow(QStringLiteral("E-mail:"), m_edtEmail);
    form->addRow(QStringLiteral("Telefone:"), m_edtTelefone);

    QPushButton* btnCancelar = NewButton(this, "BtnCancelar", QStringLiteral("Cancelar"), QSize(200, 50));
    QPushButton* btnSalvar = NewButton(this, "BtnSalvar", QStringLiteral("Salvar"), QSize(200, 50));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
    layout->addLayout(NewFooter(btnCancelar, btnSalvar));

    // editingFinished fires on Return or on losing focus, so the CPF is regrouped whenever the
    // cashier leaves the field.
    connect(m_edtCpf, &QLineEdit::editingFinished, this, &TPDVPromoterEdicaoView::EdtCpfExit);
    connect(btnSalvar, &QPushButton::clicked, this, &TPDVPromoterEdicaoView::BtnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TPDVPromoterEdicaoView::BtnCancelarClick);
}

TPDVPromoterEdicaoView::~TPDVPromoterEdicaoView()
{
    // The CPF field reports leaving it while it is destroyed with us.
    m_edtCpf->disconnect(this);
}

// Looked up through the component on each call instead of being cached.
TTavoRecordSet& TPDVPromoterEdicaoView::Promoter() const { return m_promoterBC->GetPersistence().Promoter(); }

// Every write in the dialog is gated on this check. After Post or Cancel changes the set's state,
// later textChanged signals (for example the fields being destroyed) write nothing.
bool TPDVPromoterEdicaoView::Editing() const
{
    const auto state = Promoter().GetState();
    return (state == TTavoRecordSet::State::Insert || state == TTavoRecordSet::State::Edit) &&
           Promoter().HasCurrent();
}

// A text field bound to one column of the current row: it shows the row's
// value and writes every change back while the row is being edited (an empty
// text is no value).
QLineEdit* TPDVPromoterEdicaoView::AddField(const char* name, const QString& field, int maxLength)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    UseColumnText(edit, maxLength);
    edit->setMinimumHeight(40);
    // With no current row the field starts empty, and its typing writes nothing until Editing()
    // holds.
    if (Promoter().HasCurrent())
        edit->setText(Promoter().Current().AsString(field));
    // `field` is captured by value because the QString reference passed to AddField dies when it
    // returns. An emptied field stores a null QVariant, not an empty string.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (Editing())
            Promoter().Current().Set(field, text.isEmpty() ? QVariant() : QVariant(text));
    });
    return edit;
}

void TPDVPromoterEdicaoView::showEvent(QShowEvent* event)
{
    TPDVBaseModalView::showEvent(event);
    // Runs on every show, so the name, the first required field, always takes the cursor.
    m_edtNome->setFocus();
}

void TPDVPromoterEdicaoView::EdtCpfExit()
{
    if (!Editing())
        return;
    // Reads the row rather than the text, because textChanged has already copied the text into it.
    const QString cpf = Promoter().Current().AsString(QStringLiteral("PRO_CPF"));
    if (cpf.isEmpty())
        return;
    // setText fires textChanged, so the grouped text from FormatCpf is written back into PRO_CPF
    // as well as shown.
    m_edtCpf->setText(FormatCpf(cpf));
}

// Returns the condition. On failure it warns, moves the cursor to the offending field and, when
// `select` is set, selects its text so retyping replaces it. Only the invalid-CPF check asks for
// that.
bool TPDVPromoterEdicaoView::Require(bool condition, const QString& warning, QLineEdit* focus, bool select)
{
    if (condition)
        return true;
    TMessageContext::Show(warning, TSeverity::Warning);
    focus->setFocus();
    if (select)
        focus->selectAll();
    return false;
}

void TPDVPromoterEdicaoView::BtnSalvarClick()
{
    // What was typed last reaches the row as if the field had been left.
    EdtCpfExit();
    // When not editing, the checks run against a default TTavoRow instead of the set's current
    // row.
    const TTavoRow row = Editing() ? Promoter().Current() : TTavoRow();
    const QString cpf = row.AsString(QStringLiteral("PRO_CPF"));
    // The checks short-circuit, so only the first failure warns. For example, an empty name
    // together with a bad CPF shows only the name warning.
    if (!Require(!row.AsString(QStringLiteral("PRO_NOME")).trimmed().isEmpty(),
                 QStringLiteral("ATENÇÃO! É obrigatório informar o nome!"), m_edtNome) ||
        !Require(!cpf.trimmed().isEmpty(), QStringLiteral("ATENÇÃO! É obrigatório informar o CPF!"), m_edtCpf) ||
        !Require(IsValidCpf(cpf), QStringLiteral("ATENÇÃO! O CPF informado é inválido!"), m_edtCpf, true))
        return;
    try {
        if (Editing())
            Promoter().Post();
    } catch (const std::exception& e) {
        // On failure the row stays pending and the dialog stays open, so the cashier can correct
        // it and save again, or cancel.
        TMessageContext::Show(QString::fromUtf8(TPDVPromoterView::FalhaMsg) + messageOf(e), TSeverity::Error);
        return;
    }
    // The flag is set before accept(), and done() sees Accepted, so it leaves the posted row
    // alone.
    m_registroSalvo = true;
    accept();
}

void TPDVPromoterEdicaoView::BtnCancelarClick() { reject(); }

void TPDVPromoterEdicaoView::done(int result)
{
    // Reject, Escape and closing all arrive here with a result other than Accepted. The flag is
    // cleared and any pending insert or edit is cancelled.
    if (result != QDialog::Accepted) {
        m_registroSalvo = false;
        if (Editing())
            Promoter().Cancel();
    }
    // The base is called last, so the row is already cancelled when exec() returns and the caller
    // refreshes its grid.
    TPDVBaseModalView::done(result);
}

} // namespace tavo
