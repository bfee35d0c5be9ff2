// The connection to the turnstile controller: frames byte for byte, the
// counter answer, the configuration checks and the messages the operator sees.
#include "framework/Tavo.Exceptions.h"
#include "support/LoopbackPort.h"
#include "support/QtPrinting.h"
#include "support/TurnstileSimulator.h"
#include "support/WaitUntil.h"
#include "turnstile/Tavo.PDV.Catraca.h"

#include <gtest/gtest.h>


namespace tavo {
namespace {

using test::TurnstileSimulator;

using test::kSemComunicacao;

// Returns the message of the EPDVCatracaException the action raises, or "<nothing raised>" when it
// returns normally. Other exception types are not caught here.
QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EPDVCatracaException& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

// Builds a byte array from small integers, each cast to char, so expected frames can be written as
// numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// ---------------------------------------------------------------- frames

TEST(CatracaFrame, CounterQueryIsTheDocumentedFifteenBytes)
{
    EXPECT_EQ(TPDVCatracaFrame::Build(TPDVCatracaFrame::ComandoContador),
              bytes({0x02, 0x0A, 0x00, 0x30, 0x31, 0x2B, 0x52, 0x51, 0x2B, 0x30, 0x30, 0x2B, 0x52, 0x71, 0x03}));
}

TEST(CatracaFrame, ReleaseFrameCarriesItsDisplayText)
{
    // ComandoLiberar is pinned to this exact text, and Build must give the same bytes as the
    // simulator's Frame.
    const QByteArray payload("11+REON+00+1]9999999] L i b e r a d o]");
    ASSERT_EQ(TPDVCatracaFrame::ComandoLiberar, payload);
    const QByteArray frame = TPDVCatracaFrame::Build(payload);
    EXPECT_EQ(frame, TurnstileSimulator::Frame(payload));
    // The frame is laid out as start byte 0x02, the payload length as two bytes, the payload
    // itself, and 0x03 as the last byte.
    EXPECT_EQ(frame.left(3), bytes({0x02, static_cast<int>(payload.size()), 0x00}));
    EXPECT_EQ(frame.mid(3, payload.size()), payload);
    EXPECT_EQ(frame.right(1), bytes({0x03}));
}

TEST(CatracaFrame, LengthAboveOneByteGoesLowByteFirstAndIntoTheChecksum)
{
    const QByteArray payload(300, 'A'); // 300 = 0x012C; an even number of 'A' cancels out
    const QByteArray frame = TPDVCatracaFrame::Build(payload);
    // 305 = 1 start byte + 2 length bytes + 300 payload bytes + 1 checksum byte + 1 end byte.
    EXPECT_EQ(frame.size(), 305);
    EXPECT_EQ(frame.left(3), bytes({0x02, 0x2C, 0x01}));
    // The checksum XORs the length bytes too: the 'A's cancel pairwise, leaving 0x2C ^ 0x01.
    EXPECT_EQ(frame.right(2), bytes({0x2C ^ 0x01, 0x03}));
}

TEST(CatracaFrame, PayloadTooLongForAFrameIsRefused)
{
    // 0x10000 = 65536 no longer fits in two length bytes and raises. 0xFFFF = 65535 still builds,
    // giving 65540 bytes.
    EXPECT_THROW(TPDVCatracaFrame::Build(QByteArray(0x10000, 'A')), EPDVCatracaException);
    EXPECT_EQ(TPDVCatracaFrame::Build(QByteArray(0xFFFF, 'A')).size(), 0xFFFF + 5);
}

TEST(CatracaFrame, CounterIsReadFromTheAnswerText)
{
    struct Case {
        const char* payload;
        std::optional<int> counter;
    };
    // CounterOf strips every occurrence of the marker, in any letter case, and accepts only an
    // unsigned integer that follows it directly. A marker not in front, a sign, a space, no digits
    // or a trailing letter gives nullopt.
    const Case cases[] = {
        {"01+RQ+000+R]42", 42},
        {"01+rq+000+r]17", 17},          // marker in any case
        {"01+RQ+000+R]01+Rq+000+R]5", 5}, // every occurrence removed
        {"01+RQ+000+R]0", 0},
        {"0", std::nullopt},              // bare numbers are no counter answer
        {"42", std::nullopt},
        {"7 01+RQ+000+R]", std::nullopt}, // marker not in front
        {"01+RQ+000+R]-3", std::nullopt}, // a counter has no sign
        {"01+RQ+000+R] 4", std::nullopt},
        {"01+RQ+000+R]", std::nullopt},   // no number
        {"01+RQ+000+R]4x", std::nullopt}, // not an integer
        {"11+REON+000+R]", std::nullopt}, // another command's answer
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPDVCatracaFrame::CounterOf(c.payload), c.counter) << c.payload;
}

TEST(CatracaFrameReader, SplitsTheStreamIntoFrames)
{
    const QByteArray first = TurnstileSimulator::Frame("01+RQ+000+R]1");
    const QByteArray second = TurnstileSimulator::Frame("01+RQ+000+R]2");
    QByteArray unterminated = TurnstileSimulator::Frame("01+RQ+000+R]9");
    unterminated.chop(1);
    QByteArray otherChecksum = TurnstileSimulator::Frame("01+RQ+000+R]3");
    otherChecksum[otherChecksum.size() - 2] = static_cast<char>(otherChecksum[otherChecksum.size() - 2] ^ 0x55);

    TPDVCatracaFrameReader reader;
    // One stream holds noise, a whole frame, a frame missing its end byte, a frame with an altered
    // checksum byte, and the first four bytes of another frame.
    reader.Append("noise" + first + unterminated + otherChecksum + second.left(4));
    // The expected result drops the noise and the unterminated frame, still delivers the payload
    // with the altered checksum, and keeps the partial frame buffered.
    EXPECT_EQ(reader.TakePayloads(), (std::vector<QByteArray>{"01+RQ+000+R]1", "01+RQ+000+R]3"}));

    reader.Append(second.mid(4));
    // Once the rest arrives, the buffered frame's payload comes out. Payloads are handed over only
    // once, so the next call is empty.
    EXPECT_EQ(reader.TakePayloads(), (std::vector<QByteArray>{"01+RQ+000+R]2"}));
    EXPECT_TRUE(reader.TakePayloads().empty());
}

// ---------------------------------------------------------------- connection

TEST(Catraca, MissingConfigurationIsReportedHostFirst)
{
    struct Case {
        QString host;
        int porta;
        QString message;
    };
    const QString host = QStringLiteral("O host (IP) da catraca não foi configurado!");
    const QString porta = QStringLiteral("A  porta de comunicação da catraca não foi configurada!");
    const Case cases[] = {
        {"", 0, host},
        {"", 4100, host},
        {"   ", 4100, host},
        {"0.0.0.0", 4100, host}, // the default of a new settings file names no controller
        {" 0.0.0.0 ", 4100, host},
        {"::", 4100, host},
        {"0.0.0.0", 0, host},
        {"192.168.0.50", 0, porta},
        {"192.168.0.50", -1, porta},
        {"192.168.0.50", 70000, porta},
    };
    for (const Case& c : cases) {
        TPDVCatracaSettings settings;
        settings.Host = c.host;
        settings.Porta = c.porta;
        TPDVCatraca catraca(settings);
        EXPECT_EQ(failureOf([&] { catraca.Connect(); }), c.message) << c.host.toStdString() << " " << c.porta;
        EXPECT_FALSE(catraca.Connected());
    }
}

TEST(Catraca, UnreachableControllerIsReported)
{
    // ClosedPort gives a loopback port with nothing accepting, so the refused connection reports
    // the same no-communication message as a dropped link.
    test::ClosedPort refused;
    TPDVCatracaSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Porta = refused.port();
    TPDVCatraca catraca(settings);
    EXPECT_EQ(failureOf([&] { catraca.Connect(); }), kSemComunicacao);
    EXPECT_FALSE(catraca.Connected());
}

TEST(Catraca, CommandsWithoutConnectionAreReported)
{
    TurnstileSimulator simulator;
    TPDVCatraca catraca(simulator.Settings());
    EXPECT_EQ(failureOf([&] { catraca.InsertSpin(); }), kSemComunicacao);
    EXPECT_EQ(failureOf([&] { catraca.SpinCount(); }), kSemComunicacao);
    // Neither command reached the simulator: together they counted no release and no query.
    EXPECT_EQ(simulator.Releases() + simulator.Queries(), 0);
}

// A connection to the simulated controller.
class CatracaConnected : public ::testing::Test {
protected:
    // Every test here starts connected; ASSERT_TRUE in SetUp stops the test if the connection
    // fails.
    void SetUp() override
    {
        m_catraca.Connect();
        ASSERT_TRUE(m_catraca.Connected());
    }
    static bool WaitUntil(const std::function<bool()>& condition) { return test::waitUntil(condition); }
    // Reads the counter, counting the query it sends.
    int SpinCount()
    {
        ++m_queriesSent;
        return m_catraca.SpinCount();
    }
    // Sends one counter query without reading and waits until the controller
    // has answered it; later queries go unanswered.
    void AnswerOneQuery()
    {
        m_simulator.SetAnswering(true);
        m_catraca.SendCommand(TPDVCatracaFrame::ComandoContador);
        ++m_queriesSent;
        ASSERT_TRUE(WaitUntil([&] { return m_simulator.Queries() == m_queriesSent; }));
        // Answering is on for this one query only, so exactly one answer is left waiting for the
        // next read.
        m_simulator.SetAnswering(false);
    }

