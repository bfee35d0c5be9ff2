#pragma once

// Print preview: one page at a time, zoomed to the page width, on the whole
// screen; the operator pages through, prints on the report's printer or saves
// a PDF (the file dialog starts in the user's documents folder).

#include "reportengine/Tavo.Report.Renderer.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tavo {

class ReportPreviewView : public QDialog {
    Q_OBJECT
public:
    // An empty printer name prints on the system's default printer.
    ReportPreviewView(RenderedReport report, QString printerName, QWidget* parent = nullptr);
    // Shows `report` without copying it (a long report is tens of thousands
    // of items): it must outlive the window, as it does for a modal preview.
    ReportPreviewView(const RenderedReport* report, QString printerName, QWidget* parent = nullptr);

    int currentPage() const { return m_page; }
    void showPage(int index);
    // Pixels per millimetre of the page picture shown (the zoom).
    double zoom() const { return m_zoom; }

    // The actions behind the buttons; each returns the error text, empty on success.
    QString printReport();
    QString savePdf(const QString& path);

    // Where "Salvar PDF" starts: the user's documents folder, or the home
    // folder when there is none (never the program's working folder).
    static QString defaultSaveFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ReportPreviewView(RenderedReport owned, const RenderedReport* shown, QString printerName, QWidget* parent);
    void refresh();
    void askAndSavePdf();
    void printAndTell();

    RenderedReport m_owned;          // the report when the window holds its own copy
    const RenderedReport& m_report;  // the report shown
    QString m_printerName;
    int m_page = 0;
    double m_zoom = 1;
    // The page and width the picture shows (-1: none yet).
    int m_shownPage = -1;
    int m_shownWidth = -1;
    QScrollArea* m_scroll;
    QLabel* m_picture;
    QLabel* m_pageLabel;
    QPushButton* m_previous;
    QPushButton* m_next;
};

} // namespace tavo
