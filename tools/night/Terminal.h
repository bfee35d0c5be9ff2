#pragma once

// One terminal of the night: its own folder with a copy of the program, its
// own print queue, driven through a whole shift by its test driver.

#include "Night.h"
#include "support/CupsPdfQueue.h"
#include "support/DrivenProgram.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavo::night {

// A step the cashier could not finish: what was asked and what was shown.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A valid CPF (check digits right), formatted, made from `number`.
QString ValidCpf(int number);
// The promoters a web terminal registers (which: 0 or 1) and the buyer of
// its n-th box sale attempt, each with a valid CPF.
QString PromoterName(int terminal, int which);
QString PromoterCpf(int terminal, int which);
QString BoxBuyer(int terminal, int attempt);
QString BoxBuyerCpf(int terminal, int attempt);

struct TerminalSetup {
    int index = 0;
    bool boxOffice = false;
    qint64 povId = 0;
    QString key;
    QString title;        // the point of sale's name in the main window's title
    qint64 eventoId = 0;
    QString evento;       // the event sold, as listed
    QString senha;        // its password, asked at the closing
    QStringList tipos;    // ticket types sold, as listed
    int boxSales = 0;     // boxes this terminal tries to sell (web only, not with a turnstile)
    bool promoters = false; // the point of sale credits purchases to promoters
    int turnstilePort = 0;  // a turnstile controller instead of a ticket printer
    int purchases = 0;
    std::vector<int> killBefore; // purchases during which a kill lands
    QString folder;
    QString program;
    int servicePort = 0;
    // A box office's venue database on the Firebird server.
    QString serverDatabase;
    QString serverUser;
    QString serverPassword;
    quint32 seed = 0;
};

class Terminal {
public:
    Terminal(TerminalSetup setup, NightCounters& counters);
    ~Terminal();

    // The terminal's folder: the program's copy and its settings. Done for
    // every terminal before any is started (a copy still open for writing
    // while another thread starts a program cannot be run: "Text file busy").
    void Prepare();
    // The whole shift; never throws: what went wrong is an incident.
    void RunShift();
    // After the night's faults: the program started once more sends what it
    // still holds ("Sincronizar"), and ends.
    void SendWhatIsLeft();

    const TerminalSetup& setup() const { return m_setup; }
    test::CupsPdfQueue& queue() { return *m_queue; }
    bool finished() const { return m_finished; }
    QString problem() const { return m_problem; }
    // Reprints confirmed at a turnstile: each a turn, none logged.
    int turnstileReprints() const { return m_turnstileReprints; }

private:
    void Start();
    void Restart();
    void Bind();
    // "Caixa", the event, "Próximo": the cash register's options.
    void ChooseCashEvent();
    void OpenCash();
    void SellTickets();
    void CashMovement();
    void Reprint();
    void SellBox();
    // The promoter credited with the purchase on the sale screen's payment
    // page: chosen from the list, or registered through "Novo" the first time.
    void ChoosePromoter();
    void CloseCash();
    void Quit();

    // Waits until only the main window is shown, answering the messages the
    // program shows on its own (a restart's questions, a fault's warning).
    void SettleOnMainWindow(int timeoutMs = 120000);
    void Do(const QString& error, const QString& what);
    void WaitFor(const QString& name, int timeoutMs = 60000);
    void Answer(const QString& button, const QString& contains, int timeoutMs = 120000);
    void TapCellWith(const QString& view, const QString& text);
    void TapButtonOfRow(const QString& view, const QString& rowText, const QString& buttonText);
    void Keys(const QString& keypad, const QString& keys);
    // Until `name` is shown or a message comes up; the message's text (empty
    // when `name` came).
    QString WaitForOrMessage(const QString& name, int timeoutMs = 120000);
    QString Text(const QString& name);
    bool Shown(const QString& name, bool enabled = false);
    // Kills the program at a random moment within `withinMs`, from a thread
    // of its own, while this one drives it.
    void ScheduleKill(int withinMs);
    bool Killed();
    void Recover(const QString& during);

    TerminalSetup m_setup;
    NightCounters& m_counters;
    QRandomGenerator m_random;
    std::unique_ptr<test::CupsPdfQueue> m_queue;
    std::unique_ptr<test::DrivenProgram> m_program;
    std::atomic<bool> m_killPending{false}; // scheduled, not yet tried
    std::atomic<bool> m_killLanded{false};  // landed, not yet recovered from
    std::vector<std::thread> m_killers;
    bool m_finished = false;
    QString m_problem;
    int m_boxesLeft = 0;
    std::atomic<int> m_turnstileReprints{0};
    int m_boxBuyers = 0; // buyers named so far (each box sale attempt has its own)
    bool m_stepDone = false; // the current purchase or movement was recorded
};

} // namespace tavo::night
