/*
 * Turns the message context's messages and questions into modal message boxes parented to the
 * active window. Each Append blocks in exec until the operator dismisses the box. A question's
 * answer is written back into the question object, which the caller reads afterwards.
 */
#include "framework/Tavo.Base.MessageAppender.View.h"

#include <QApplication>
#include <QPushButton>

namespace tavo {

QMessageBox::Icon TTavoBaseMessageAppender::IconOf(TSeverity severity)
{
    switch (severity) {
    case TSeverity::Information:
        return QMessageBox::Information;
    case TSeverity::Warning:
        return QMessageBox::Warning;
    case TSeverity::Error:
    case TSeverity::Fatal:
        return QMessageBox::Critical;
    }
    // Reached only for a severity outside the four named ones; Append then shows nothing for it.
    return QMessageBox::NoIcon;
}

void TTavoBaseMessageAppender::Append(const TMessage& message)
{
    const QMessageBox::Icon icon = IconOf(message.Severity);
    if (icon == QMessageBox::NoIcon)
        return;
    // The caption comes from the descendant's Caption.
    QMessageBox box(icon, Caption(), message.Text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TavoMessageBox"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void TTavoBaseMessageAppender::Append(TQuestion& question)
{
    QMessageBox box(QMessageBox::Question, Caption(), question.Text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TavoQuestionBox"));
    // The Yes and No buttons get Portuguese labels.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    box.setDefaultButton(question.DefaultButton == TAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    // Pressing Escape counts as No.
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    // Any outcome other than clicking Yes becomes No, including a box closed with no button
    // clicked.
    question.Response = box.clickedButton() == box.button(QMessageBox::Yes) ? TAnswer::Yes : TAnswer::No;
}

} // namespace tavo
