#include "ui/Tavo.Report.PrintService.h"

#include "ui/Tavo.Report.Preview.View.h"

#include "framework/Tavo.Logger.h"

#include <QLocale>

#include <cups/cups.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

namespace tavo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Questions about a job's state: every few milliseconds while a copy of a
// roll printer would normally come out, so that the cashier learns it is done
// as soon as CUPS does; then further apart, up to the longest pause, for a job
// that waits (a slow or busy printer) without loading the scheduler.
constexpr std::chrono::milliseconds SteadyPollInterval{4};
constexpr std::chrono::milliseconds SteadyPollPeriod{3000};
constexpr std::chrono::milliseconds MaxPollInterval{200};
// How long one request to the scheduler may wait for an answer.
constexpr double RequestTimeoutSeconds = 10.0;

QString lastCupsError() { return QString::fromUtf8(cupsLastErrorString()); }

// One connection to the CUPS scheduler, for one print or one listing. Every
// call opens its own, so printing from several threads needs no lock.
class SchedulerConnection {
public:
    SchedulerConnection()
        : m_http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr))
    {
        if (m_http)
            httpSetTimeout(m_http, RequestTimeoutSeconds, nullptr, nullptr);
    }
    ~SchedulerConnection()
    {
        if (m_http)
            httpClose(m_http);
    }
    SchedulerConnection(const SchedulerConnection&) = delete;
    SchedulerConnection& operator=(const SchedulerConnection&) = delete;

    http_t* get() const { return m_http; }
    explicit operator bool() const { return m_http != nullptr; }

private:
    http_t* m_http;
};

struct Destinations {
    QStringList names;
    QString defaultName;
};

// The scheduler's own queues (no instances of the user's options file).
Destinations destinations(const SchedulerConnection& cups)
{
    Destinations result;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(cups.get(), &dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        result.names << name;
        if (dests[i].is_default)
            result.defaultName = name;
    }
    cupsFreeDests(count, dests);
    return result;
}

ipp_t* newRequest(ipp_op_t operation, const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

QString textAttribute(ipp_t* response, const char* name)
{
    ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_TEXT);
    return attr ? QString::fromUtf8(ippGetString(attr, 0, nullptr)).trimmed() : QString();
}

struct StateAnswer {
    int state = 0;      // ipp_jstate_t or ipp_pstate_t
    QString message;    // the scheduler's explanation, may be empty
    bool found = true;  // false: the scheduler no longer knows the job
};

// The state of one job; nothing when the scheduler could not be asked.
std::optional<StateAnswer> jobState(const SchedulerConnection& cups, const QString& queue, int jobId)
{
    ipp_t* request = newRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    static const char* const wanted[] = {"job-state", "job-state-message", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(cups.get(), request, "/");
    const ipp_status_t status = cupsLastError();
    std::optional<StateAnswer> answer;
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        answer = StateAnswer{0, QString(), false};
    } else if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
            answer = StateAnswer{ippGetInteger(state, 0), textAttribute(response, "job-state-message")};
            if (answer->message.isEmpty())
                answer->message = textAttribute(response, "job-printer-state-message");
        }
    }
    ippDelete(response);
    return answer;
}

struct HistoryAnswer {
    bool found = true;
    int state = 0;      // ipp_jstate_t
    QString printer;    // the queue the job belongs to
    bool startedPrinting = false; // it has a processing moment
};

// A job of CUPS's history, by its own address (so also a job of a printer
// deleted since); nothing when the scheduler could not be asked.
std::optional<HistoryAnswer> jobHistory(const SchedulerConnection& cups, const ReportPrintJob& job)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", job.id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-printer-uri", "time-at-processing"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(cups.get(), request, "/");
    const ipp_status_t status = cupsLastError();
    std::optional<HistoryAnswer> answer;
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        answer = HistoryAnswer{false, 0, QString(), false};
    } else if (response && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        ipp_attribute_t* printer = ippFindAttribute(response, "job-printer-uri", IPP_TAG_URI);
        // A job that never began printing has no processing moment (no-value).
        ipp_attribute_t* processing = ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER);
        if (state)
            answer = HistoryAnswer{true, ippGetInteger(state, 0),
                                   printer ? QString::fromUtf8(ippGetString(printer, 0, nullptr)).section(u'/', -1)
                                           : QString(),
                                   processing && ippGetInteger(processing, 0) > 0};
    }
    ippDelete(response);
    return answer;
}

