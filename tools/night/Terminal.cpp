/*
 * Drives one copy of the shipped program through a cashier's shift. Prepare fills the terminal's
 * folder with the program copy, its properties files and a screen description. RunShift then
 * starts the program, binds it with the key and opens the cash register. It runs purchases drawn
 * at random, with box sales at spread positions, and finally closes the cash register and quits.
 * Each step calls the driven program's widget functions and throws StepFailed on an error, a wrong
 * message or a timeout. Kill threads set m_killPending and m_killLanded, and Killed and Restart
 * read them so the shift goes on with a fresh process. A non-empty m_problem makes RunShift and
 * SendWhatIsLeft return at once.
 */
#include "Terminal.h"

#include "framework/Tavo.Currency.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <set>
#include <cstdio>
#include <thread>

namespace tavo::night {

namespace {

// Truncates and writes the whole text. A failed open or a short write throws StepFailed naming the
// path.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw StepFailed("cannot write " + path.toStdString());
}

// Buttons a cashier presses on a message the night did not ask for, in order
// of preference: go on with the work, keep what is there.
const QStringList PreferredButtons{QStringLiteral("OK"), QStringLiteral("Sim"), QStringLiteral("Fechar"),
                                   QStringLiteral("Cancelar"), QStringLiteral("Não")};

// The views that open inside the main window.
const QStringList ChildViews{QStringLiteral("TPDVVendaView"), QStringLiteral("TPDVCaixaView"),
                             QStringLiteral("TPDVCamaroteView"), QStringLiteral("TPDVReimpressaoView")};

// Their buttons that lead back, the last page's first.
const QStringList BackButtons{QStringLiteral("BtnCancelar"),         QStringLiteral("BtnAnteriorInfo"),
                              QStringLiteral("BtnAnteriorIngresso"), QStringLiteral("BtnAnteriorCaixa"),
                              QStringLiteral("BtnAnteriorCamarote"), QStringLiteral("BtnAnteriorMovimentacao"),
                              QStringLiteral("BtnAnteriorOpcao")};

} // namespace

// Keeps nine digits by adding 100000000 to the number modulo 900000000, so 0 gives "100000000" and
// 899999999 gives "999999999"; larger numbers wrap.
QString ValidCpf(int number)
{
    // Nine digits and their two modulo-11 check digits, formatted.
    QString digits = QString::number(100000000 + number % 900000000);
    // The first pass weights the nine digits 10 down to 2 and the second weights the ten digits 11
    // down to 2. For number 0 the first sum is 10, rest 10, digit 1; the second sum is
    // 1*11+1*2=13, rest 2, digit 9; the result is "100.000.000-19".
    for (int check = 0; check < 2; ++check) {
        int sum = 0;
        for (int i = 0; i < digits.size(); ++i)
            sum += digits[i].digitValue() * (digits.size() + 1 - i);
        const int rest = sum % 11;
        digits += QString::number(rest < 2 ? 0 : 11 - rest);
    }
    return QStringLiteral("%1.%2.%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
}

// The letter is 'A' plus which, so terminal 2 with which 1 is "PROMOTER NOITE 2B". ChoosePromoter
// only passes 0 or 1.
QString PromoterName(int terminal, int which)
{
    return QStringLiteral("PROMOTER NOITE %1%2").arg(terminal).arg(QChar(u'A' + which));
}

// The same terminal and which always give the same CPF, so a promoter registered before a restart
// keeps its number.
QString PromoterCpf(int terminal, int which) { return ValidCpf(700000 + terminal * 10 + which); }

QString BoxBuyer(int terminal, int attempt) { return QStringLiteral("COMPRADOR NOITE %1-%2").arg(terminal).arg(attempt); }

// Each attempt number gives its own CPF while attempts stay below 1000 for the terminal.
QString BoxBuyerCpf(int terminal, int attempt) { return ValidCpf(800000 + terminal * 1000 + attempt); }

// A widget that is not found counts as not shown rather than failing. With enabled set, it must
// also be enabled.
bool Terminal::Shown(const QString& name, bool enabled)
{
    const QJsonObject widget = m_program->get(name);
    return widget.value(QStringLiteral("found")).toBool() && widget.value(QStringLiteral("visible")).toBool() &&
           (!enabled || widget.value(QStringLiteral("enabled")).toBool());
}

// The generator is seeded from the setup, so the terminal's sequence of draws repeats for the same
// seed. m_boxesLeft counts down only on finished box sales.
Terminal::Terminal(TerminalSetup setup, NightCounters& counters)
    : m_setup(std::move(setup)), m_counters(counters), m_random(m_setup.seed)
{
    m_queue = std::make_unique<test::CupsPdfQueue>();
    m_boxesLeft = m_setup.boxSales;
}

// The program object is released first, then every kill thread is joined. A killer still sleeping
// holds this up for the rest of its delay.
Terminal::~Terminal()
{
    m_program.reset();
    for (std::thread& killer : m_killers)
        killer.join();
}

void Terminal::Prepare()
{
    try {
        // Without a print queue the terminal cannot print, so it gets a problem and no shift.
        if (!m_queue->ok())
            throw StepFailed("no print queue: " + m_queue->problem().toStdString());
        QDir().mkpath(m_setup.folder);
        const QString program = QDir(m_setup.folder).filePath(QStringLiteral("tavo-pdv"));
        // Any earlier copy is removed first, since QFile::copy does not overwrite an existing
        // file.
        QFile::remove(program);
        if (!QFile::copy(m_setup.program, program))
            throw StepFailed("cannot copy the program to " + program.toStdString());
        WriteFile(QDir(m_setup.folder).filePath(QStringLiteral("TavoWeb.properties")),
                  QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\nWeb.AppPath=\n").arg(m_setup.servicePort).toUtf8());
        WriteFile(QDir(m_setup.folder).filePath(QStringLiteral("TavoServer.properties")),
                  QStringLiteral("Server.Database=%1\nServer.Usuario=%2\nServer.Senha=%3\n")
                      .arg(m_setup.serverDatabase, m_setup.serverUser, m_setup.serverPassword)
                      .toUtf8());
        QString pdv = QStringLiteral("PDV.Printer=%1\n").arg(m_queue->name());
        // The turnstile settings are written only for a positive port; Reprint also counts
        // turnstile reprints only then.
        if (m_setup.turnstilePort > 0)
            pdv += QStringLiteral("PDV.CatracaAtiva=Sim\nPDV.CatracaHost=127.0.0.1\nPDV.CatracaPorta=%1\n"
                                  "PDV.CatracaTempoEspera=20\n")
                       .arg(m_setup.turnstilePort);
        WriteFile(QDir(m_setup.folder).filePath(QStringLiteral("TavoPDV.properties")), pdv.toUtf8());
        WriteFile(QDir(m_setup.folder).filePath(QStringLiteral("screen.json")),
                  R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 800, "dpi": 96}]})");
    } catch (const std::exception& e) {
        // Recorded instead of thrown; RunShift and SendWhatIsLeft skip a terminal with a problem.
        m_problem = QStringLiteral("terminal %1: %2").arg(m_setup.index).arg(QString::fromStdString(e.what()));
        m_counters.incident(m_problem);
    }
}

