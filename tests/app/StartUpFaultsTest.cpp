// Faults met at start and at the end of the program: a local database that
// cannot be opened, settings that cannot be used, a service that connects but
// never answers.
#include "app/Tavo.PDV.Principal.View.h"
#include "config/Tavo.Web.Config.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.MessageContext.h"
#include "framework/Tavo.Sql.h"
#include "framework/Tavo.Termination.h"
#include "reportengine/Tavo.Report.Output.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "support/LocalSeed.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "sync/Tavo.PDV.Synchronize.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <unistd.h>
#include <chrono>
#include <functional>

using namespace tavo;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Adds resets of the shared background synchronizer to the terminal fixture: TearDown stops it and
// restores DefaultPeriod, so a test that shortened the period leaves nothing behind for the next
// one.
class StartUpFaults : public test::TerminalFixture {
protected:
    void TearDown() override
    {
        TPDVAutoSynchronize::GetInstance().Stop();
        TPDVAutoSynchronize::GetInstance().SetPeriod(TPDVAutoSynchronize::DefaultPeriod);
        TerminalFixture::TearDown();
    }

    // Shows the main window and waits until its first show has ended (the
    // caption is set) or the program was asked to end.
    static bool firstShowEnded(TPDVPrincipalView& window)
    {
        window.show();
        // Gives up after 30 s and returns false; callers assert on the result, so a start that
        // neither sets the caption nor asks to end fails the test instead of hanging.
        return test::waitUntil(
            [&] {
                // The fault paths ask the program to end before the caption is set, so a
                // termination request also counts as the end of the first show.
                return window.windowTitle().contains(QStringLiteral("| Tavo | Ponto de Venda ")) ||
                       TerminationRequested();
            },
            30000);
    }

    // The program folder as before a new start: no database file, an empty
    // log, no request to end.
    void freshStart()
    {
        // The synchronizer is stopped before the cached terminal, database, web settings,
        // termination flag and logger are dropped, so the next window rebuilds everything from the
        // files alone.
        TPDVAutoSynchronize::GetInstance().Stop();
        TPDVPontoVendaBC::ResetInstance();
        TPDVDatabase::Reset();
        TWebConfig::Reset();
        ResetTermination();
        ResetLogger();
        // The -wal and -shm files go with the database, so nothing left from an earlier case can
        // be applied to the next case's file.
        for (const char* name : {"TavoPDV.db", "TavoPDV.db-wal", "TavoPDV.db-shm", "Logs/Logs.txt"})
            QFile::remove(programFolder().file(QString::fromLatin1(name)));
    }

    // Reads the whole log as UTF-8 each time it is called, so a check sees everything written up
    // to that moment.
    QString log() { return QString::fromUtf8(programFolder().read(QStringLiteral("Logs/Logs.txt"))); }
    QByteArray databaseBytes() { return programFolder().read(QStringLiteral("TavoPDV.db")); }
};

// A database file made by the program, closed, then spoilt by `spoil`.
void SpoilDatabase(const std::function<void(const QString& path)>& spoil)
{
    // Asking for the terminal makes the program create its database file, with the program's own
    // key and schema.
    PontoVendaBC();
    TPDVPontoVendaBC::ResetInstance();
    TPDVDatabase::Reset(); // the last connection closes: the log is written back into the file
    spoil(TPDVDatabase::DatabasePath());
}

void CutFile(const QString& path, qint64 size)
{
    QFile file(path);
    // resize cuts the file to the given size; the callers always pass a size smaller than the
    // file.
    ASSERT_TRUE(file.resize(size));
}

void OverwriteBytes(const QString& path, qint64 at, int count)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    // Writes count bytes of 0x5A starting at offset at; in the damaged case that is 3000 bytes
    // from offset 5000, inside the file, so its size does not change.
    file.write(QByteArray(count, '\x5A'));
}

// A database file made with other keys (or none) than the program's.
void OtherDatabase(const QString& path, const QByteArray& key)
{
    // The file is made through the program's own SQL layer but with the given key; the table and
    // row make it a complete database that the program still cannot read.
    sql::Connection::Options options;
    options.key = key;
    sql::Connection other(path, options);
    other.exec(QStringLiteral("CREATE TABLE NOTAS (N INTEGER)"));
    other.exec(QStringLiteral("INSERT INTO NOTAS VALUES (1)"));
}

