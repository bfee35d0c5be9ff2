#pragma once

#include "reportengine/Tavo.Report.Output.h"
#include "reprint/Tavo.PDV.Reimpressao.View.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

namespace tavo {
class TTavoGrid;
} // namespace tavo

namespace tavo::test {

// A web point of sale (11, "LOJACENTRO...") bound to the central-service
// simulator with its catalogue downloaded, on 10/12/2026 at 10:00. Event 101
// sells "Pista - 1º Lote" (1001, one copy, "Via do Cliente") and "Área VIP"
// (1002, two copies, "Via do Cliente" and "Via da Portaria"). Printouts go to
// numbered PDF files, messages to a scripted appender.
class ReprintFixture : public TerminalFixture {
public:
    static QDate Today() { return QDate(2026, 12, 10); }
    static QDateTime At(int hour, int minute, int second = 0) { return QDateTime(Today(), QTime(hour, minute, second)); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes TavoPDV.properties: printer "Termica", no receipt, then `extra`.
    void Settings(const QString& extra = {});

    // Sells `quantidade` tickets of type `ingId` of event 101 at `moment`, as
    // the sale screen stores them, already printed once; returns their ids.
    QList<qint64> Sell(qint64 ingId, int quantidade, const QDateTime& moment);

    // Opens a reprint dialog the way the main window does (shown, today as
    // the clock's day).
    template <class View>
    View& Open()
    {
        delete m_view.data();
        auto* view = new View;
        m_view = view;
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        return *view;
    }

    template <class T = QWidget>
    T* Child(const char* name) const
    {
        T* widget = m_view ? m_view->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Tap(const char* name) { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }
    // Taps the "Selecionar" button of a listed row.
    void Select(int row);
    TTavoGrid& Grid() const;
    // A column of the listed rows, as text.
    QStringList Listed(const QString& field) const;
    // Whether the dialog ended, and how.
    bool Accepted() const;
    bool StillOpen() const;

    // The reprint log, one "ING/POV/ONLINE" text per row.
    static QStringList Log();
    // The text of the PDF files printed through the folder output.
    QStringList PrintedTexts() const;

    ReportPdfFolderOutput& Output() { return *m_output; }
    ScopedScriptedMessages m_messages;
    QPointer<TPDVReimpressaoPeriodoView> m_view;

private:
    std::unique_ptr<ReportPdfFolderOutput> m_output;
    ReportOutput* m_previousOutput = nullptr;
};

// Text of a printed PDF with its lines joined, as the ticket identification
// line wraps inside the ticket body.
QString Flat(QString text);

} // namespace tavo::test