void Terminal::RunShift()
{
    const QString name = QStringLiteral("terminal %1").arg(m_setup.index);
    if (!m_problem.isEmpty())
        return; // its folder could not be made
    try {
        Start();
        Bind();
        OpenCash();
        // Box sales spread evenly over the shift.
        std::set<int> boxAt;
        // Places the box sales at evenly spaced purchase numbers. With 20 purchases and 3 boxes
        // they fall at 5, 10 and 15. With 2 purchases and 3 boxes the positions are 0, 1 and 1;
        // the set keeps 1 once, so only two are tried.
        for (int k = 0; k < m_setup.boxSales; ++k)
            boxAt.insert(m_setup.purchases * (k + 1) / (m_setup.boxSales + 1));
        for (int purchase = 0; purchase < m_setup.purchases; ++purchase) {
            const bool kill = std::find(m_setup.killBefore.begin(), m_setup.killBefore.end(), purchase) !=
                              m_setup.killBefore.end();
            // Cleared so that a failure counts as interrupted only when the step's own work had
            // not completed.
            m_stepDone = false;
            try {
                // The kill fires at a random moment within 0 to 3999 ms from here, usually in the
                // middle of the purchase.
                if (kill)
                    ScheduleKill(4000);
                // Drawn on every purchase. Below 6 (6%) means a cash movement, 6 to 9 (4%) a
                // reprint, and anything else a ticket sale. A box position with boxes left
                // overrides the draw.
                const int what = static_cast<int>(m_random.bounded(100));
                if (boxAt.count(purchase) && m_boxesLeft > 0)
                    SellBox();
                else if (what < 6)
                    CashMovement();
                else if (what < 10)
                    Reprint();
                else
                    SellTickets();
                // If the purchase finished before the kill fired, this waits for the kill thread.
                // A landed kill then goes through the same recovery as one during the purchase. If
                // the kill call failed, the shift simply goes on.
                if (kill) {
                    // The purchase ended before the kill: it lands now, between two.
                    while (m_killPending)
                        QThread::msleep(20);
                    if (m_killLanded)
                        throw StepFailed("killed between purchases");
                }
            } catch (const StepFailed& e) {
                // A failure while settling after a finished sale is not counted as interrupted,
                // because the sale set m_stepDone first.
                if (!m_stepDone)
                    m_counters.purchasesInterrupted++;
                // After a kill, the program is restarted and the shift moves on to the next
                // purchase. The interrupted one is not retried.
                if (Killed()) {
                    Recover(QStringLiteral("purchase %1").arg(purchase));
                    continue;
                }
                m_counters.incident(QStringLiteral("%1, purchase %2: %3").arg(name).arg(purchase).arg(
                    QString::fromStdString(e.what())));
                // Any other failure is recorded and the program is brought back to its main
                // window. If that too fails, the exception ends the whole shift in the outer
                // catch.
                SettleOnMainWindow();
            }
        }
        CloseCash();
        Quit();
        // Set only when the cash register closed and the program quit with exit code 0.
        m_finished = true;
    } catch (const std::exception& e) {
        // A failure outside a single purchase (start, bind, open, close, quit) ends this
        // terminal's shift.
        m_problem = QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.what()));
        m_counters.incident(m_problem);
    }
}