TEST_F(StartUpFaults, DatabaseThatCannotBeOpenedIsLeftUntouchedAndEndsTheProgram)
{
    // Each case builds a file the program cannot open. detail is the part of the engine's error
    // expected in the log: the file name for a spoilt file, "is not a database" for a file with a
    // foreign key.
    const struct {
        const char* kind;
        std::function<void()> make;
        const char* detail; // what the engine said, in the log
    } cases[] = {
        {"damaged", [] { SpoilDatabase([](const QString& p) { OverwriteBytes(p, 5000, 3000); }); }, "TavoPDV.db"},
        {"truncated",
         [] { SpoilDatabase([](const QString& p) { CutFile(p, QFile(p).size() / 2 + 100); }); }, "TavoPDV.db"},
        {"wrong key", [] { OtherDatabase(TPDVDatabase::DatabasePath(), "outra-chave"); }, "is not a database"},
        {"plaintext", [] { OtherDatabase(TPDVDatabase::DatabasePath(), QByteArray()); }, "is not a database"},
    };
    // Every case is run on the same fixture, so each one starts with freshStart to undo the
    // previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        freshStart();
        c.make();
        // Closes any connection that c.make left open, so the bytes read next are the file exactly
        // as the window will find it.
        TPDVDatabase::Reset();
        const QByteArray before = databaseBytes();
        // Makes sure there is real content, so the byte comparison after the start means
        // something.
        ASSERT_FALSE(before.isEmpty());

        test::ScopedScriptedMessages messages;
        {
            // The window lives only inside this block, so it is destroyed before the messages and
            // the file are checked.
            TPDVPrincipalView window;
            ASSERT_TRUE(firstShowEnded(window));
            EXPECT_TRUE(TerminationRequested());
            EXPECT_FALSE(TPDVAutoSynchronize::GetInstance().IsRunning());
        }
        // Exactly one message reaches the operator: the database failure text built for this path.
        EXPECT_EQ(messages->texts(), QStringList{TPDVPrincipalView::DatabaseFailureText(TPDVDatabase::DatabasePath())});
        EXPECT_TRUE(messages->lastText().contains(TPDVDatabase::DatabasePath()));
        EXPECT_TRUE(messages->lastText().contains(QStringLiteral("mantido intacto")));
        // The operator's text must carry no SQL from the engine; the engine's own words go only to
        // the log.
        EXPECT_FALSE(messages->lastText().contains(QStringLiteral("SELECT"))) << "no engine text for the operator";
        // The whole file is compared byte for byte, so any repair, rewrite or truncation attempt
        // would show here.
        EXPECT_EQ(databaseBytes(), before) << "the file is left as it was";
        EXPECT_TRUE(log().contains(QStringLiteral("TPDVPrincipalView.FirstShow: o banco de dados local não pôde ser "
                                                  "aberto: ")));
        EXPECT_TRUE(log().contains(QLatin1String(c.detail))) << log().toStdString();
    }
}

// Makes a folder read-only for this process for its lifetime: a read-only
// bind mount of the folder on itself where the process may mount (root
// bypasses permission bits), else its permission bits.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path)
    {
        // Success means the mount program exited with 0; a program that cannot be started or a
        // refused mount both read as failure.
        const auto run = [](const QStringList& args) {
            return QProcess::execute(QStringLiteral("mount"), args) == 0;
        };
        // The folder is first bound onto itself, then remounted read-only in a second step.
        m_mounted = run({QStringLiteral("--bind"), path, path});
        // If the read-only remount fails, the plain bind is removed at once, so the destructor
        // never unmounts something that was not made read-only.
        if (m_mounted && !run({QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), path, path})) {
            QProcess::execute(QStringLiteral("umount"), {path});
            m_mounted = false;
        }
        // Fallback: the owner may list and read the folder but not write into it; a process that
        // ignores permission bits still writes, which Effective reveals.
        if (!m_mounted)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
        // Write permission is restored whichever way was used, so the folder can be written and
        // cleaned up afterwards.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Whether writing is really refused to this process.
    bool Effective() const { return ::access(QFile::encodeName(m_path).constData(), W_OK) != 0; }

private:
    QString m_path;
    // Becomes true only when both mount steps succeeded; it tells the destructor to unmount.
    bool m_mounted = false;
};

