/*
 * Builds BoxFixture: a terminal bound to WebKey whose catalogue has two extra boxes on event
 * Evento, with a fixed clock, printing captured as PDF files and foreground work run inline. SetUp
 * loads the modified seed into the simulated server before binding and syncing events, so the
 * synced data already includes the boxes. It clears the request log last, so tests see only their
 * own traffic. TearDown restores the runner, the report output and the clock that SetUp replaced.
 */
#include "BoxFixture.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "reportengine/PdfProbe.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CentralSimFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace tavo::test {
namespace {

// One via of a box as JSON: id, number, description and price.
QJsonObject Via(qint64 id, qint64 numero, const QString& descricao, double valor)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("numero"), numero},
            {QStringLiteral("descricao"), descricao},
            {QStringLiteral("valor"), valor}};
}

// A box as JSON with pontoVendaId 0, situacao "Ativo", a null dtHrVenda and a buyer whose fields
// are all empty.
QJsonObject Box(qint64 id, qint64 numero, const QString& descricao, double valor, const QJsonArray& vias)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("numero"), numero},
            {QStringLiteral("pontoVendaId"), 0},
            {QStringLiteral("descricao"), descricao},
            {QStringLiteral("valor"), valor},
            {QStringLiteral("situacao"), QStringLiteral("Ativo")},
            {QStringLiteral("dtHrVenda"), QJsonValue()},
            {QStringLiteral("comprador"),
             QJsonObject{{QStringLiteral("nome"), QString()},
                         {QStringLiteral("cpf"), QString()},
                         {QStringLiteral("telefone"), QString()},
                         {QStringLiteral("email"), QString()}}},
            {QStringLiteral("vias"), vias}};
}

// The repository's catalogue with the two boxes of these tests added to event 101.
QJsonObject Catalogue()
{
    QFile file(CentralSimFixture::SeedFile());
    file.open(QIODevice::ReadOnly);
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    // Only the event whose id equals BoxFixture::Evento gets the boxes. Lago has three vias priced
    // 150, 0 and 0, and Sombra has none.
    for (qsizetype i = 0; i < eventos.size(); ++i) {
        QJsonObject evento = eventos[i].toObject();
        if (evento.value(QStringLiteral("id")).toInteger() != BoxFixture::Evento)
            continue;
        QJsonArray camarotes = evento.value(QStringLiteral("camarotes")).toArray();
        camarotes.append(Box(BoxFixture::Lago, 5, QStringLiteral("Camarote Lago (8 pessoas)"), 500.0,
                             {Via(6101, 1, QStringLiteral("Pulseira Titular"), 150.0), Via(6102, 2, QStringLiteral("Pulseira Acompanhante"), 0.0),
                              Via(6103, 3, QStringLiteral("Estacionamento"), 0.0)}));
        camarotes.append(Box(BoxFixture::Sombra, 6, QStringLiteral("Camarote Sombra"), 800.0, {}));
        evento.insert(QStringLiteral("camarotes"), camarotes);
        // QJsonObject and QJsonArray values are returned as copies, so the edited event and then
        // the edited array have to be written back into their containers.
        eventos[i] = evento;
    }
    seed.insert(QStringLiteral("eventos"), eventos);
    return seed;
}

} // namespace

void BoxFixture::SetUp()
{
    TerminalFixture::SetUp();
    Settings();
    // Fixed before syncing, so everything that reads Clock from here on sees Moment().
    Clock::setFixed(Moment());
    // Seeded before bind and SyncEventos so the boxes come down with the event.
    m_sim.LoadSeed(Catalogue());
    bind(WebKey());
    SyncEventos();
    m_output = std::make_unique<ReportPdfFolderOutput>(filePath(QStringLiteral("jobs")));
    // The output that was active is kept so that TearDown can put it back.
    m_previous = ReportOutput::install(m_output.get());
    // The runner records the waiting text and runs the step at once, so work meant for the
    // foreground completes before the call returns.
    TPDVVendaCTR::SetForegroundRunner([this](const std::function<void()>& step, const QString& text) {
        m_waitTexts << text;
        step();
    });
    m_sim.ClearRequests();
}

