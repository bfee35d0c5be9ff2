#pragma once

// Editor of a stored print template ("Configurar Impressão"): the template's
// JSON text, checked as it is typed, a live preview printed from a made-up
// sale, the data fields the template may use, ready layouts to start from
// (the ticket also with its code as a QR code), and "Salvar", which stores
// the template back only when it is valid.

#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tavo {

// A ready layout the editor offers for a template.
struct TPDVImpressaoModelo {
    QString caption;
    std::function<ReportLayout()> build;
};

class TPDVImpressaoEditorView : public QDialog {
    Q_OBJECT
public:
    // The ready layouts of the template `nome`: its built-in layout first.
    static std::vector<TPDVImpressaoModelo> ModelosProntos(const QString& nome);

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
    // Puts the ready layout at `index` of ModelosProntos into the text (not
    // stored until "Salvar").
    void UsarModelo(int index);

private:
    void scheduleValidation();

    QString m_nome;
    ReportData m_sample;
    std::vector<TPDVImpressaoModelo> m_modelos;
    QComboBox* m_modelo;
    QPlainTextEdit* m_text;
    QLabel* m_status;
    QLabel* m_preview;
    QListWidget* m_fields;
    QPushButton* m_save;
    QTimer* m_timer;
};

} // namespace tavo
