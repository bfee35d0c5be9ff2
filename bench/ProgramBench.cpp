// The shipped program as a process of its own, driven through its test
// driver: a bound terminal with the 200-event catalogue stored starts until
// its main window is the only window and answers (the start's first
// synchronization included), then stays idle; its resident memory is read
// after a settling time. The floor is this program started in its floor mode:
// a bare main window and the database file opened and read.
#include "BenchSupport.h"
#include "BenchTable.h"
#include "CatalogueGenerator.h"
#include "CentralSim.h"

#include "cash/Tavo.PDV.Caixa.CTR.h"
#include "reportengine/Tavo.Report.Output.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "support/DrivenProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <unistd.h>

namespace bench {
namespace {

constexpr const char* kFloorArgument = "--idle-floor";
// Background work after the start (timers, the pending count) settles within this.
constexpr int kSettleMs = 2000;
constexpr int kAskEveryMs = 2;

double ResidentMiB(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Run {
    double startSeconds = 0;
    double idleMiB = 0;
};

Run FloorRun(const Terminal& terminal)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kFloorArgument), terminal.DatabasePath()});
    QByteArray output;
    while (!output.contains("ready\n") && process.waitForReadyRead(30000))
        output += process.readAllStandardOutput();
    Run run;
    run.startSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QThread::msleep(kSettleMs);
    run.idleMiB = ResidentMiB(process.processId());
    process.kill();
    process.waitForFinished(10000);
    return run;
}

bool MainWindowReady(tavo::test::DrivenProgram& program)
{
    const QJsonObject shown = program.windows();
    if (!shown.value(QStringLiteral("ok")).toBool() || !shown.value(QStringLiteral("modal")).toString().isEmpty())
        return false;
    const QJsonArray windows = shown.value(QStringLiteral("windows")).toArray();
    for (const QJsonValue& window : windows)
        if (window[QStringLiteral("name")] != QStringLiteral("TPDVPrincipalView"))
            return false;
    // The first show ends by starting the pending-uploads timer.
    return !windows.isEmpty() &&
           program.get(QStringLiteral("TmrPendencias")).value(QStringLiteral("active")).toBool();
}

// The program started in the terminal's folder, driven, once its main window
// is ready.
std::unique_ptr<tavo::test::DrivenProgram> StartProgram(const Terminal& terminal, const QString& program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAVO_PDV_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + terminal.Folder() + QStringLiteral("/screen.json"));
    environment.insert(QStringLiteral("TAVO_INTERNET_TARGET"), QStringLiteral("127.0.0.1:%1").arg(terminal.Port()));
    auto driven = std::make_unique<tavo::test::DrivenProgram>(program, terminal.Folder(), environment);
    driven->setPollInterval(kAskEveryMs);
    if (!driven->connect())
        throw std::runtime_error(driven->problem().toStdString());
    if (!driven->waitUntil([&] { return MainWindowReady(*driven); }))
        throw std::runtime_error("the main window did not come: " + driven->snapshot().toStdString());
    return driven;
}

Run ProjectRun(const Terminal& terminal, const QString& program)
{
    QElapsedTimer timer;
    timer.start();
    const auto driven = StartProgram(terminal, program);
    Run run;
    run.startSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    QThread::msleep(kSettleMs);
    run.idleMiB = ResidentMiB(driven->processId());
    return run;
}

// A bound terminal with the 200-event catalogue stored, its screen, and a
// copy of the program in its folder (a copied program keeps its settings and
// database beside itself).
struct ProgramFolder {
    centralsim::CentralSim sim;
    std::unique_ptr<Terminal> terminal;
    QString program;

    ProgramFolder()
    {
        sim.LoadSeed(centralsim::GenerateSeed(RepositorySeed(), centralsim::CatalogueSize()));
        terminal = std::make_unique<Terminal>(sim.Start());
        tavo::TPDVEventoBC().Download(); // the catalogue stored by an earlier run
        tavo::TPDVDatabase::Reset();
        // A box-office touch screen, as the terminals have.
        QFile screen(terminal->Folder() + QStringLiteral("/screen.json"));
        screen.open(QIODevice::WriteOnly);
        screen.write(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 800, "dpi": 96}]})");
        screen.close();
        program = terminal->Folder() + QStringLiteral("/tavo-pdv");
        QFile::copy(QStringLiteral(TAVO_PDV_PROGRAM), program);
    }
};

