#pragma once

// Editor of a stored print template ("Configurar Impressão"): the template's
// JSON text, checked as it is typed, a live preview printed from a made-up
// sale, the data fields the template may use, and "Salvar", which stores the
// template back only when it is valid.

#include "reportengine/Tavo.Report.Data.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tavo {

class TPDVImpressaoEditorView : public QDialog {
    Q_OBJECT
public:
    // Opens the stored template `nome` (seeding the built-in layouts first).
    TPDVImpressaoEditorView(const QString& nome, const QString& caption, ReportData sample, QWidget* parent = nullptr);

    // Makes the configuration dialog's "Configurar Impressão" and "Restaurar
    // Impressão Original" buttons open this editor and delete the stored rows.
    static void RegisterTemplatesProvider();

    // The two maintenance entries of the configuration dialog: modal, maximized;
    // true when the operator saved a changed template.
    static bool ConfigurarImpressaoIngresso(QWidget* parent = nullptr);
    static bool ConfigurarImpressaoCamarote(QWidget* parent = nullptr);

    // Checks the text and refreshes the preview; the problem found, empty when valid.
    QString validate();
    // Stores the text when it is valid; the problem otherwise (nothing stored).
    QString save();

private:
    void scheduleValidation();

    QString m_nome;
    ReportData m_sample;
    QPlainTextEdit* m_text;
    QLabel* m_status;
    QLabel* m_preview;
    QListWidget* m_fields;
    QPushButton* m_save;
    QTimer* m_timer;
};

} // namespace tavo
