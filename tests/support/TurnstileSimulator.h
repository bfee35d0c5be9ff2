#pragma once

#include "turnstile/Tavo.PDV.Catraca.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavo::test {

// What the terminal says when no turnstile controller answers.
inline const QString kSemComunicacao = QStringLiteral("Não foi possível estabelecer uma comunicação com a catraca!");

// A turnstile controller on a loopback port. It speaks the framed protocol:
// the counter query "01+RQ+00+R" is answered with a frame carrying
// "01+RQ+000+R]<counter>", the release "11+REON+00+1]..." is counted and, when
// set, followed by a passage after a delay. Tests simulate passages, delay or
// withhold answers and drop the connection. One client at a time: a new
// connection replaces the previous one.
class TurnstileSimulator {
public:
    using Clock = std::chrono::steady_clock;

    TurnstileSimulator();
    ~TurnstileSimulator();
    TurnstileSimulator(const TurnstileSimulator&) = delete;
    TurnstileSimulator& operator=(const TurnstileSimulator&) = delete;

    quint16 Port() const { return m_port; }
    // Settings that point the terminal here, with short pauses for tests.
    TPDVCatracaSettings Settings(std::chrono::milliseconds tempoEspera = std::chrono::milliseconds(5)) const;

    void SetCounter(int counter) { Store(m_counter, counter); }
    int Counter() const { return Locked(m_counter); }
    // A person passes: the counter goes up by one.
    void SimulatePassage();
    // After every release a person passes `delay` later; empty: nobody does.
    void SetAutoPassage(std::optional<std::chrono::milliseconds> delay) { Store(m_autoPassage, delay); }
    // Answers leave `delay` after their query arrived, carrying the counter
    // of the moment the query arrived.
    void SetAnswerDelay(std::chrono::milliseconds delay) { Store(m_answerDelay, delay); }
    // While false, counter queries get no answer at all.
    void SetAnswering(bool answering) { Store(m_answering, answering); }
    // While true, counter queries are answered with bare numbers, without the
    // counter marker: a running number that goes up with every answer, as a
    // controller of another make sends.
    void SetBareAnswers(bool bare) { Store(m_bareAnswers, bare); }
    // Closes the current connection from the controller's side and waits
    // until it is closed.
    void DropConnection();

    int Releases() const { return Locked(m_releases); }
    int Queries() const { return Locked(m_queries); }
    int Passages() const { return Locked(m_passages); }
    // Connections accepted so far.
    int Connections() const { return Locked(m_connections); }
    // Frames whose checksum or end byte were wrong, and well-formed frames
    // with a command the controller does not know.
    int BadFrames() const { return Locked(m_badFrames); }
    int UnknownCommands() const { return Locked(m_unknownCommands); }
    // What happened, in order: "R" for a release, "P" for a passage.
    QString Events() const { return Locked(m_events); }

    // The frame the controller sends for `payload`, built here independently
    // of the terminal's own code.
    static QByteArray Frame(const QByteArray& payload);

private:
    struct Pending {
        Clock::time_point due;
        bool passage = false; // else an answer
        int counter = 0;
        int connection = 0;
    };

    template <class T>
    T Locked(const T& field) const
    {
        std::lock_guard lock(m_mutex);
        return field;
    }
    template <class T>
    void Store(T& field, const T& value)
    {
        std::lock_guard lock(m_mutex);
        field = value;
    }
    void Run();
    void Wake();
    void AcceptClient();
    void ReadClient();
    void HandlePayload(const QByteArray& payload);
    void CloseClient();
    void DuePending();
    void PassageLocked();

    int m_listenFd = -1;
    int m_wakeFd = -1;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_dropRequested = false;

    int m_clientFd = -1;
    int m_connection = 0;
    QByteArray m_buffer;
    std::vector<Pending> m_pending;

    int m_counter = 0;
    std::optional<std::chrono::milliseconds> m_autoPassage;
    std::chrono::milliseconds m_answerDelay{0};
    bool m_answering = true;
    bool m_bareAnswers = false;
    int m_bareNumber = 0;
    int m_releases = 0;
    int m_queries = 0;
    int m_passages = 0;
    int m_connections = 0;
    int m_badFrames = 0;
    int m_unknownCommands = 0;
    QString m_events;

    std::thread m_thread;
};

} // namespace tavo::test
