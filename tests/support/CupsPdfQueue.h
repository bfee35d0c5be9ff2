#pragma once

// A CUPS print queue of the test's own that writes every job as a PDF file
// into its own folder: a unique name, so tests running in parallel never
// reject, disable or read each other's queue, and removed at the end. It is
// made by scripts/print-queue (which also starts the CUPS scheduler), as root
// or through password-less sudo.
//
// Where no queue can be made the test is skipped, except in CI (CI=true),
// where that is a failure: use TAVO_REQUIRE_PRINT_QUEUE at the start of a test.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>

namespace tavo::test {

class CupsPdfQueue {
public:
    // A plain PDF queue, or with `rollWidth` 68 or 80 the receipt roll's
    // queue (scripts/print-queue --roll) writing PDF files.
    explicit CupsPdfQueue(int rollWidth = 0);
    ~CupsPdfQueue();
    CupsPdfQueue(const CupsPdfQueue&) = delete;
    CupsPdfQueue& operator=(const CupsPdfQueue&) = delete;

    // Whether the queue exists; otherwise why not.
    bool ok() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    QString name() const { return m_name; }
    QString folder() const { return m_dir.path(); }

    // The queue refuses new jobs / takes them again (cupsreject, cupsaccept).
    void reject();
    void accept();
    // The queue stops printing, keeping jobs waiting / starts again
    // (cupsdisable, cupsenable).
    void disable();
    void enable();
    // The queue is deleted (lpadmin -x), jobs and all; setUpAgain() makes it
    // again with the same name and folder.
    void remove();
    // Cancels one job (cancel), as an operator at the printer would.
    void cancelJob(int jobId);
    // Jobs still waiting or printing on the queue.
    int unfinishedJobs() const;
    // Numbers of the queue's jobs that CUPS completed (its job history).
    QList<int> completedJobs() const;
    // The media a job of this queue was given ("Custom.68x80mm"), as the
    // scheduler keeps it; empty when it has none.
    QString jobMedia(int jobId) const;
    // The job number a PDF file of pdfs() was printed by.
    static int jobOf(const QString& pdf);
    // Runs scripts/print-queue on this queue again; returns the folder it names
    // (empty, with a test failure, when it fails).
    QString setUpAgain();

    // The PDF files printed so far, whole, in the order their jobs were created.
    QStringList pdfs() const;
    // Waits until `count` files are there; returns what there is at the end.
    QStringList waitForPdfs(int count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    static bool requiredByCi();

private:
    void admin(const QString& command, const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_name;
    QStringList m_arguments; // scripts/print-queue's, to set the queue up again
    QString m_problem;
};

} // namespace tavo::test

#define TAVO_REQUIRE_PRINT_QUEUE(queue)                                                       \
    do {                                                                                      \
        if (!(queue).ok()) {                                                                  \
            if (::tavo::test::CupsPdfQueue::requiredByCi())                                   \
                FAIL() << "no CUPS print queue: " << (queue).problem().toStdString();         \
            else                                                                              \
                GTEST_SKIP() << "no CUPS print queue: " << (queue).problem().toStdString();   \
        }                                                                                     \
    } while (false)
