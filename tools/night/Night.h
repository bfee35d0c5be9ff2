#pragma once

// A venue's night on this one machine: the central-service simulator with a
// point of sale per terminal, CUPS-PDF queues, and copies of the shipped
// program driven through whole shifts by their test driver while terminals
// are killed, the service's answers are dropped or delayed and printers stop.
// At the end everything is reconciled; any difference fails the night.

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

namespace tavo::night {

struct NightOptions {
    int webTerminals = 2;
    int boxOfficeTerminals = 0;
    int purchasesPerTerminal = 20;
    int kills = 3;               // kill -9 over the whole night
    int faultEverySeconds = 25;  // a service or printer fault starts about this often
    quint32 seed = 0;            // 0: chosen at random (printed in the report)
    QString folder;              // where the night's folders are kept
    QString program;             // the shipped program, built with its test driver
    // The night's own check: after the night, faults are planted (a box sold
    // behind a terminal's back, a box credited twice and held for another
    // buyer, a sale credited to an unknown promoter) and the night succeeds
    // only when the reconciliation reports each of them.
    bool injectDifferences = false;
};

// What happened, counted by every terminal's thread.
struct NightCounters {
    std::atomic<int> purchasesDone{0};
    std::atomic<int> purchasesInterrupted{0};
    std::atomic<int> movements{0};
    std::atomic<int> reprints{0};
    std::atomic<int> boxesAttempted{0};
    std::atomic<int> boxesRefused{0};    // shown sold elsewhere when chosen
    std::atomic<int> promoterPurchases{0};
    std::atomic<int> kills{0};
    std::atomic<int> restarts{0};
    std::atomic<int> faults{0};
    std::mutex mutex;
    QStringList incidents; // what a cashier saw that the night did not ask for

    void incident(const QString& text)
    {
        std::lock_guard lock(mutex);
        incidents << text;
    }
};

// Runs the night; answers the process's exit code (0: reconciled with no
// difference) after printing the report.
int RunNight(const NightOptions& options);

} // namespace tavo::night
