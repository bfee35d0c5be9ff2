/*
 * Creates a throwaway CUPS print queue that writes each job as a PDF into a temporary folder, for
 * tests that print for real. The constructor names the queue from the process id, a counter and
 * the time, removes queues left by processes that no longer exist, and runs scripts/print-queue as
 * root; any failure is recorded in m_problem instead of thrown. The admin helpers run CUPS
 * commands on the queue and add a test failure when one fails. Job state comes from lpstat and an
 * IPP request, and the output from the folder, taking only PDFs that look complete, in job order.
 * The destructor removes the queue when ok() reports true.
 */
#include "support/CupsPdfQueue.h"

#include "support/WaitUntil.h"
#include "ui/Tavo.Report.PrintService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <cups/cups.h>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tavo::test {

namespace {

const QString QueueScript = QStringLiteral(TAVO_SOURCE_DIR "/scripts/print-queue");
const QString Prefix = QStringLiteral("TavoTest_");

struct Outcome {
    bool ok = false;
    QString output;
};

// Output and errors are merged; the result counts as ok only on a normal exit with code 0. The
// wait is up to 10 s to start and 60 s to finish, and a process that overruns is killed.
Outcome run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {false, QStringLiteral("%1 could not be started: %2").arg(program, process.errorString())};
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {false, QStringLiteral("%1 did not finish").arg(program)};
    }
    const QString output = QString::fromUtf8(process.readAll()).trimmed();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

// Queue administration needs root; a developer's account may have it through
// sudo without a password, and is never asked for one.
Outcome runAsAdmin(const QString& program, const QStringList& arguments)
{
    // Already root: no sudo. Otherwise sudo -n fails at once rather than asking for a password.
    if (geteuid() == 0)
        return run(program, arguments);
    return run(QStringLiteral("sudo"), QStringList{QStringLiteral("-n"), QStringLiteral("--"), program} + arguments);
}

// Queues left behind by test programs that died before removing theirs.
void removeAbandonedQueues()
{
    // The first number after the prefix is the creating process id; for example TavoTest_4321_2_…
    // belongs to process 4321.
    static const QRegularExpression pattern(QStringLiteral("^%1(\\d+)_").arg(Prefix));
    for (const QString& printer : ReportPrintService::printers()) {
        const auto match = pattern.match(printer);
        if (!match.hasMatch())
            continue;
        const pid_t pid = static_cast<pid_t>(match.captured(1).toLongLong());
        // kill with signal 0 only probes: ESRCH means no such process, so the queue is orphaned;
        // this process's own queues are skipped.
        if (pid != getpid() && kill(pid, 0) == -1 && errno == ESRCH)
            runAsAdmin(QueueScript, {QStringLiteral("--remove"), printer});
    }
}

int jobNumber(const QString& file)
{
    // "job_17-…" gives 17; a name without that form gives 0.
    static const QRegularExpression number(QStringLiteral("^job_(\\d+)-"));
    return number.match(file).captured(1).toInt();
}

bool whole(const QString& path)
{
    QFile file(path);
    // Files under 8 bytes, or that cannot be opened, are taken as still being written.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8)
        return false;
    // Only the last 64 bytes are searched for the %%EOF marker, so a PDF still being written is
    // left out.
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

} // namespace

CupsPdfQueue::CupsPdfQueue(int rollWidth)
{
    static std::atomic<int> counter{0};
    // The pid lets a later run spot orphans, and the counter keeps queues of one process apart.
    m_name = QStringLiteral("%1%2_%3_%4")
                 .arg(Prefix)
                 .arg(getpid())
                 .arg(++counter)
                 .arg(QString::number(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000));
    if (!m_dir.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd"))) {
        m_problem = QStringLiteral("CUPS is not installed (scripts/setup installs it)");
        return;
    }
    removeAbandonedQueues();
    // With no roll width the script gets only the name and the folder; 80 adds --roll --80 and a
    // cups-pdf URI, and any other nonzero width adds --roll and the URI. They are kept so
    // setUpAgain can repeat the exact call.
    m_arguments = QStringList{m_name, m_dir.path()};
    if (rollWidth == 80)
        m_arguments = QStringList{QStringLiteral("--roll"), QStringLiteral("--80"), m_name,
                                  QStringLiteral("cups-pdf:/") + m_name, m_dir.path()};
    else if (rollWidth != 0)
        m_arguments = QStringList{QStringLiteral("--roll"), m_name, QStringLiteral("cups-pdf:/") + m_name, m_dir.path()};
    const Outcome made = runAsAdmin(QueueScript, m_arguments);
    if (!made.ok)
        m_problem = QStringLiteral("scripts/print-queue failed: %1").arg(made.output);
    else if (!ReportPrintService::printers().contains(m_name))
        m_problem = QStringLiteral("the queue %1 is not listed by CUPS").arg(m_name);
}

