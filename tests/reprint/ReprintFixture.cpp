/*
 * Gives reprint tests a bound terminal with a fixed clock, events synced and every printed job
 * written as a PDF into a folder. SetUp fixes the clock, writes the default settings, binds, syncs
 * events, installs the folder output and clears the simulator's requests so only what a test
 * causes is recorded; TearDown undoes these in reverse. Sell runs a real sale at a chosen moment,
 * then puts the clock back. The other helpers drive and read the dialog held in m_view, the
 * INGRESSO_REIMPRESSAO log and the printed jobs.
 */
#include "ReprintFixture.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "reportengine/PdfProbe.h"
#include "reprint/Tavo.PDV.Reimpressao.View.h"
#include "sales/Tavo.PDV.Venda.CTR.h"
#include "store/Tavo.PDV.Database.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.Grid.h"

#include <QDialog>

namespace tavo::test {

void ReprintFixture::SetUp()
{
    TerminalFixture::SetUp();
    // Fixed first, so every Clock read during the rest of SetUp gets this moment.
    Clock::setFixed(At(10, 0));
    Settings();
    bind(WebKey());
    SyncEventos();
    m_output = std::make_unique<ReportPdfFolderOutput>(filePath(QStringLiteral("jobs")));
    m_previousOutput = ReportOutput::install(m_output.get());
    // Drops the requests of binding and syncing.
    m_sim.ClearRequests();
}

void ReprintFixture::TearDown()
{
    // m_view may already be null; deleting a null pointer does nothing.
    delete m_view.data();
    ReportOutput::install(m_previousOutput);
    m_output.reset();
    Clock::reset();
    TerminalFixture::TearDown();
}

void ReprintFixture::Settings(const QString& extra)
{
    // The defaults are always written, with extra appended after them.
    programFolder().write(QStringLiteral("TavoPDV.properties"),
                          (QStringLiteral("PDV.Printer=Termica\nPDV.Comprovante=Nao\nPDV.CatracaAtiva=Nao\n") + extra)
                              .toUtf8());
    TPDVConfig::Reset();
}

QList<qint64> ReprintFixture::Sell(qint64 ingId, int quantidade, const QDateTime& moment)
{
    const QDateTime agora = Clock::now();
    Clock::setFixed(moment);
    QList<qint64> ids;
    {
        // The controller lives only in this block, so it is gone before the update below.
        TPDVVendaCTR ctr;
        EXPECT_TRUE(ctr.LocateEvento(101));
        ctr.VendaHeader().Set(QStringLiteral("VEN_EVE_ID"), 101);
        ctr.RefreshIngressosVendidos();
        EXPECT_TRUE(ctr.IngressoVendido().Locate(QStringLiteral("ING_ID"), ingId)) << "type " << ingId << " not on sale";
        ctr.SelecionarIngresso();
        ctr.CarregarItensDaVenda();
        // Starts at 1 because selecting adds the first ticket: quantidade 2 adds one more.
        for (int i = 1; i < quantidade; ++i)
            ctr.AdicionarQtde();
        ids = ctr.Finalizar();
    }
    // They went through the printer when they were sold.
    TPDVDatabase::Connection().exec(QStringLiteral("UPDATE VENDA SET VEN_IMPRESSA = 'S'"));
    Clock::setFixed(agora);
    return ids;
}

void ReprintFixture::Select(int row)
{
    TTavoGrid& grid = Grid();
    // Clicks the centre of the row's BtnSelecionar cell, as a user's tap would.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellCenter(QStringLiteral("BtnSelecionar"), row));
}

TTavoGrid& ReprintFixture::Grid() const { return *Child<TTavoGrid>("GrdRegistro"); }

QStringList ReprintFixture::Listed(const QString& field) const
{
    QStringList values;
    const TTavoGridModel& model = *Grid().GridModel();
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.Row(row)->AsString(field);
    return values;
}

// False when no dialog is open or it was closed without acceptance.
bool ReprintFixture::Accepted() const { return m_view && !m_view->isVisible() && m_view->result() == QDialog::Accepted; }

bool ReprintFixture::StillOpen() const { return m_view && m_view->isVisible(); }

QStringList ReprintFixture::Log()
{
    QStringList rows;
    // Each row reads ingresso/point of sale/online, in insertion order.
    for (const auto& row : TPDVDatabase::Connection().rows(QStringLiteral(
             "SELECT IRE_ING_ID || '/' || IRE_POV_ID || '/' || IRE_ONLINE FROM INGRESSO_REIMPRESSAO ORDER BY IRE_ID")))
        rows << row.first().toString();
    return rows;
}

QStringList ReprintFixture::PrintedTexts() const
{
    QStringList texts;
    for (const QString& file : m_output->files())
        texts << PdfProbe::ofFile(file).text;
    return texts;
}

// Drops line and page breaks so a pattern such as "ID:2|" matches text the roll split across
// lines.
QString Flat(QString text) { return text.remove(u'\n').remove(u'\f'); }

} // namespace tavo::test