void BoxFixture::TearDown()
{
    // Undoes SetUp in reverse order before the base teardown.
    TPDVVendaCTR::SetForegroundRunner({});
    ReportOutput::install(m_previous);
    Clock::reset();
    TerminalFixture::TearDown();
}

void BoxFixture::Settings(const QString& extra)
{
    // Every test's file starts with printer Termica and Comprovante=Nao, and extra is appended to
    // add or override keys.
    programFolder().write(QStringLiteral("TavoPDV.properties"),
                          (QStringLiteral("PDV.Printer=Termica\nPDV.Comprovante=Nao\n") + extra).toUtf8());
    TPDVConfig::Reset();
}

void BoxFixture::Prepare(TPDVCamaroteCTR& ctr, qint64 camId, const Comprador& comprador)
{
    // An ASSERT here returns only from Prepare, so the calling test goes on after the failure is
    // recorded.
    ASSERT_TRUE(ctr.LocateEvento(Evento));
    TTavoRecordSet& camarotes = ctr.Camarote();
    bool found = false;
    // The scan stops at the match, which leaves the recordset's current record on the chosen box.
    for (int i = 0; i < camarotes.RecordCount() && !found; ++i) {
        camarotes.SetRecNo(i);
        found = camarotes.Current().AsInt64(QStringLiteral("CAM_ID")) == camId;
    }
    ASSERT_TRUE(found) << "box " << camId << " not offered";
    TTavoRow& venda = ctr.VendaCamaroteAtual();
    venda.Set(QStringLiteral("EVE_ID"), Evento);
    venda.Set(QStringLiteral("CAM_ID"), camId);
    venda.Set(QStringLiteral("CAM_VENDA_NOME"), comprador.nome);
    venda.Set(QStringLiteral("CAM_VENDA_CPF"), comprador.cpf);
    venda.Set(QStringLiteral("CAM_VENDA_TELEFONE"), comprador.telefone);
    venda.Set(QStringLiteral("CAM_VENDA_EMAIL"), comprador.email);
}

// A sale body by another buyer. povId lets a test say it came from a different point of sale.
QJsonObject BoxFixture::VendaDe(qint64 camId, qint64 povId, const QString& cpf)
{
    return {{QStringLiteral("eventoId"), Evento},
            {QStringLiteral("pontoVendaId"), povId},
            {QStringLiteral("camaroteId"), camId},
            {QStringLiteral("comprador"),
             QJsonObject{{QStringLiteral("nome"), QStringLiteral("OUTRO COMPRADOR")},
                         {QStringLiteral("cpf"), cpf},
                         {QStringLiteral("telefone"), QStringLiteral("(62) 3333-0000")},
                         {QStringLiteral("email"), QString()}}}};
}

// Keeps only box and event endpoints, each as "METHOD path" in the order the requests were logged.
QStringList BoxFixture::BoxRequests() const
{
    QStringList paths;
    for (const auto& request : m_sim.Requests())
        if (request.path.find("/rest/camarotes/") != std::string::npos ||
            request.path.find("/rest/eventos/") != std::string::npos)
            paths << QString::fromStdString(request.method + " " + request.path);
    return paths;
}

std::vector<PrintedJob> BoxFixture::Jobs() const
{
    std::vector<PrintedJob> jobs;
    // When TAVO_KEEP_PDF names a folder, each PDF is also copied there with the test's name in
    // front, so it can be inspected.
    const QString keep = qEnvironmentVariable("TAVO_KEEP_PDF");
    for (const QString& file : m_output->files()) {
        if (!keep.isEmpty())
            QFile::copy(file, QStringLiteral("%1/%2-%3").arg(
                                  keep,
                                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                  QFileInfo(file).fileName()));
        // The job name is the base name after its first '-': "7-Camarote.pdf" gives "Camarote".
        jobs.push_back({QFileInfo(file).completeBaseName().section(u'-', 1), PdfProbe::ofFile(file).text});
    }
    return jobs;
}

// Removes every whitespace character, so text extracted from a PDF can be compared regardless of
// line breaks and spacing.
QString Squeezed(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace tavo::test