TEST_F(StartUpFaults, AFolderThatCannotBeWrittenIsSaidSoAndEndsTheProgram)
{
    // Runs once with an existing database file and once with none, so the unwritable folder is
    // reported the same way either way.
    for (const bool withDatabase : {true, false}) {
        SCOPED_TRACE(withDatabase ? "existing database" : "no database yet");
        freshStart();
        // An empty spoil leaves a valid database made by the program, closed.
        if (withDatabase)
            SpoilDatabase([](const QString&) {});
        TPDVDatabase::Reset();
        const QByteArray before = databaseBytes();
        test::ScopedScriptedMessages messages;
        {
            ReadOnlyFolder readOnly(programFolder().path());
            // Neither a read-only mount nor the permission bits hold for this process, so the
            // fault cannot be produced here.
            if (!readOnly.Effective())
                GTEST_SKIP() << "this process writes into read-only folders and may not mount";
            TPDVPrincipalView window;
            ASSERT_TRUE(firstShowEnded(window));
            EXPECT_TRUE(TerminationRequested());
        }
        // The message names the folder with native separators, and it is the only one shown; in
        // particular, no damaged-database text is shown.
        EXPECT_EQ(messages->texts(),
                  QStringList{TPDVPrincipalView::UnwritableFolderText(QDir::toNativeSeparators(programFolder().path()))});
        EXPECT_FALSE(messages->lastText().contains(QStringLiteral("danificado")));
        // The database file is compared byte for byte with its state before the start.
        EXPECT_EQ(databaseBytes(), before) << "nothing was written";
    }
}

TEST_F(StartUpFaults, SettingsThatCannotBeReadEndTheProgramWithTheirReason)
{
    // Removing the properties file is the whole fault; everything else in the program folder stays
    // valid.
    QFile::remove(programFolder().file(QStringLiteral("TavoPDV.properties")));
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    ASSERT_TRUE(firstShowEnded(window));
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(messages->texts(),
              QStringList{QStringLiteral("File %1 not found!")
                              .arg(programFolder().file(QStringLiteral("TavoPDV.properties")))});
    // No database file exists after the start, which shows the settings are read and refused
    // before the database is opened.
    EXPECT_FALSE(QFile::exists(TPDVDatabase::DatabasePath())) << "nothing else was started";
}

TEST_F(StartUpFaults, UnusableServiceSettingsAreNamedInsteadOfReadingAsOffline)
{
    // An empty host and a port that is not a number, each paired with the key the problem text
    // must name.
    const struct {
        QByteArray web;
        QString key;
    } cases[] = {
        {"Web.Host=\nWeb.Port=8080\n", QStringLiteral("Web.Host")},
        {"Web.Host=127.0.0.1\nWeb.Port=porta\n", QStringLiteral("Web.Port")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.web.toStdString());
        freshStart();
        programFolder().write(QStringLiteral("TavoWeb.properties"), c.web);
        // freshStart reset TWebConfig, so Problem reads the file written just before it.
        const QString problem = TWebConfig::Problem();
        ASSERT_TRUE(problem.contains(c.key));

        // Unbound: the start ends, naming the key.
        {
            test::ScopedScriptedMessages messages;
            TPDVPrincipalView window;
            ASSERT_TRUE(firstShowEnded(window));
            // The start shows the problem with the ATENÇÃO prefix and nothing else, rather than
            // treating the service as offline.
            EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("ATENÇÃO! ") + problem});
            EXPECT_TRUE(TerminationRequested());
        }
        // Bound: the manual synchronization names it too.
        ResetTermination();
        // Seeds point of sale 11 with the web key, so the terminal reads as bound once Refresh
        // reloads it.
        test::SeedPontoVenda(11, WebKey());
        PontoVendaBC().Refresh();
        test::ScopedScriptedMessages messages;
        messages->answerYes();
        TPDVPrincipalView window;
        // The action asks first (answered yes), then refuses with the settings problem instead of
        // trying the network.
        window.Action(QStringLiteral("ActSincronizarDados"))->trigger();
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("ATENÇÃO! ") + problem});
        messages->clear();
        // Called directly with pShowMsg true, the same problem follows the general
        // synchronization-failure prefix.
        window.Synchronize(true, false);
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Não foi possível sincronizar os dados: ") + problem});
    }
}

TEST_F(StartUpFaults, ServiceThatNeverAnswersDelaysTheStartBySecondsOnly)
{
    bind(WebKey());
    TWebLimits limits;
    // With a 300 ms look-up limit and 2 s allowed without progress, a request that gets no answer
    // is given up within seconds.
    limits.lookUpTimeout = 300ms;
    limits.noProgressTime = 2s;
    TWebLimits::SetCurrent(limits);
    // "*" delays the answer to every path by ten minutes, far beyond any limit set above.
    m_sim.DelayAnswer("*", 10min);

    test::ScopedScriptedMessages messages;
    const auto started = SteadyClock::now();
    {
        TPDVPrincipalView window;
        ASSERT_TRUE(firstShowEnded(window));
        EXPECT_FALSE(TerminationRequested());
        EXPECT_TRUE(PontoVendaBC().IsBound()) << "a silent service does not unbind the terminal";
        EXPECT_TRUE(TPDVAutoSynchronize::GetInstance().IsRunning());
        window.close();
    }
    // The 15 s bound covers the start and the close, although each answer would take ten minutes.
    EXPECT_LT(SteadyClock::now() - started, 15s);
    // The first synchronization fails silently: no message box, only a log entry.
    EXPECT_EQ(messages->texts(), QStringList{}) << "the failed first synchronization is only logged";
}