void ProgramStart(benchmark::State& state, bool floor)
{
    ProgramFolder folder;
    const Terminal& terminal = *folder.terminal;
    const QString& program = folder.program;
    double resident = 0;
    for (auto _ : state) {
        const Run run = floor ? FloorRun(terminal) : ProjectRun(terminal, program);
        state.SetIterationTime(run.startSeconds);
        resident += run.idleMiB;
    }
    state.counters["resident_MiB"] = resident / static_cast<double>(state.iterations());
}

// ---- the cash closing: "Sim" to the closing printed and the main window back

constexpr int kMovements = 10000;
const char* const kClosingQuery = "SELECT * FROM CAIXA WHERE CAX_CAC_ID = 1 ORDER BY CAX_ID";

// The closing slip as the program sends it to the printer: written by the
// program's own code (the reprint of the last closing) through a PDF folder
// output. Not the PDF the queue's back end wrote, which Ghostscript has
// rewritten into a lighter document: CUPS takes about a third less time
// over that one.
QString ProgramClosingSlip(const Terminal& terminal, const QString& folder)
{
    FloorDatabase(terminal.DatabasePath())
        .exec("UPDATE CAIXA_CONTROLE SET CAC_DTHR_FECHAMENTO = '2026-12-20 20:00:00.000' WHERE CAC_ID = 1");
    tavo::ReportPdfFolderOutput slips(folder);
    tavo::ReportOutput* previous = tavo::ReportOutput::install(&slips);
    try {
        tavo::TPDVCaixaCTR ctr;
        ctr.AtualizarEventos();
        ctr.DefinirEvento(10);
        ctr.Fechamento(true);
    } catch (...) {
        tavo::ReportOutput::install(previous);
        throw;
    }
    tavo::ReportOutput::install(previous);
    tavo::TPDVDatabase::Reset();
    return slips.files().value(0);
}

bool CashClosed(tavo::test::DrivenProgram& program)
{
    return MainWindowReady(program) &&
           !program.get(QStringLiteral("BtnFecharCaixa")).value(QStringLiteral("enabled")).toBool();
}