void Terminal::SendWhatIsLeft()
{
    const QString name = QStringLiteral("terminal %1").arg(m_setup.index);
    if (!m_problem.isEmpty())
        return; // its folder could not be made
    try {
        // Starts the program again from its folder, already bound, only to have it send what it
        // still holds.
        Start();
        SettleOnMainWindow();
        Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActSincronizarDados")), QStringLiteral("Sincronizar"));
        Answer(QStringLiteral("Sim"), QStringLiteral("Tem certeza que deseja sincronizar os dados?"));
        // It ends with a message, success or failure; settling answers it.
        m_program->waitForMessageBox(300000);
        SettleOnMainWindow();
        Quit();
    } catch (const std::exception& e) {
        // A terminal that cannot send what was left no longer counts as finished.
        m_finished = false;
        m_problem = QStringLiteral("%1, sending what was left: %2").arg(name, QString::fromStdString(e.what()));
        m_counters.incident(m_problem);
    }
}

void Terminal::Start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With leak detection off, a leak report at exit cannot change the exit code, which Quit
    // requires to be 0.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_program = test::StartDrivenProgram(QDir(m_setup.folder).filePath(QStringLiteral("tavo-pdv")), m_setup.folder,
                                         QDir(m_setup.folder).filePath(QStringLiteral("screen.json")),
                                         m_setup.servicePort, environment, 120000);
    if (!m_program->connected())
        throw StepFailed("the program did not start: " + m_program->problem().toStdString());
}

void Terminal::ScheduleKill(int withinMs)
{
    // The pid is taken now, so the killer hits this process even if m_program is replaced before
    // the delay ends.
    const qint64 pid = m_program->processId();
    const int delay = static_cast<int>(m_random.bounded(withinMs));
    // Set before the thread starts, so the wait in RunShift cannot miss a kill still to come.
    m_killPending = true;
    m_killers.emplace_back([this, pid, delay] {
        QThread::msleep(static_cast<unsigned long>(delay));
        // Only a kill the system accepted is counted and marked as landed.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0) {
            m_counters.kills++;
            m_killLanded = true;
        }
        // Cleared whether or not the kill landed, so the wait in RunShift always ends.
        m_killPending = false;
    });
}

bool Terminal::Killed()
{
    // Answers true once per landed kill. It waits up to 30 s for the dead process to end, then
    // clears the flag so the same kill is not recovered twice.
    if (!m_killLanded)
        return false;
    m_program->waitForFinished(30000);
    m_killLanded = false; // this kill is being recovered from
    return true;
}

void Terminal::Recover(const QString& during)
{
    std::fprintf(stderr, "night: terminal %d killed during %s; restarting\n", m_setup.index, qPrintable(during));
    Restart();
}

void Terminal::Restart()
{
    // The dead program's object is dropped before a new process starts in the same folder.
    // SettleOnMainWindow can call back here after a kill, so the nesting is bounded by the kills.
    m_program.reset();
    Start();
    m_counters.restarts++;
    SettleOnMainWindow();
}

void Terminal::Do(const QString& error, const QString& what)
{
    // Driver calls answer an empty string on success. Do("not found", "Caixa") throws "Caixa: not
    // found".
    if (!error.isEmpty())
        throw StepFailed(QStringLiteral("%1: %2").arg(what, error).toStdString());
}

void Terminal::WaitFor(const QString& name, int timeoutMs)
{
    // On a timeout, every message box's text is added to the failure, for example "waiting for X
    // [message: ...]", since a message usually explains the wait.
    if (!m_program->waitForVisible(name, true, timeoutMs)) {
        // A message in the way says more than the wait.
        const QJsonObject shown = m_program->windows();
        QString messages;
        for (const QJsonValue& window : shown.value(QStringLiteral("windows")).toArray())
            if (window[QStringLiteral("class")] == QStringLiteral("QMessageBox"))
                messages += QStringLiteral(" [message: %1]").arg(window[QStringLiteral("text")].toString().simplified());
        throw StepFailed(QStringLiteral("waiting for %1%2").arg(name, messages).toStdString());
    }
}

void Terminal::Answer(const QString& button, const QString& contains, int timeoutMs)
{
    // An empty object means no message appeared in time.
    const QJsonObject box = m_program->waitForMessageBox(timeoutMs);
    if (box.isEmpty())
        throw StepFailed(QStringLiteral("no message \"%1\": %2").arg(contains, m_program->snapshot()).toStdString());
    const QString text = box.value(QStringLiteral("text")).toString();
    // The expected text only has to be contained, so a message with more around it still matches;
    // another message fails the step with its own text.
    if (!text.contains(contains))
        throw StepFailed(QStringLiteral("message \"%1\" where \"%2\" was expected").arg(text.simplified(), contains)
                             .toStdString());
    const QString answered = m_program->answer(button, contains);
    // The driver reports a failed press with an "error: " prefix.
    if (answered.startsWith(QStringLiteral("error: ")))
        throw StepFailed(answered.toStdString());
}

void Terminal::TapCellWith(const QString& view, const QString& text)
{
    WaitFor(view);
    std::pair<int, int> cell{-1, -1};
    // Polls for up to 30 s, because a grid may fill after its view shows. The lambda stores each
    // result, so cell holds the last one.
    m_program->waitUntil([&] { return (cell = m_program->cellWith(view, text)).first >= 0; }, 30000);
    if (cell.first < 0)
        throw StepFailed(QStringLiteral("no \"%1\" in %2").arg(text, view).toStdString());
    Do(m_program->tap(view, cell.first, cell.second), view);
}