// The lowest job number the scheduler's history still holds, of any printer;
// nothing when it holds none or could not be asked.
std::optional<int> oldestJobHeld(const SchedulerConnection& cups)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(cups.get(), &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::optional<int> oldest;
    for (int i = 0; i < count; ++i)
        if (!oldest || jobs[i].id < *oldest)
            oldest = jobs[i].id;
    cupsFreeJobs(count, jobs);
    return oldest;
}

std::optional<StateAnswer> printerState(const SchedulerConnection& cups, const QString& queue)
{
    ipp_t* request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    static const char* const wanted[] = {"printer-state", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(cups.get(), request, "/");
    std::optional<StateAnswer> answer;
    if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            answer = StateAnswer{ippGetInteger(state, 0), textAttribute(response, "printer-state-message")};
    ippDelete(response);
    return answer;
}

QString because(const QString& reason) { return reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason); }

QString seconds(std::chrono::milliseconds timeout)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(static_cast<double>(timeout.count()) / 1000.0, 'g', 6);
}

// The paper the layout was made for: a roll printer cuts the ticket at its
// length, and nothing is scaled onto a sheet of another size.
QByteArray media(const ReportPageSetup& page)
{
    if (page.paper == ReportPaper::A4)
        return QByteArrayLiteral("A4");
    return QStringLiteral("Custom.%1x%2mm").arg(page.paperWidth(), 0, 'g', 6).arg(page.paperHeight(), 0, 'g', 6).toLatin1();
}

// One job on one queue, from its creation until CUPS reports it completed.
class PrintJob {
public:
    PrintJob(const SchedulerConnection& cups, QString printer, QString queue, QString document)
        : m_cups(cups), m_printer(std::move(printer)), m_queue(std::move(queue)), m_document(std::move(document))
    {
    }

    void submit(const QByteArray& pdf, const QByteArray& paper, const ReportOutput::JobCreated& created)
    {
        const QByteArray queue = m_queue.toUtf8();
        const QByteArray title = m_document.isEmpty() ? QByteArrayLiteral("Tavo PDV") : m_document.toUtf8();
        m_jobId = createJob(queue, title, paper);
        if (m_jobId == 0)
            throw ETavoPrintException(QStringLiteral("ATENÇÃO! A impressora \"%1\" recusou a impressão de \"%2\": %3")
                                          .arg(m_printer, m_document, lastCupsError()));
        if (created) {
            // Written down before anything can print, so that a crash from
            // here on leaves a job that the next start can ask CUPS about.
            try {
                created(ReportPrintJob{m_queue, m_jobId});
            } catch (...) {
                cupsCancelJob2(m_cups.get(), queue.constData(), m_jobId, 0);
                throw;
            }
        }
        bool sent = cupsStartDocument(m_cups.get(), queue.constData(), m_jobId, title.constData(), CUPS_FORMAT_PDF, 1)
                    == HTTP_STATUS_CONTINUE;
        sent = sent && cupsWriteRequestData(m_cups.get(), pdf.constData(), static_cast<size_t>(pdf.size()))
                           == HTTP_STATUS_CONTINUE;
        // Always finish the request, so the connection stays usable for the cancel below.
        sent = cupsFinishDocument(m_cups.get(), queue.constData()) == IPP_STATUS_OK && sent;
        if (!sent) {
            const QString reason = lastCupsError();
            giveUp(QStringLiteral("ATENÇÃO! Não foi possível enviar \"%1\" à impressora \"%2\": %3")
                       .arg(m_document, m_printer, reason));
        }
    }