void CashClosing(benchmark::State& state, bool floor)
{
    std::string problem;
    const QString queueFolder = BenchQueueFolder(problem);
    if (queueFolder.isEmpty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    ProgramFolder folder;
    const Terminal& terminal = *folder.terminal;
    terminal.UsePrinter(kBenchQueue);
    // One cash control of the point of sale with 10 000 movements, all sent.
    FillCash(terminal.DatabasePath(), kMovements, true);
    {
        FloorDatabase db(terminal.DatabasePath());
        db.exec("INSERT INTO CAIXA_CONTROLE (CAC_ID, CAC_POV_ID, CAC_EVE_ID, CAC_USUARIO, CAC_DTHR_ABERTURA, CAC_ONLINE) "
                "VALUES (1, 11, 10, 'CAIXA', '2026-12-20 08:00:00.000', 'S')");
        db.exec("UPDATE CAIXA SET CAX_CAC_ID = 1, CAX_HISTORICO = 'SUPRIMENTO ' || CAX_ID");
    }
    if (floor) {
        QTemporaryDir slips;
        QString path;
        try {
            path = ProgramClosingSlip(terminal, slips.path());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        if (path.isEmpty()) {
            state.SkipWithError("the program's code printed no closing slip");
            return;
        }
        const QByteArray slip = path.toLocal8Bit();
        FloorDatabase db(terminal.DatabasePath());
        FloorStatement query(db.get(), kClosingQuery);
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(FloorReadAll(query));
            AwaitBenchJob(cupsPrintFile(kBenchQueue, slip.constData(), "Fechamento", 0, nullptr));
            state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        }
        return;
    }
    for (auto _ : state) {
        {
            FloorDatabase db(terminal.DatabasePath());
            db.exec("UPDATE CAIXA_CONTROLE SET CAC_DTHR_FECHAMENTO = NULL, CAC_ONLINE = 'S' WHERE CAC_ID = 1");
        }
        const auto driven = StartProgram(terminal, folder.program);
        if (driven->click(QStringLiteral("BtnFecharCaixa")) != QString() ||
            driven->waitForMessageBox().value(QStringLiteral("text")).toString() !=
                QStringLiteral("Você confirma o fechamento de caixa?")) {
            const std::string snapshot = driven->snapshot().toStdString();
            state.SkipWithError(snapshot.c_str());
            return;
        }
        QElapsedTimer timer;
        timer.start();
        driven->answer(QStringLiteral("Sim"));
        if (!driven->waitUntil([&] { return CashClosed(*driven); })) {
            const std::string snapshot = driven->snapshot().toStdString();
            state.SkipWithError(snapshot.c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    RemovePdfs(queueFolder);
}

// ---- each step of a ticket sale: the tap to the next page shown

// The steps a cashier taps through, the cash register of the first event open:
// "Ingressos" to the event page, the event's "Próximo" to the ticket page, the
// ticket's "Próximo" to the payment page. Each is undone (untimed) by the
// page's own way back, so that one program serves every iteration.
struct SaleStep {
    const char* tap;   // what the cashier taps
    const char* next;  // the page's widget that shows it current
    const char* back;  // the way back, untimed
    // The step's own reading of the database, as the floor does it directly
    // (none when the step reads nothing).
    std::string query;
    bool cashOpen = true;  // the first event's cash register
    bool box = false;      // the next page is the confirmation box; the way back is the answer `back`
};

constexpr int kStepIterations = 12;
const std::string kFirstEvent =
    "(SELECT MIN(EVE_ID) FROM EVENTO WHERE EVE_SITUACAO = 'Aberto' AND EVE_EXCLUIDO = 'N')";
// Choosing an event reads its ticket types and whether its cash register is open.
const std::string kEventQueries = "SELECT * FROM INGRESSO WHERE ING_EVE_ID = " + kFirstEvent +
                                  " AND ING_EXCLUIDO = 'N' ORDER BY ING_ID; "
                                  "SELECT * FROM CAIXA_CONTROLE WHERE CAC_POV_ID = 11 AND CAC_EVE_ID = " +
                                  kFirstEvent + " AND CAC_DTHR_FECHAMENTO IS NULL";

const SaleStep kOpenSale{"TPDVPrincipalView/ActVendaIngressos", "TPDVVendaView/GrdEventos",
                         "TPDVVendaView/BtnCancelar",
                         "SELECT * FROM EVENTO LEFT JOIN CATEGORIA ON CAT_ID = EVE_CAT_ID "
                         "LEFT JOIN ORGANIZADOR ON ORG_ID = EVE_ORG_ID INNER JOIN PONTO_VENDA ON POV_ID = 11 "
                         "WHERE EVE_SITUACAO IN ('Aberto', 'Cancelado') AND EVE_EXCLUIDO = 'N' ORDER BY EVE_ID"};
const SaleStep kEventNext{"TPDVVendaView/BtnProximoEvento", "TPDVVendaView/GrdIngressos",
                          "TPDVVendaView/BtnAnteriorIngresso", kEventQueries};
const SaleStep kEventToCash{"TPDVVendaView/BtnProximoEvento", "TPDVVendaView/BtnAberturaCaixa",
                            "TPDVVendaView/BtnAnteriorCaixa", kEventQueries, false};
const SaleStep kTicketNext{"TPDVVendaView/BtnProximoIngresso", "TPDVVendaView/GrdVendaItens",
                           "TPDVVendaView/BtnAnteriorInfo", {}};
const SaleStep kFinish{"TPDVVendaView/BtnFinalizar", "TavoQuestionBox", "Não", {}, true, true};

[[noreturn]] void Stuck(tavo::test::DrivenProgram& program, const QString& what)
{
    throw std::runtime_error(what.toStdString() + "\n" + program.snapshot().toStdString());
}

void Do(tavo::test::DrivenProgram& program, const QString& error)
{
    if (!error.isEmpty())
        Stuck(program, error);
}

void Await(tavo::test::DrivenProgram& program, bool reached, const char* what)
{
    if (!reached)
        Stuck(program, QString::fromLatin1(what));
}

bool Shown(const QJsonObject& widget)
{
    return widget.value(QStringLiteral("found")).toBool() && widget.value(QStringLiteral("visible")).toBool() &&
           widget.value(QStringLiteral("enabled")).toBool();
}

// The program brought to the page where `step` is tapped: the sale screen
// open, the first event chosen, a ticket type on sale chosen.
void ReachStep(tavo::test::DrivenProgram& program, const SaleStep& step)
{
    if (&step == &kOpenSale)
        return;
    const QString eventos = QStringLiteral("TPDVVendaView/GrdEventos");
    Do(program, program.click(QString::fromLatin1(kOpenSale.tap)));
    Await(program, program.waitForVisible(eventos), "the event page");
    Do(program, program.tap(eventos, 0, 0));
    if (&step == &kEventNext || &step == &kEventToCash)
        return;
    const QString ingressos = QString::fromLatin1(kEventNext.next);
    Do(program, program.click(QString::fromLatin1(kEventNext.tap)));
    Await(program, program.waitForVisible(ingressos), "the ticket page");
    const int row = program.rowWith(ingressos, QStringLiteral("Ativo"));
    if (row < 0)
        Stuck(program, QStringLiteral("no ticket type on sale"));
    const QJsonArray cells = program.items(ingressos).value(QStringLiteral("rows")).toArray()[row].toArray();
    int column = 0;
    for (int c = 0; c < cells.size(); ++c)
        if (cells[c].toString() == QStringLiteral("Selecionar"))
            column = c;
    Do(program, program.tap(ingressos, row, column));
    if (&step == &kTicketNext)
        return;
    // R$ 9 999,00 paid: more than any ticket type of the catalogue costs.
    const QString troco = QStringLiteral("TPDVVendaView/EdtValorTroco");
    Do(program, program.click(QString::fromLatin1(kTicketNext.tap)));
    Await(program, program.waitForVisible(QString::fromLatin1(kTicketNext.next)), "the payment page");
    const QString before = program.get(troco).value(QStringLiteral("text")).toString();
    for (int key = 0; key < 4; ++key)
        Do(program, program.click(QStringLiteral("TPDVVendaView/GbCalc/Btn9")));
    Await(program, program.waitUntil([&] {
              return program.get(troco).value(QStringLiteral("text")).toString() != before;
          }),
          "the change of the payment");
}

// Back to where `step` is tapped again; untimed.
void UndoStep(tavo::test::DrivenProgram& program, const SaleStep& step)
{
    if (step.box) {
        const QString answer = program.answer(QString::fromUtf8(step.back));
        if (answer.startsWith(QStringLiteral("error: ")))
            Stuck(program, answer);
        Await(program, program.waitForGone(QString::fromLatin1(step.next)), "the box closed");
        Await(program, program.waitForVisible(QString::fromLatin1(step.tap)), "the payment page again");
        return;
    }
    Do(program, program.click(QString::fromLatin1(step.back)));
    if (&step == &kOpenSale)
        Await(program, program.waitForGone(QStringLiteral("TPDVVendaView")) && program.waitUntil([&] {
                  return MainWindowReady(program);
              }),
              "the main window again");
    else
        Await(program, program.waitForVisible(QString::fromLatin1(step.tap)), "the page before the step");
}

// The program's side: from the tap sent to the driver's first answer that
// the next page is shown, asking again at once while it is not. The floor:
// the same two round trips through the driver (a request answered at once and
// the question about the page), the step's query straight through SQLCipher
// and a bare page switch of Qt's stacked widget in a window of the same size.
void SaleStepRun(benchmark::State& state, const SaleStep& step, bool floor)
{
    ProgramFolder folder;
    const Terminal& terminal = *folder.terminal;
    // Nothing is printed here, but no sale starts without a printer.
    terminal.UsePrinter(kBenchQueue);
    if (step.cashOpen) {
        FloorDatabase db(terminal.DatabasePath());
        db.exec((std::string("INSERT INTO CAIXA_CONTROLE (CAC_ID, CAC_POV_ID, CAC_EVE_ID, CAC_USUARIO, "
                             "CAC_DTHR_ABERTURA, CAC_ONLINE) VALUES (1, 11, ") +
                 kFirstEvent + ", 'CAIXA', '2026-12-13 08:00:00.000', 'S')")
                    .c_str());
    }
    double slowest = 0;
    try {
        const auto driven = StartProgram(terminal, folder.program);
        tavo::test::DrivenProgram& program = *driven;
        ReachStep(program, step);
        const QString tap = QString::fromLatin1(step.tap);
        const QString next = QString::fromLatin1(step.next);
        FloorDatabase db(terminal.DatabasePath());
        std::vector<std::unique_ptr<FloorStatement>> queries;
        for (const QString& sql : QString::fromStdString(step.query).split(u';', Qt::SkipEmptyParts))
            queries.push_back(std::make_unique<FloorStatement>(db.get(), sql.toUtf8().constData()));
        QStackedWidget pages;
        pages.addWidget(new QWidget);
        pages.addWidget(new QWidget);
        pages.resize(1280, 800);
        pages.show();
        QCoreApplication::processEvents();
        if (step.box) {
            // The style's first message box loads what every later one reuses, as the program's did at its start.
            QMessageBox first(QMessageBox::Question, QStringLiteral("Tavo"), QStringLiteral("?"),
                              QMessageBox::Yes | QMessageBox::No, &pages);
            first.show();
            QCoreApplication::processEvents();
        }
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            if (floor) {
                if (!program.request({{QStringLiteral("cmd"), QStringLiteral("ping")}}).value(QStringLiteral("ok")).toBool() ||
                    !Shown(program.get(tap)))
                    Stuck(program, QStringLiteral("the driver did not answer"));
                for (const auto& query : queries)
                    benchmark::DoNotOptimize(FloorReadAll(*query));
                if (step.box) {
                    QMessageBox box(QMessageBox::Question, QStringLiteral("Tavo"),
                                    QStringLiteral("Você confirma esta operação?"), QMessageBox::Yes | QMessageBox::No,
                                    &pages);
                    box.show();
                    QCoreApplication::processEvents();
                } else {
                    pages.setCurrentIndex(1 - pages.currentIndex());
                    QCoreApplication::processEvents();
                }
            } else {
                Do(program, program.click(tap));
                while (!Shown(program.get(next)))
                    if (timer.elapsed() > 60000)
                        Stuck(program, QStringLiteral("the next page did not come"));
            }
            const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            state.SetIterationTime(seconds);
            slowest = std::max(slowest, seconds);
            if (!floor)
                UndoStep(program, step);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["slowest_s"] = slowest;
}

void OpenSaleStep(benchmark::State& state, bool floor) { SaleStepRun(state, kOpenSale, floor); }
void EventNextStep(benchmark::State& state, bool floor) { SaleStepRun(state, kEventNext, floor); }
void EventToCashStep(benchmark::State& state, bool floor) { SaleStepRun(state, kEventToCash, floor); }
void TicketNextStep(benchmark::State& state, bool floor) { SaleStepRun(state, kTicketNext, floor); }
void FinishStep(benchmark::State& state, bool floor) { SaleStepRun(state, kFinish, floor); }

const bool registered = [] {
    const std::string work = "shipped program, 200-event catalogue stored: start to the main window answering input "
                             "(floor: bare window and database opened)";
    RegisterTimedPair(work, ProgramStart, 3);
    const std::string closing = "cash closing of 10 000 movements, \"Sim\" to the closing printed and the main window "
                                "back (floor: its query and one job of the slip)";
    RegisterTimedPair(closing, CashClosing, 2, true);
    // Floors: two round trips through the driver, the step's query and a bare page switch.
    RegisterTimedPair("sale step at the 200-event catalogue, \"Ingressos\" to the event page shown "
                      "(floor: driver round trips, the events' query, a page switch)",
                      OpenSaleStep, kStepIterations);
    RegisterTimedPair("sale step, the event's \"Próximo\" to the ticket page shown, cash register open "
                      "(floor: driver round trips, the ticket types' and cash register's queries, a page switch)",
                      EventNextStep, kStepIterations);
    RegisterTimedPair("sale step, the event's \"Próximo\" to the cash page shown, cash register closed "
                      "(floor: driver round trips, the ticket types' and cash register's queries, a page switch)",
                      EventToCashStep, kStepIterations);
    RegisterTimedPair("sale step, the ticket's \"Próximo\" to the payment page shown "
                      "(floor: driver round trips, a page switch)",
                      TicketNextStep, kStepIterations);
    RegisterTimedPair("sale step, \"Finalizar e Imprimir\" to the confirmation shown "
                      "(floor: driver round trips, a bare message box shown)",
                      FinishStep, kStepIterations);
    return true;
}();

} // namespace

bool IsIdleFloor(int argc, char* argv[]) { return argc == 3 && std::string(argv[1]) == kFloorArgument; }

int IdleFloor(const char* databasePath)
{
    FloorDatabase db(QString::fromLocal8Bit(databasePath));
    FloorStatement events(db.get(), "SELECT * FROM EVENTO");
    qint64 cells = 0;
    while (events.step())
        cells += sqlite3_column_count(events.get());
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    QCoreApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    benchmark::DoNotOptimize(cells);
    return QCoreApplication::exec();
}

} // namespace bench