void Terminal::TapButtonOfRow(const QString& view, const QString& rowText, const QString& buttonText)
{
    WaitFor(view);
    // Looked up once without waiting, so the grid must already show the row.
    const auto [row, unused] = m_program->cellWith(view, rowText);
    if (row < 0)
        throw StepFailed(QStringLiteral("no \"%1\" in %2").arg(rowText, view).toStdString());
    const QJsonArray cells = m_program->items(view).value(QStringLiteral("rows")).toArray()[row].toArray();
    // Taps the first cell in the row whose text equals the button's text.
    for (int c = 0; c < cells.size(); ++c)
        if (cells[c].toString() == buttonText) {
            Do(m_program->tap(view, row, c), view);
            return;
        }
    throw StepFailed(QStringLiteral("no button \"%1\" in %2").arg(buttonText, view).toStdString());
}

void Terminal::Keys(const QString& keypad, const QString& keys)
{
    // Each character names a keypad button; a comma is BtnVirgula. "5,50" clicks Btn5, BtnVirgula,
    // Btn5 and Btn0.
    for (const QChar key : keys)
        Do(m_program->click(keypad + (key == u',' ? QStringLiteral("/BtnVirgula") : QStringLiteral("/Btn") + key)),
           keypad);
}

QString Terminal::Text(const QString& name)
{
    return m_program->get(name).value(QStringLiteral("text")).toString();
}

void Terminal::SettleOnMainWindow(int timeoutMs)
{
    // Polls every 200 ms until the main window is alone and ready, or the deadline passes.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QJsonObject shown = m_program->windows();
        // The windows query failing means the program is not answering. After a landed kill it is
        // restarted; otherwise it waits up to 1 s for an exit and fails with the exit details or
        // "still running".
        if (!shown.value(QStringLiteral("ok")).toBool()) {
            if (Killed())
                return Restart();
            const bool ended = m_program->waitForFinished(1000);
            throw StepFailed(QStringLiteral("the program does not answer (%1): %2")
                                 .arg(ended ? QStringLiteral("it ended with %1, status %2")
                                                  .arg(m_program->exitCode())
                                                  .arg(m_program->exitStatus())
                                            : QStringLiteral("still running"),
                                      shown.value(QStringLiteral("error")).toString())
                                 .toStdString());
        }
        // Any modal window means it is not settled yet.
        bool onlyMain = shown.value(QStringLiteral("modal")).toString().isEmpty();
        for (const QJsonValue& window : shown.value(QStringLiteral("windows")).toArray()) {
            const QString name = window[QStringLiteral("name")].toString();
            if (window[QStringLiteral("class")] == QStringLiteral("QMessageBox")) {
                const QString text = window[QStringLiteral("text")].toString();
                const QJsonArray buttons = window[QStringLiteral("buttons")].toArray();
                // Presses the first preferred button the message offers and records it as an
                // incident. The answer names the message by its first 20 characters. A message
                // with none of these buttons stays, and polling goes on until the deadline.
                for (const QString& preferred : PreferredButtons)
                    if (buttons.contains(preferred)) {
                        m_counters.incident(QStringLiteral("terminal %1 showed \"%2\" (answered %3)")
                                                .arg(m_setup.index)
                                                .arg(text.simplified(), preferred));
                        m_program->answer(preferred, text.left(20));
                        break;
                    }
                onlyMain = false;
            } else if (name != QStringLiteral("TPDVPrincipalView")) {
                onlyMain = false;
                // Preloaders and unnamed windows show work in progress, so they are waited for
                // rather than closed; other windows are closed.
                if (name.startsWith(QStringLiteral("TPDVPreloader")) || name.isEmpty())
                    continue; // work in progress
                m_program->close(name);
            }
        }
        if (onlyMain) {
            // A view left open inside the main window is backed out of, page
            // by page, the way the cashier would (closing it would close the
            // main window).
            for (const QString& view : ChildViews) {
                if (!Shown(view))
                    continue;
                onlyMain = false;
                // At most one back button per view per pass, the first enabled in BackButtons
                // order. The next pass, 200 ms later, sees the page that follows.
                for (const QString& button : BackButtons)
                    if (Shown(view + QLatin1Char('/') + button, true)) {
                        m_program->click(view + QLatin1Char('/') + button);
                        break;
                    }
            }
            // The program's first showing (its first synchronization and
            // its question about unprinted tickets) runs just after the
            // window appears; its last step starts the timer that keeps the
            // line of what waits to be sent up to date.
            if (onlyMain && !m_program->get(QStringLiteral("TPDVPrincipalView/TmrPendencias"))
                                 .value(QStringLiteral("active"))
                                 .toBool())
                onlyMain = false;
            if (onlyMain)
                return;
        }
        QThread::msleep(200);
    }
    throw StepFailed("the main window did not come back: " + m_program->snapshot().toStdString());
}