CupsPdfQueue::~CupsPdfQueue()
{
    if (ok())
        runAsAdmin(QueueScript, {QStringLiteral("--remove"), m_name});
}

void CupsPdfQueue::admin(const QString& command, const QStringList& arguments)
{
    const Outcome outcome = runAsAdmin(command, arguments);
    if (!outcome.ok)
        ADD_FAILURE() << command.toStdString() << " failed: " << outcome.output.toStdString();
}

void CupsPdfQueue::reject() { admin(QStringLiteral("cupsreject"), {m_name}); }
void CupsPdfQueue::accept() { admin(QStringLiteral("cupsaccept"), {m_name}); }
void CupsPdfQueue::disable() { admin(QStringLiteral("cupsdisable"), {m_name}); }
void CupsPdfQueue::enable() { admin(QStringLiteral("cupsenable"), {m_name}); }
void CupsPdfQueue::remove() { admin(QueueScript, {QStringLiteral("--remove"), m_name}); }
void CupsPdfQueue::cancelJob(int jobId)
{
    // CUPS names a job as queue-number, for example TavoTest_…-5.
    admin(QStringLiteral("cancel"), {QStringLiteral("%1-%2").arg(m_name).arg(jobId)});
}

QString CupsPdfQueue::setUpAgain()
{
    const Outcome outcome = runAsAdmin(QueueScript, m_arguments);
    if (!outcome.ok) {
        ADD_FAILURE() << "scripts/print-queue failed: " << outcome.output.toStdString();
        return {};
    }
    // The last line of the script's output is returned.
    return outcome.output.split(u'\n').last();
}

int CupsPdfQueue::unfinishedJobs() const
{
    const Outcome listed = run(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_name});
    // lpstat -o prints one line per job not yet finished.
    return static_cast<int>(listed.output.split(u'\n', Qt::SkipEmptyParts).size());
}

QList<int> CupsPdfQueue::completedJobs() const
{
    const Outcome listed = run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                          QStringLiteral("-o"), m_name});
    QList<int> jobs;
    for (const QString& line : listed.output.split(u'\n', Qt::SkipEmptyParts))
        jobs << line.section(u' ', 0, 0).section(u'-', -1).toInt();
    return jobs;
}

QString CupsPdfQueue::jobMedia(int jobId) const
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "media");
    // A Get-Job-Attributes request asking only for media; the result is empty when there is no
    // response or no media attribute.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString media;
    if (ipp_attribute_t* found = response ? ippFindAttribute(response, "media", IPP_TAG_ZERO) : nullptr)
        media = QString::fromUtf8(ippGetString(found, 0, nullptr));
    ippDelete(response);
    return media;
}

int CupsPdfQueue::jobOf(const QString& pdf) { return jobNumber(QFileInfo(pdf).fileName()); }

QStringList CupsPdfQueue::pdfs() const
{
    QStringList names = QDir(folder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // Sorted by job number, since a plain name sort would put job_10 before job_9.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return jobNumber(a) < jobNumber(b); });
    QStringList paths;
    for (const QString& name : names) {
        const QString path = QDir(folder()).filePath(name);
        if (whole(path))
            paths << path;
    }
    return paths;
}

QStringList CupsPdfQueue::waitForPdfs(int count, std::chrono::milliseconds timeout) const
{
    waitUntil([&] { return pdfs().size() >= count; }, static_cast<int>(timeout.count()));
    // After a timeout the list is returned as it stands, possibly shorter than count.
    return pdfs();
}

bool CupsPdfQueue::requiredByCi()
{
    // Only a CI variable equal to "true", in any letter case, counts.
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace tavo::test
