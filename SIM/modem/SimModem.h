#pragma once

#include "SIM/peer/LineServer.h"
#include "SIM/recorder/SimRecorder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class SimModem;

// What dialling a number gives.
enum class CallOutcome { Recorder, Modem, Busy, NoAnswer, NoDialtone, NoCarrier };

struct PhoneBookEntry {
    CallOutcome outcome = CallOutcome::NoCarrier;
    int delayMs = 0;                          // before the outcome is known
    std::shared_ptr<SimRecorder> recorder;    // Recorder: the device that answers
    SimModem* modem = nullptr;                // Modem: it rings there
};

// The other end of a call, as the modem hands bytes and a hang-up to it.
class CallEnd {
public:
    virtual ~CallEnd() = default;
    virtual void Deliver(const std::string& bytes) = 0;
    virtual void HangUp() = 0;
};

// A Hayes modem on one line (a pseudo-terminal master): AT commands in
// command mode, the call's bytes in data mode, "+++" between guard times back
// to command mode. Numbers dialled are looked up in its phone book.
class SimModem {
public:
    static constexpr const char* kConnect = "CONNECT 115200";

    explicit SimModem(int guardMs = 1000);
    ~SimModem();
    SimModem(const SimModem&) = delete;
    SimModem& operator=(const SimModem&) = delete;

    void AddNumber(const std::string& number, PhoneBookEntry entry);
    // Serves fd on a thread of its own until Stop; the descriptor stays the caller's.
    void Start(int fd);
    void Stop();
    // A handler for a LineServer of the caller's; the line it serves becomes
    // the modem's line, and the call ends when the serving ends.
    LineHandler Handler();

    // An incoming call from a simulated recorder: n RING results; ATA (or
    // the auto-answer register S0) connects it.
    void Ring(int n, std::shared_ptr<SimRecorder> caller);
    // Ends the call without a word on the line, as a lost carrier does.
    void HangUpQuietly();

    bool Online();
    // Command lines received, without their "AT".
    std::vector<std::string> Commands();
    // Bytes relayed from the line to the far end of calls.
    std::string Relayed();

private:
    friend class ModemEnd;
    friend class RecorderEnd;
    enum class State { Command, Dialling, Calling, Online, Held, Ringing };
    using Clock = std::chrono::steady_clock;
    using Far = std::shared_ptr<CallEnd>;
    // What must run after the lock is released (the far end, another modem).
    using Actions = std::vector<std::function<void()>>;

    bool Take(int fd, const char* bytes, size_t n);
    void TakeCommandByte(char c, Actions& after);
    void TakeDataBytes(const char* bytes, size_t n, Far& far);
    void Execute(const std::string& line, Actions& after);
    void FactorySettings();
    void Dial(std::string number);
    void Answer(Actions& after);
    void Connected();
    // Ends the call under the lock; the far end is told after it is released.
    void EndCall(Actions& after);
    void Result(const char* verbose, int numeric);
    void Write(const std::string& bytes);
    void Timers();
    void DialDue(Actions& after);

    // Called by the far end of a call.
    void FromFar(uint64_t call, const std::string& bytes);
    void FarHungUp(uint64_t call);
    // Called by a calling modem: the id of the call that rings here, 0 when busy.
    uint64_t Offer(SimModem& caller, uint64_t callerCall);
    void Answered(uint64_t call, Far far);

    std::mutex m_lock;
    std::condition_variable m_wake;
    const int m_guardMs;
    int m_fd = -1;
    State m_state = State::Command;
    bool m_echo = true, m_verbose = true, m_quiet = false;
    int m_autoAnswer = 0;  // register S0
    std::string m_command;
    bool m_overlong = false;
    std::map<std::string, PhoneBookEntry> m_book;
    std::optional<PhoneBookEntry> m_dialling;
    std::optional<Clock::time_point> m_dialDue;
    uint64_t m_call = 0;   // the id of the current call; 0 = none
    uint64_t m_nextCall = 1;
    Far m_far;
    std::function<Far(Actions&)> m_incoming;  // what ATA connects to while ringing
    // "+++": pluses seen after a guard time of silence, and when the escape is due.
    int m_pluses = 0;
    Clock::time_point m_lastByte{};
    std::optional<Clock::time_point> m_escapeDue;
    std::vector<std::string> m_commands;
    std::string m_relayed;
    bool m_stopping = false;
    std::thread m_timers;
    LineServer m_server;
};

}  // namespace sim