void Terminal::Bind()
{
    // Binding waits up to 2 minutes for the key field, which covers the program's start.
    WaitFor(QStringLiteral("TPDVLiberacaoView/EdtApiKey"), 120000);
    Do(m_program->type(QStringLiteral("TPDVLiberacaoView/EdtApiKey"), m_setup.key), QStringLiteral("key"));
    Do(m_program->click(QStringLiteral("TPDVLiberacaoView/BtnLiberar")), QStringLiteral("bind"));
    Answer(QStringLiteral("OK"), QStringLiteral("O Ponto de Venda foi liberado com sucesso!"));
    SettleOnMainWindow();
    // The bind counts only once the main window's title names the configured title.
    if (!m_program->waitUntil([&] {
            return m_program->get(QStringLiteral("TPDVPrincipalView")).value(QStringLiteral("title")).toString().contains(
                m_setup.title);
        }))
        throw StepFailed("the main window does not name " + m_setup.title.toStdString());
}

// Shared first step of opening, movements and closing: the Caixa view on the night's event, then
// Próximo.
void Terminal::ChooseCashEvent()
{
    Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActCaixa")), QStringLiteral("Caixa"));
    TapCellWith(QStringLiteral("TPDVCaixaView/GrdEventos"), m_setup.evento);
    Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnProximo")), QStringLiteral("Próximo"));
}

void Terminal::OpenCash()
{
    ChooseCashEvent();
    WaitFor(QStringLiteral("TPDVCaixaView/BtnAbertura"));
    Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnAbertura")), QStringLiteral("Abertura"));
    WaitFor(QStringLiteral("TPDVValorView/BtnConfirmar"));
    // The opening amount is 50 plus ten per terminal index, so terminal 2 enters 70 with Btn7 and
    // Btn0, as user "caixa2".
    Keys(QStringLiteral("TPDVValorView/Teclado"), QString::number(50 + m_setup.index * 10));
    Do(m_program->type(QStringLiteral("TPDVValorView/EdtUsuario"), QStringLiteral("caixa%1").arg(m_setup.index)),
       QStringLiteral("usuário"));
    Do(m_program->click(QStringLiteral("TPDVValorView/BtnConfirmar")), QStringLiteral("Confirmar"));
    // The register counts as open only when the Caixa view closes, within 2 minutes.
    if (!m_program->waitForGone(QStringLiteral("TPDVCaixaView"), 120000))
        throw StepFailed("the cash register did not open");
    SettleOnMainWindow();
}

void Terminal::SellTickets()
{
    const QString tipo = m_setup.tipos[static_cast<int>(m_random.bounded(m_setup.tipos.size()))];
    const int roll = static_cast<int>(m_random.bounded(10));
    // A roll of 0 to 5 buys 1 ticket (60%), 6 to 8 buys 2 (30%) and 9 buys 3 (10%).
    const int quantity = roll < 6 ? 1 : roll < 9 ? 2 : 3;
    Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActVendaIngressos")), QStringLiteral("Ingressos"));
    TapCellWith(QStringLiteral("TPDVVendaView/GrdEventos"), m_setup.evento);
    Do(m_program->click(QStringLiteral("TPDVVendaView/BtnProximoEvento")), QStringLiteral("Próximo"));
    TapButtonOfRow(QStringLiteral("TPDVVendaView/GrdIngressos"), tipo, QStringLiteral("Selecionar"));
    Do(m_program->click(QStringLiteral("TPDVVendaView/BtnProximoIngresso")), QStringLiteral("Próximo"));
    const QString itens = QStringLiteral("TPDVVendaView/GrdVendaItens");
    WaitFor(itens);
    const int row = m_program->cellWith(itens, tipo).first;
    if (row < 0)
        throw StepFailed("the purchase lines do not show " + tipo.toStdString());
    const QJsonArray columns = m_program->items(itens).value(QStringLiteral("columns")).toArray();
    int plus = -1;
    // The "+" button is taken to sit in the column right after "Qtde."; if several columns have
    // that name, the last wins.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].toString() == QStringLiteral("Qtde."))
            plus = c + 1;
    if (plus <= 0)
        throw StepFailed("no quantity column");
    // After each tap it waits until the first cell showing the new quantity is in the item's row.
    // For 3 tickets it waits for "2", then "3".
    for (int more = 1; more < quantity; ++more) {
        Do(m_program->tap(itens, row, plus), QStringLiteral("+"));
        if (!m_program->waitUntil([&] { return m_program->cellWith(itens, QString::number(more + 1)).first == row; }, 30000))
            throw StepFailed("the quantity did not go up");
    }
    // With promoters on, one sale in five picks one. The extra draw happens only when promoters
    // are on.
    if (m_setup.promoters && m_random.bounded(5) == 0)
        ChoosePromoter();
    // Whole reais paid, more than three of the dearest type, with change.
    const int paid = 600 + static_cast<int>(m_random.bounded(5)) * 100;
    Keys(QStringLiteral("TPDVVendaView/GbCalc"), QString::number(paid));
    if (!m_program->waitUntil([&] { return !Text(QStringLiteral("TPDVVendaView/EdtValorTroco")).isEmpty(); }, 30000))
        throw StepFailed("no change shown");
    Do(m_program->click(QStringLiteral("TPDVVendaView/BtnFinalizar")), QStringLiteral("Finalizar"));
    Answer(QStringLiteral("Sim"), QStringLiteral("Confira os dados antes da finalização"));
    // The sale ends with its view closing, or with a message (a printer or
    // a service that failed), which the main window's settling answers.
    if (!m_program->waitUntil([&] { return !Shown(QStringLiteral("TPDVVendaView")) || !m_program->waitForMessageBox(0).isEmpty(); },
                              300000))
        throw StepFailed("the sale did not finish: " + m_program->snapshot().toStdString());
    // Counted before settling, so a settling failure does not mark this sale interrupted.
    m_counters.purchasesDone++;
    m_stepDone = true;
    SettleOnMainWindow();
}