    TurnstileSimulator m_simulator;
    TPDVCatraca m_catraca{m_simulator.Settings()};
    // Counts the queries the test has sent, so AnswerOneQuery can wait until the simulator has
    // seen its query. Every path that sends a query must increment it.
    int m_queriesSent = 0;
};

TEST_F(CatracaConnected, FrameThatCannotBeBuiltIsASendFailure)
{
    // The size limit surfaces through SendCommand as a send error that names both sizes.
    EXPECT_EQ(failureOf([&] { m_catraca.SendCommand(QByteArray(0x10000, 'A')); }),
              QStringLiteral("Erro ao enviar comando para catraca: o comando tem 65536 bytes e um quadro comporta no máximo 65535."));
}

TEST_F(CatracaConnected, ReleaseReachesTheControllerAsAValidFrame)
{
    m_catraca.InsertSpin();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));
    EXPECT_EQ(m_simulator.BadFrames(), 0);
    EXPECT_EQ(m_simulator.UnknownCommands(), 0);
    EXPECT_EQ(m_simulator.Connections(), 1);
}

TEST_F(CatracaConnected, CounterIsTheAnswerWaitingAtTheMomentOfTheQuery)
{
    m_simulator.SetCounter(42);
    m_simulator.SetAnswering(false);

    // Nothing has arrived: the counter reads 0 and the answer is not awaited.
    EXPECT_EQ(SpinCount(), 0);

    // An answer that arrived in the meantime is what the next query finds.
    AnswerOneQuery();
    // 42 is the answer AnswerOneQuery left waiting. The query this call sends gets no answer.
    EXPECT_EQ(SpinCount(), 42);
    m_simulator.SetCounter(43);
    AnswerOneQuery();
    EXPECT_EQ(SpinCount(), 43);
    // The 43 was taken by the previous read and nothing new arrived, so this read returns 0.
    EXPECT_EQ(SpinCount(), 0);
    EXPECT_EQ(m_simulator.BadFrames(), 0);
}