TEST_F(StartUpFaults, ClosingDoesNotWaitForABackgroundTransferInFlight)
{
    bind(WebKey());
    // With the connection off, the synchronization at start gives up at once and the window shows
    // promptly; the 50 ms period makes the background cycle retry soon after the connection
    // returns.
    m_internet.set(false); // the first synchronization gives up at once
    TPDVAutoSynchronize::GetInstance().SetPeriod(50ms);
    // The service answers its status, then never sends the events (a minute
    // without progress is allowed, as installed).
    m_sim.DelayAnswer("/rest/eventos/" + WebKey().toStdString(), 10min);
    test::ScopedScriptedMessages messages;
    TPDVPrincipalView window;
    ASSERT_TRUE(firstShowEnded(window));
    ASSERT_TRUE(TPDVAutoSynchronize::GetInstance().IsRunning());

    m_internet.set(true);
    // Waits until the background cycle has sent the events request that will hang, so the close
    // happens in the middle of that transfer.
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/rest/eventos/") > 0; }, 20000));
    const auto closing = SteadyClock::now();
    window.close();
    // Closing must not wait for the hanging transfer to run into its own no-progress limit.
    EXPECT_LT(SteadyClock::now() - closing, 5s);
    EXPECT_FALSE(TPDVAutoSynchronize::GetInstance().IsRunning());
    EXPECT_TRUE(log().contains(QStringLiteral("o sistema está sendo encerrado"))) << log().toStdString();
    // After the close, TransfersAborted reads false again: the abort holds only while the window
    // closes.
    EXPECT_FALSE(TTavoHttpClient::TransfersAborted()) << "the stop lasts only while the window closes";
}

} // namespace