void Terminal::CashMovement()
{
    // Half the movements are supplies (credit) and half withdrawals (debit).
    const bool credit = m_random.bounded(2) == 0;
    ChooseCashEvent();
    WaitFor(QStringLiteral("TPDVCaixaView/BtnLancamento"));
    Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnLancamento")), QStringLiteral("Lançamento"));
    WaitFor(QStringLiteral("TPDVCaixaView/CbxTipo"));
    Do(m_program->choose(QStringLiteral("TPDVCaixaView/CbxTipo"), credit ? QStringLiteral("Crédito") : QStringLiteral("Débito")),
       QStringLiteral("Tipo"));
    Do(m_program->type(QStringLiteral("TPDVCaixaView/EdtHistorico"),
                       credit ? QStringLiteral("SUPRIMENTO NOITE") : QStringLiteral("SANGRIA NOITE")),
       QStringLiteral("Histórico"));
    // The amount is 5 to 44 reais with 50 centavos; a draw of 12 gives "17,50".
    Keys(QStringLiteral("TPDVCaixaView/PnlTeclado"), QString::number(5 + m_random.bounded(40)) + QStringLiteral(",50"));
    Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnGravar")), QStringLiteral("Gravar"));
    Answer(QStringLiteral("Sim"), QStringLiteral("Confira os dados antes da finalização"));
    // The movement is done when the Caixa view closes, within 5 minutes.
    if (!m_program->waitForGone(QStringLiteral("TPDVCaixaView"), 300000))
        throw StepFailed("the movement did not finish");
    m_counters.movements++;
    m_stepDone = true;
    SettleOnMainWindow();
}

void Terminal::Reprint()
{
    Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActReImpressao")), QStringLiteral("Reimpressão"));
    Answer(QStringLiteral("Sim"), QStringLiteral("Tem certeza que deseja reimprimir alguns ingressos?"));
    // The supervisor's password of the day.
    WaitFor(QStringLiteral("TPDVSenhaView/EdtSenha"));
    Do(m_program->type(QStringLiteral("TPDVSenhaView/EdtSenha"), TodaysReleaseCode()), QStringLiteral("senha"));
    Do(m_program->click(QStringLiteral("TPDVSenhaView/BtnConfirmar")), QStringLiteral("Confirmar"));
    WaitFor(QStringLiteral("TPDVReimpressaoTipoView/CbxTipo"));
    Do(m_program->choose(QStringLiteral("TPDVReimpressaoTipoView/CbxTipo"), QStringLiteral("Ingresso")), QStringLiteral("Tipo"));
    Do(m_program->click(QStringLiteral("TPDVReimpressaoTipoView/BtnConfirmar")), QStringLiteral("Confirmar"));
    WaitFor(QStringLiteral("TPDVReimpressaoView/BtnLocalizar"));
    Do(m_program->click(QStringLiteral("TPDVReimpressaoView/BtnLocalizar")), QStringLiteral("Localizar"));
    const QString grid = QStringLiteral("TPDVReimpressaoView/GrdRegistro");
    QJsonArray rows;
    QJsonObject shown;
    // Waits up to 30 s for the grid to list tickets, or for a message, which usually says there is
    // nothing to reprint.
    m_program->waitUntil(
        [&] {
            return !(rows = m_program->items(grid).value(QStringLiteral("rows")).toArray()).isEmpty() ||
                   !(shown = m_program->waitForMessageBox(0)).isEmpty();
        },
        30000);
    if (!shown.isEmpty())
        throw StepFailed("nothing to reprint: " + shown.value(QStringLiteral("text")).toString().simplified().toStdString());
    if (rows.isEmpty())
        throw StepFailed("nothing to reprint: " + m_program->snapshot().toStdString());
    // Picks a random listed ticket by its first column.
    Do(m_program->tap(grid, static_cast<int>(m_random.bounded(rows.size())), 0), QStringLiteral("Selecionar"));
    Do(m_program->click(QStringLiteral("TPDVReimpressaoView/BtnConfirmar")), QStringLiteral("Confirmar"));
    // At a turnstile the reprint is a turn, and no reprint is logged.
    if (m_setup.turnstilePort > 0)
        m_turnstileReprints++;
    if (!m_program->waitUntil(
            [&] {
                return !Shown(QStringLiteral("TPDVReimpressaoView")) || !(shown = m_program->waitForMessageBox(0)).isEmpty();
            },
            300000))
        throw StepFailed("the reprint did not finish");
    // A message while the view still shows means the reprint failed. A message after the view
    // closed is left to the settling.
    if (!shown.isEmpty() && Shown(QStringLiteral("TPDVReimpressaoView")))
        throw StepFailed("the reprint did not finish: " + shown.value(QStringLiteral("text")).toString().simplified().toStdString());
    m_counters.reprints++;
    m_stepDone = true;
    SettleOnMainWindow();
}