TEST_F(CatracaConnected, NoAnswerIsToldApartFromACounterOfZero)
{
    m_simulator.SetAnswering(false);
    // SpinCountAnswer sends a query itself, so the count is incremented by hand.
    ++m_queriesSent;
    EXPECT_EQ(m_catraca.SpinCountAnswer(), std::nullopt);
    AnswerOneQuery();
    // A real answer with counter 0 is a value, unlike the empty optional for no answer.
    EXPECT_EQ(m_catraca.SpinCountAnswer(), std::optional<int>(0));
}

TEST_F(CatracaConnected, SeveralAnswersWaitingReadAsTheLatest)
{
    m_simulator.SetCounter(5);
    AnswerOneQuery();
    m_simulator.SetCounter(6);
    AnswerOneQuery();
    // Answers 5 and 6 are both waiting; only the later one counts.
    EXPECT_EQ(SpinCount(), 6);
}

TEST_F(CatracaConnected, ConnectionDroppedByTheControllerIsReported)
{
    // Waits until the simulator holds the connection, so there is one to drop.
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Connections() == 1; }));
    m_simulator.DropConnection();
    // Connected turns false by itself once the controller closes the connection.
    ASSERT_TRUE(WaitUntil([&] { return !m_catraca.Connected(); }));
    EXPECT_EQ(failureOf([&] { m_catraca.SpinCount(); }), kSemComunicacao);

    // Connecting again works and starts from a clean stream.
    m_catraca.Connect();
    EXPECT_TRUE(m_catraca.Connected());
    m_catraca.InsertSpin();
    ASSERT_TRUE(WaitUntil([&] { return m_simulator.Releases() == 1; }));
    // The release went over a new connection rather than the dropped one.
    EXPECT_EQ(m_simulator.Connections(), 2);
}

TEST_F(CatracaConnected, DisconnectClosesTheConnection)
{
    m_catraca.Disconnect();
    EXPECT_FALSE(m_catraca.Connected());
    EXPECT_EQ(failureOf([&] { m_catraca.InsertSpin(); }), kSemComunicacao);
    m_catraca.Disconnect(); // twice is harmless
    EXPECT_EQ(m_simulator.Releases(), 0);
}

} // namespace
} // namespace tavo