    void waitUntilCompleted(SteadyClock::time_point deadline, std::chrono::milliseconds timeout)
    {
        const auto steadyUntil = SteadyClock::now() + SteadyPollPeriod;
        std::chrono::milliseconds pause = SteadyPollInterval;
        QString lastProblem;
        for (;;) {
            const std::optional<StateAnswer> job = jobState(m_cups, m_queue, m_jobId);
            if (!job) {
                lastProblem = lastCupsError();
            } else if (!job->found) {
                throw ETavoPrintException(
                    QStringLiteral("ATENÇÃO! A impressora \"%1\" não informou se imprimiu \"%2\": o trabalho %3 "
                                   "não está mais na fila.")
                        .arg(m_printer, m_document).arg(m_jobId));
            } else {
                switch (job->state) {
                case IPP_JSTATE_COMPLETED:
                    return;
                case IPP_JSTATE_CANCELED:
                    throw ETavoPrintException(QStringLiteral("ATENÇÃO! A impressão de \"%1\" foi cancelada na impressora \"%2\"%3.")
                                                  .arg(m_document, m_printer, because(job->message)));
                case IPP_JSTATE_ABORTED:
                    throw ETavoPrintException(QStringLiteral("ATENÇÃO! A impressora \"%1\" não conseguiu imprimir \"%2\"%3.")
                                                  .arg(m_printer, m_document, because(job->message)));
                case IPP_JSTATE_STOPPED:
                    giveUp(QStringLiteral("ATENÇÃO! A impressora \"%1\" interrompeu a impressão de \"%2\"%3.")
                               .arg(m_printer, m_document, because(job->message)));
                case IPP_JSTATE_PENDING:
                case IPP_JSTATE_HELD:
                    // A stopped (disabled) printer prints nothing until someone starts
                    // it again: no use keeping the cashier waiting.
                    if (const auto printer = printerState(m_cups, m_queue); printer && printer->state == IPP_PSTATE_STOPPED)
                        giveUp(QStringLiteral("ATENÇÃO! A impressora \"%1\" está parada e não imprimiu \"%2\"%3.")
                                   .arg(m_printer, m_document, because(printer->message)));
                    break;
                default:
                    break;
                }
            }
            const auto now = SteadyClock::now();
            if (now >= deadline)
                giveUp(QStringLiteral("ATENÇÃO! A impressora \"%1\" não concluiu a impressão de \"%2\" em %3 segundos%4.")
                           .arg(m_printer, m_document, seconds(timeout), because(lastProblem)));
            std::this_thread::sleep_for(
                std::min<SteadyClock::duration>(pause, deadline - now));
            if (now >= steadyUntil)
                pause = std::min(pause * 2, MaxPollInterval);
        }
    }

private:
    // Create-Job straight to the queue. cupsCreateJob would first ask for the
    // queue and every one of its attributes, about 20 ms a copy. Returns
    // the job's number, or 0 with the scheduler's error in cupsLastError().
    int createJob(const QByteArray& queue, const QByteArray& title, const QByteArray& paper)
    {
        ipp_t* request = newRequest(IPP_OP_CREATE_JOB, m_queue);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
        cups_option_t* options = nullptr;
        const int optionCount = cupsAddOption("media", paper.constData(), 0, &options);
        cupsEncodeOptions2(request, optionCount, options, IPP_TAG_JOB);
        cupsFreeOptions(optionCount, options);
        ipp_t* response = cupsDoRequest(m_cups.get(), request, ("/printers/" + queue).constData());
        int id = 0;
        if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
            if (ipp_attribute_t* job = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
                id = ippGetInteger(job, 0);
        ippDelete(response);
        return id;
    }

    // Cancels the job, so that a copy counted as not printed cannot come out
    // later and be printed twice, and raises `message`.
    [[noreturn]] void giveUp(QString message)
    {
        if (cupsCancelJob2(m_cups.get(), m_queue.toUtf8().constData(), m_jobId, 0) > IPP_STATUS_OK_EVENTS_COMPLETE)
            message += QStringLiteral(" O trabalho %1 não pôde ser cancelado e ainda pode ser impresso: %2")
                           .arg(m_jobId)
                           .arg(lastCupsError());
        throw ETavoPrintException(message);
    }

    const SchedulerConnection& m_cups;
    QString m_printer;
    QString m_queue;
    QString m_document;
    int m_jobId = 0;
};

} // namespace

QStringList ReportPrintService::printers()
{
    SchedulerConnection cups;
    return cups ? destinations(cups).names : QStringList();
}

QString ReportPrintService::defaultPrinter()
{
    SchedulerConnection cups;
    return cups ? destinations(cups).defaultName : QString();
}

QString ReportPrintService::requireDefaultPrinter(const QString& document)
{
    SchedulerConnection cups;
    if (!cups)
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! Não foi possível imprimir \"%1\" na impressora padrão do sistema: o serviço de "
                           "impressão (CUPS) não respondeu.")
                .arg(document));
    const QString name = destinations(cups).defaultName;
    if (name.isEmpty())
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! Nenhuma impressora padrão do sistema foi definida, e \"%1\" é impresso na "
                           "impressora padrão do sistema. Defina a impressora padrão nas configurações de impressão "
                           "do sistema (no CUPS: lpadmin -d NOME_DA_IMPRESSORA) e imprima de novo, ou use \"Salvar "
                           "PDF\".")
                .arg(document));
    return name;
}

void ReportPrintService::print(const RenderedReport& report, const QString& printerName)
{
    printWithJob(report, printerName, {});
}