void Terminal::ChoosePromoter()
{
    const int which = static_cast<int>(m_random.bounded(2));
    const QString name = PromoterName(m_setup.index, which);
    WaitFor(QStringLiteral("TPDVVendaView/CmbPromoter"));
    // choose answers an error when the name is not in the list, which means the promoter is not
    // registered on this terminal yet.
    if (!m_program->choose(QStringLiteral("TPDVVendaView/CmbPromoter"), name).isEmpty()) {
        // Not registered yet on this terminal: "Novo", the promoter's data, "Salvar".
        Do(m_program->click(QStringLiteral("TPDVVendaView/BtnNovoPromoter")), QStringLiteral("Novo Promoter"));
        WaitFor(QStringLiteral("TPDVPromoterEdicaoView/EdtNome"));
        Do(m_program->type(QStringLiteral("TPDVPromoterEdicaoView/EdtNome"), name), QStringLiteral("nome"));
        Do(m_program->type(QStringLiteral("TPDVPromoterEdicaoView/EdtCpf"), PromoterCpf(m_setup.index, which)),
           QStringLiteral("CPF"));
        Do(m_program->click(QStringLiteral("TPDVPromoterEdicaoView/BtnSalvar")), QStringLiteral("Salvar"));
        if (!m_program->waitForGone(QStringLiteral("TPDVPromoterEdicaoView"), 30000))
            throw StepFailed("the promoter was not saved: " + m_program->snapshot().toStdString());
    }
    // The sale goes on only once the combo shows the promoter, new or existing.
    if (!m_program->waitUntil([&] { return Text(QStringLiteral("TPDVVendaView/CmbPromoter")) == name; }, 30000))
        throw StepFailed("the promoter " + name.toStdString() + " is not chosen: " + m_program->snapshot().toStdString());
    m_counters.promoterPurchases++;
}

QString Terminal::WaitForOrMessage(const QString& name, int timeoutMs)
{
    QJsonObject box;
    // The widget is checked first in each poll. An empty answer means the widget showed; otherwise
    // the answer is the text of the message that appeared.
    if (!m_program->waitUntil([&] { return Shown(name) || !(box = m_program->waitForMessageBox(0)).isEmpty(); }, timeoutMs))
        throw StepFailed(QStringLiteral("waiting for %1: %2").arg(name, m_program->snapshot()).toStdString());
    return box.value(QStringLiteral("text")).toString();
}

void Terminal::SellBox()
{
    // "Camarotes": the event, a box the grid shows for sale, the buyer, paid
    // with change, "Finalizar e Imprimir" and "Sim".
    const QString view = QStringLiteral("TPDVCamaroteView");
    m_counters.boxesAttempted++;
    Do(m_program->click(QStringLiteral("TPDVPrincipalView/ActVendaCamarotes")), QStringLiteral("Camarotes"));
    if (const QString shown = WaitForOrMessage(view + QStringLiteral("/GrdEventos")); !shown.isEmpty())
        throw StepFailed("the box sale did not open: " + shown.simplified().toStdString());
    TapCellWith(view + QStringLiteral("/GrdEventos"), m_setup.evento);
    Do(m_program->click(view + QStringLiteral("/BtnProximoEvento")), QStringLiteral("Próximo"));
    const QString grid = view + QStringLiteral("/GrdCamarotes");
    WaitFor(grid);
    std::vector<int> forSale;
    const QJsonArray rows = m_program->items(grid).value(QStringLiteral("rows")).toArray();
    // Rows containing "Ativo" are the boxes for sale.
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].toArray().contains(QStringLiteral("Ativo")))
            forSale.push_back(r);
    if (forSale.empty()) {
        // With no box left, later box positions fall back to the random choice of step.
        m_boxesLeft = 0; // every box is sold
        m_stepDone = true;
        SettleOnMainWindow();
        return;
    }
    // Taps column 1 of a random row that is for sale.
    Do(m_program->tap(grid, forSale[m_random.bounded(static_cast<int>(forSale.size()))], 1), QStringLiteral("camarote"));
    Do(m_program->click(view + QStringLiteral("/BtnProximoCamarote")), QStringLiteral("Próximo"));
    if (const QString shown = WaitForOrMessage(view + QStringLiteral("/EdtNome")); !shown.isEmpty()) {
        // Sold meanwhile by another point of sale: the service says so.
        if (!shown.contains(QStringLiteral("***Vendido***")))
            throw StepFailed("the box was not taken: " + shown.simplified().toStdString());
        m_program->answer(QStringLiteral("OK"), shown.left(20));
        m_counters.boxesRefused++;
        m_stepDone = true;
        SettleOnMainWindow();
        return;
    }
    // Counts only attempts that reach the buyer's data, so each gets its own name, phone and CPF.
    // Attempt 7 gives the phone "62 99999-0007".
    const int attempt = ++m_boxBuyers;
    Do(m_program->type(view + QStringLiteral("/EdtNome"), BoxBuyer(m_setup.index, attempt)), QStringLiteral("nome"));
    Do(m_program->type(view + QStringLiteral("/EdtTelefone"), QStringLiteral("62 99999-%1").arg(attempt, 4, 10, QLatin1Char('0'))),
       QStringLiteral("telefone"));
    Do(m_program->type(view + QStringLiteral("/EdtCpf"), BoxBuyerCpf(m_setup.index, attempt)), QStringLiteral("CPF"));
    // Pays 2000 so change is shown.
    Keys(view + QStringLiteral("/GbCalc"), QStringLiteral("2000"));
    if (!m_program->waitUntil([&] { return !Text(view + QStringLiteral("/EdtValorTroco")).isEmpty(); }, 30000))
        throw StepFailed("no change shown for the box");
    Do(m_program->click(view + QStringLiteral("/BtnFinalizar")), QStringLiteral("Finalizar"));
    Answer(QStringLiteral("Sim"), QStringLiteral("Confira os dados antes da finalização"));
    if (!m_program->waitUntil([&] { return !Shown(view) || !m_program->waitForMessageBox(0).isEmpty(); }, 300000))
        throw StepFailed("the box sale did not finish: " + m_program->snapshot().toStdString());
    // Lowered only after a box sale finished.
    --m_boxesLeft;
    m_stepDone = true;
    SettleOnMainWindow();
}