namespace {

// Knows the fate of every job it is asked about; prints nothing.
class JobHistory : public ReportOutput {
public:
    // Answers settleJob with the same outcome for every job it is asked about; a call to print
    // fails the test, since nothing may be printed before the cashier answers.
    explicit JobHistory(ReportJobOutcome outcome) : m_outcome(outcome) {}
    void print(const RenderedReport&, const QString&) override { ADD_FAILURE() << "printed at start"; }
    void preview(const RenderedReport&, const QString&) override {}
    ReportJobOutcome settleJob(const ReportPrintJob&) override { return m_outcome; }

private:
    ReportJobOutcome m_outcome;
};

// Sales stored but not printed (a crash, a full disk, a printer fault) are
// settled from the printer's history, then offered to the cashier.
TEST_F(StartUpFaults, SalesStoredButNotPrintedAreSettledThenOfferedWithWhatToDo)
{
    // The returned id is the point of sale that the seeded sales belong to.
    const qint64 povId = bindSeller(WebKey());
    const struct {
        const char* what;
        int sales;                 // stored, none printed
        bool waitingOnJob;         // the first one's copy was given to the printer
        ReportJobOutcome outcome;  // what the printer's history says of that job
        const char* printedAfter;  // VEN_IMPRESSA of the first sale after the start
        const char* question;      // expected in the question, nullptr: none asked
    } cases[] = {
        {"nothing owed", 0, false, ReportJobOutcome::NotPrinted, "", nullptr},
        {"two sales not printed", 2, false, ReportJobOutcome::NotPrinted, "N",
         "ATENÇÃO! 2 ingresso(s) vendido(s) não foram impressos"},
        {"its job finished after the crash", 1, true, ReportJobOutcome::Printed, "S", nullptr},
        {"its job was cancelled", 1, true, ReportJobOutcome::NotPrinted, "N",
         "ATENÇÃO! 1 ingresso(s) vendido(s) não foram impressos"},
        {"the printer cannot say", 1, true, ReportJobOutcome::Unknown, "N",
         "não confirmou se 1 via(s) enviada(s) à impressora saíram"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the synchronizer that the previous case's window started, before that case's rows
        // are cleared.
        TPDVAutoSynchronize::GetInstance().Stop();
        sql::Connection& db = TPDVDatabase::Connection();
        db.exec(QStringLiteral("DELETE FROM VENDA"));
        db.exec(QStringLiteral("DELETE FROM VENDA_VIA"));
        // Sale N gets the EAN 7100101N; every sale is stored as online but with VEN_IMPRESSA 'N',
        // so each one counts as owed.
        for (int id = 1; id <= c.sales; ++id)
            db.exec(QStringLiteral("INSERT INTO VENDA (VEN_ID, VEN_POV_ID, VEN_ING_ID, VEN_EAN, VEN_EVE_ID, VEN_VALOR, "
                                   "VEN_TIPO, VEN_DTHR, VEN_ONLINE, VEN_IMPRESSA, VEN_RELATORIO) VALUES (?, ?, 100, ?, "
                                   "10, 10, 'Normal', '2026-05-20 14:00:00.000', 'S', 'N', 1)"),
                    {id, povId, QStringLiteral("7100101%1").arg(id)});
        // Copy 0 of sale 1 waits on job 41 of the printer Termica; the outcome that JobHistory
        // gives for that job decides what happens to the sale.
        if (c.waitingOnJob)
            db.exec(QStringLiteral("INSERT INTO VENDA_VIA (VVI_VEN_ID, VVI_NUMERO, VVI_IMPRESSA, VVI_TRABALHO, "
                                   "VVI_IMPRESSORA) VALUES (1, 0, 'N', 41, 'Termica')"));
        JobHistory history(c.outcome);
        // install returns the output it replaces, which is put back once the window is gone.
        ReportOutput* previous = ReportOutput::install(&history);
        test::ScopedScriptedMessages messages;
        // The cashier declines to print now, so sales still owed keep VEN_IMPRESSA 'N'.
        if (c.question)
            messages->answerNo();
        {
            TPDVPrincipalView window;
            ASSERT_TRUE(firstShowEnded(window));
            window.close();
        }
        ReportOutput::install(previous);
        if (c.question) {
            ASSERT_EQ(messages->questions().size(), 1u);
            const QString asked = messages->questions().front().Text;
            EXPECT_TRUE(asked.contains(QString::fromUtf8(c.question))) << asked.toStdString();
            EXPECT_TRUE(asked.contains(QStringLiteral("Deseja imprimi-los agora? Se preferir, imprima-os depois em "
                                                      "\"Reimpressão\".")))
                << asked.toStdString();
            // The question defaults to No, so a stray Enter does not print.
            EXPECT_EQ(messages->questions().front().DefaultButton, TAnswer::No);
        } else {
            // The streamed text is built only when the check fails, so front() is reached only
            // when the list is not empty.
            EXPECT_TRUE(messages->questions().empty()) << messages->questions().front().Text.toStdString();
        }
        if (c.sales > 0) {
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT VEN_IMPRESSA FROM VENDA WHERE VEN_ID = 1")).toString(),
                      QString::fromLatin1(c.printedAfter));
        }
        // A job the printer could not settle keeps its job number (1 row); Printed and NotPrinted
        // clear it (0 rows). For example, Unknown with waitingOnJob true gives 1.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM VENDA_VIA WHERE VVI_TRABALHO IS NOT NULL")).toInt(),
                  c.outcome == ReportJobOutcome::Unknown && c.waitingOnJob ? 1 : 0);
    }
}

} // namespace

// The templates the sales print with are stored when a bound terminal
// starts, so that its first sale does not wait for them; one the venue
// edited stays as it was.
TEST_F(StartUpFaults, ABoundTerminalStoresItsPrintTemplatesAtStartAndKeepsAnEditedOne)
{
    bindSeller(WebKey());
    // The synchronizer is stopped so that the only change to IMPRESSAO comes from the window's
    // start.
    TPDVAutoSynchronize::GetInstance().Stop();
    sql::Connection& db = TPDVDatabase::Connection();
    const QByteArray edited = QByteArrayLiteral("{\"editado\": \"pela casa\"}");
    db.exec(QStringLiteral("DELETE FROM IMPRESSAO"));
    // A venue-edited camarote template is stored before the start; the start must leave it byte
    // for byte as it is.
    db.exec(QStringLiteral("INSERT INTO IMPRESSAO (IMP_NOME, IMP_TEMPLATE) VALUES (?, ?)"),
            {ImpressaoCamaroteTemplate, edited});
    test::ScopedScriptedMessages messages;
    {
        TPDVPrincipalView window;
        ASSERT_TRUE(firstShowEnded(window));
        window.close();
    }
    EXPECT_TRUE(messages->questions().empty());
    // The ticket template was missing and is stored exactly once.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM IMPRESSAO WHERE IMP_NOME = ?"), {ImpressaoIngressoTemplate})
                  .toInt(),
              1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT IMP_TEMPLATE FROM IMPRESSAO WHERE IMP_NOME = ?"),
                        {ImpressaoCamaroteTemplate})
                  .toByteArray(),
              edited);
}