void ReportPrintService::printWithJob(const RenderedReport& report, const QString& printerName,
                                      const JobCreated& created, const WhilePrinting& whilePrinting)
{
    const auto deadline = SteadyClock::now() + m_jobTimeout;
    const QString name = printerName.trimmed();
    const QString document = report.documentName();
    if (name.isEmpty())
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! Nenhuma impressora foi configurada para imprimir \"%1\".").arg(document));
    if (report.pageCount() == 0)
        throw ETavoPrintException(QStringLiteral("\"%1\" não tem páginas para imprimir.").arg(document));

    SchedulerConnection cups;
    if (!cups)
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! Não foi possível imprimir \"%1\" na impressora \"%2\": o serviço de impressão "
                           "(CUPS) não respondeu.")
                .arg(document, name));
    const QStringList installed = destinations(cups).names;
    const auto queue = std::find_if(installed.begin(), installed.end(), [&](const QString& installedName) {
        return installedName.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (queue == installed.end())
        throw ETavoPrintException(
            QStringLiteral("ATENÇÃO! A impressora \"%1\" não foi encontrada. Impressoras instaladas: %2.")
                .arg(name, installed.isEmpty() ? QStringLiteral("nenhuma") : installed.join(QStringLiteral(", "))));

    PrintJob job(cups, name, *queue, document);
    job.submit(report.toPdf(), media(report.page), created);
    // The job's own outcome comes first: a copy sent is awaited and settled
    // whatever the work beside it did.
    std::exception_ptr meanwhileFailure;
    if (whilePrinting) {
        try {
            whilePrinting();
        } catch (...) {
            meanwhileFailure = std::current_exception();
        }
    }
    job.waitUntilCompleted(deadline, m_jobTimeout);
    if (meanwhileFailure)
        std::rethrow_exception(meanwhileFailure);
}

ReportJobOutcome ForgottenJobOutcome(int jobId, std::optional<int> oldestHeld)
{
    if (oldestHeld && jobId < *oldestHeld) {
        Logger().Info(QStringLiteral("Impressão: o trabalho %1 já saiu do histórico do CUPS, que guarda os trabalhos a "
                                     "partir do %2; conta como impresso (se o ingresso não saiu, use a Reimpressão)")
                          .arg(jobId)
                          .arg(*oldestHeld));
        return ReportJobOutcome::Printed;
    }
    return ReportJobOutcome::NotPrinted;
}

ReportJobOutcome EndedJobOutcome(int jobId, bool startedPrinting)
{
    if (!startedPrinting)
        return ReportJobOutcome::NotPrinted;
    Logger().Info(QStringLiteral("Impressão: o trabalho %1 foi interrompido depois de começar a imprimir; conta como "
                                 "impresso (se o ingresso não saiu, use a Reimpressão)")
                      .arg(jobId));
    return ReportJobOutcome::Printed;
}

ReportJobOutcome ReportPrintService::settleJob(const ReportPrintJob& job)
{
    SchedulerConnection cups;
    if (!cups || job.id <= 0)
        return cups ? ReportJobOutcome::NotPrinted : ReportJobOutcome::Unknown;
    const auto deadline = SteadyClock::now() + m_jobTimeout;
    bool cancelled = false;
    for (;;) {
        const std::optional<HistoryAnswer> answer = jobHistory(cups, job);
        if (!answer)
            return ReportJobOutcome::Unknown;
        if (!answer->found)
            return ForgottenJobOutcome(job.id, oldestJobHeld(cups));
        // The number now belongs to another printer's job: the scheduler
        // started its numbering again, its history is gone and ours cannot print.
        if (answer->printer.compare(job.printer, Qt::CaseInsensitive) != 0)
            return ReportJobOutcome::NotPrinted;
        switch (answer->state) {
        case IPP_JSTATE_COMPLETED:
            return ReportJobOutcome::Printed;
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED:
            return EndedJobOutcome(job.id, answer->startedPrinting);
        case IPP_JSTATE_PROCESSING:
            // Coming out right now: cut it only when it does not finish.
            if (SteadyClock::now() < deadline) {
                std::this_thread::sleep_for(MaxPollInterval);
                continue;
            }
            [[fallthrough]];
        default:
            // Waiting, held or stopped: it must not come out after the copy
            // was offered again.
            if (cancelled)
                return ReportJobOutcome::Unknown;
            if (cupsCancelJob2(cups.get(), job.printer.toUtf8().constData(), job.id, 0) > IPP_STATUS_OK_EVENTS_COMPLETE)
                return ReportJobOutcome::Unknown;
            cancelled = true;  // asked once more, since it may have finished meanwhile
        }
    }
}

void ReportPrintService::preview(const RenderedReport& report, const QString& printerName)
{
    ReportPreviewView view(&report, printerName, m_previewParent);
    view.exec();
}

} // namespace tavo