void Terminal::CloseCash()
{
    // Tries up to three times. The third failure is thrown and ends the shift.
    for (int attempt = 0;; ++attempt) {
        try {
            ChooseCashEvent();
            WaitFor(QStringLiteral("TPDVCaixaView/BtnAnteriorOpcao"));
            // On a retry, a disabled Fechamento with an enabled Reimpressão means the earlier try
            // closed the register but its printout failed. Only the printout is done again.
            if (attempt > 0 && !Shown(QStringLiteral("TPDVCaixaView/BtnFechamento"), true) &&
                Shown(QStringLiteral("TPDVCaixaView/BtnReimpressao"), true)) {
                // Closed, but its printout did not come out: printed again.
                Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnReimpressao")), QStringLiteral("Reimpressão"));
                Answer(QStringLiteral("Sim"), QStringLiteral("Você confirma a reimpressão do último fechamento?"));
                if (!m_program->waitForGone(QStringLiteral("TPDVCaixaView"), 300000))
                    throw StepFailed("the closing's reprint did not finish");
                SettleOnMainWindow();
                return;
            }
            WaitFor(QStringLiteral("TPDVCaixaView/BtnFechamento"));
            Do(m_program->click(QStringLiteral("TPDVCaixaView/BtnFechamento")), QStringLiteral("Fechamento"));
            // The event's password guards its closing.
            WaitFor(QStringLiteral("TPDVEventoSenhaView/EdtSenha"));
            Do(m_program->type(QStringLiteral("TPDVEventoSenhaView/EdtSenha"), m_setup.senha), QStringLiteral("senha"));
            Do(m_program->click(QStringLiteral("TPDVEventoSenhaView/BtnConfirmar")), QStringLiteral("Confirmar"));
            Answer(QStringLiteral("Sim"), QStringLiteral("Você confirma o fechamento de caixa?"));
            if (!m_program->waitForGone(QStringLiteral("TPDVCaixaView"), 300000))
                throw StepFailed("the closing did not finish");
            SettleOnMainWindow();
            return;
        } catch (const StepFailed& e) {
            // Earlier failures are recorded and settled. The 10 s pause gives a stopped printer
            // time to come back.
            if (attempt >= 2)
                throw;
            m_counters.incident(QStringLiteral("terminal %1, closing: %2").arg(m_setup.index).arg(QString::fromStdString(e.what())));
            SettleOnMainWindow();
            QThread::msleep(10000); // a stopped printer starts again
        }
    }
}

void Terminal::Quit()
{
    // A message the program shows on its own meanwhile (a question at its
    // first showing) holds the close until it is answered.
    bool ended = false;
    // Up to 12 closes, each given 10 s to end, so about two minutes in all. A pending message is
    // settled before the next close.
    for (int attempt = 0; attempt < 12 && !ended; ++attempt) {
        Do(m_program->close(QStringLiteral("TPDVPrincipalView")), QStringLiteral("close"));
        ended = m_program->waitForFinished(10000);
        if (!ended && !m_program->waitForMessageBox(0).isEmpty())
            SettleOnMainWindow();
    }
    if (!ended) {
        // Where it hangs, for whoever looks into it.
        const QString stacks = QDir(m_setup.folder).filePath(QStringLiteral("hang-stacks.txt"));
        // Attaches gdb to the hung process and writes every thread's last 25 frames to
        // hang-stacks.txt in the terminal's folder.
        QProcess gdb;
        gdb.setStandardOutputFile(stacks);
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(m_program->processId()), QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")});
        gdb.waitForFinished(120000);
        throw StepFailed("the program did not end (its threads: " + stacks.toStdString() + ")");
    }
    // Ending counts only with a normal exit and code 0. Otherwise the failure quotes the last 2000
    // characters of the program's output.
    if (m_program->exitStatus() != QProcess::NormalExit || m_program->exitCode() != 0)
        throw StepFailed(QStringLiteral("the program ended with %1: %2")
                             .arg(m_program->exitCode())
                             .arg(m_program->output().right(2000))
                             .toStdString());
}

} // namespace tavo::night
