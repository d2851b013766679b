/*
 * Simulates a modem that takes AT commands and places, answers and ends calls to recorders or
 * other simulated modems. Bytes from the line enter through Take, which treats them as data while
 * online and as commands otherwise; bytes from the other side enter through FromFar. Timers, on
 * its own thread, completes dialling and the "+++" escape. State is guarded by m_lock, and work on
 * the far end is mostly collected in Actions to run after the lock is released, since it may call
 * back into this modem or lock another.
 */
#include "SIM/modem/SimModem.h"

#include "PLATFORM/testing/FdIo.h"
#include "SIM/modem/CallEnds.h"

#include <algorithm>
#include <cctype>

namespace sim {

namespace {

constexpr size_t kMaxCommand = 256;  // a longer command line is refused

// Numeric result codes (ATV0).
enum Rc { RcOk = 0, RcConnect = 1, RcRing = 2, RcNoCarrier = 3, RcError = 4, RcNoDialtone = 6, RcBusy = 7,
          RcNoAnswer = 8 };

char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// The digit after a command letter (0 when none).
int TakeDigit(const std::string& s, size_t& i)
{
    if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        return s[i++] - '0';
    return 0;
}

}  // namespace

SimModem::SimModem(int guardMs) : m_guardMs(guardMs)
{
    // Started in the body, when all the members that Timers uses exist.
    m_timers = std::thread([this] { Timers(); });
}

SimModem::~SimModem()
{
    Stop();
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, so Timers cannot miss it between its check and its wait.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_timers.join();
    // Comes after the join, because a dial falling due until then may still have made a far end.
    HangUpQuietly();
}

void SimModem::AddNumber(const std::string& number, PhoneBookEntry entry)
{
    std::lock_guard guard(m_lock);
    m_book[number] = std::move(entry);
}

void SimModem::Start(int fd)
{
    m_server.Start(fd, Handler());
    std::lock_guard guard(m_lock);
    // Lets RING reach the line before it has sent a first byte.
    m_fd = fd;
}

void SimModem::Stop() { m_server.Stop(); }

// The shared pointer does not own the modem: its deleter only ends the call and forgets the
// descriptor, once the last copy of the handler is gone.
LineHandler SimModem::Handler()
{
    // The serving ends with its handler's last copy: the call goes before the line closes.
    std::shared_ptr<SimModem> gone(this, [](SimModem* modem) {
        modem->HangUpQuietly();
        std::lock_guard guard(modem->m_lock);
        modem->m_fd = -1;
    });
    return [this, gone](Line& line, const char* bytes, size_t n) { return Take(line.Fd(), bytes, n); };
}

bool SimModem::Online()
{
    std::lock_guard guard(m_lock);
    return m_state == State::Online;
}

std::vector<std::string> SimModem::Commands()
{
    std::lock_guard guard(m_lock);
    return m_commands;
}

std::string SimModem::Relayed()
{
    std::lock_guard guard(m_lock);
    return m_relayed;
}

// Needs m_lock held, as do Result and the private steps below that change the call state.
void SimModem::Write(const std::string& bytes)
{
    if (m_fd >= 0)
        plat::testing::WriteAll(m_fd, bytes);
}

void SimModem::Result(const char* verbose, int numeric)
{
    if (m_quiet)
        return;
    // Success reads "\r\nOK\r\n" in words and "0\r" as a number.
    Write(m_verbose ? std::string("\r\n") + verbose + "\r\n" : std::to_string(numeric) + "\r");
}

bool SimModem::Take(int fd, const char* bytes, size_t n)
{
    Actions after;
    Far far;
    {
        std::lock_guard guard(m_lock);
        m_fd = fd;
        // The state is looked at once, so a read is taken whole as data or as commands.
        if (m_state == State::Online) {
            TakeDataBytes(bytes, n, far);
        } else {
            if (m_echo)
                Write(std::string(bytes, n));
            for (size_t i = 0; i < n; ++i)
                TakeCommandByte(bytes[i], after);
        }
    }
    // Delivered without the lock: the other side may be a modem whose own data is on its way here,
    // and each would wait for the other's lock. The copied pointer keeps the far end alive
    // meanwhile.
    if (far)
        far->Deliver(std::string(bytes, n));
    for (auto& action : after)
        action();
    // A dial or escape may have been scheduled or cancelled, so Timers has to work out its next
    // wait again.
    m_wake.notify_all();
    return true;
}

void SimModem::TakeDataBytes(const char* bytes, size_t n, Far& far)
{
    const Clock::time_point now = Clock::now();
    const auto guard = std::chrono::milliseconds(m_guardMs);
    for (size_t i = 0; i < n; ++i) {
        // "+++" counts only after a guard time of silence; anything after it cancels.
        if (bytes[i] == '+' && m_pluses < 3 && (m_pluses > 0 || now - m_lastByte >= guard)) {
            ++m_pluses;
        } else {
            m_pluses = 0;
            m_escapeDue.reset();
        }
        m_lastByte = now;  // the next byte of this read follows without silence
    }
    if (m_pluses == 3 && !m_escapeDue)
        m_escapeDue = now + guard;
    // The pluses are relayed like other data, as the escape is only certain later.
    m_relayed.append(bytes, n);
    far = m_far;
}

void SimModem::TakeCommandByte(char c, Actions& after)
{
    if (m_state == State::Dialling || m_state == State::Calling) {
        // Any key aborts a call being placed.
        EndCall(after);
        Result("NO CARRIER", RcNoCarrier);
        return;
    }
    if (c == '\n')
        return;
    if (c != '\r') {
        if (m_command.size() < kMaxCommand)
            m_command += c;
        else
            m_overlong = true;  // refused at its end
        return;
    }
    // Both exchanges reset their member, so the next line starts empty whatever becomes of this
    // one.
    const std::string line = std::exchange(m_command, {});
    if (std::exchange(m_overlong, false)) {
        Result("ERROR", RcError);
        return;
    }
    // The command starts at "AT"; whatever came before it is noise.
    size_t at = std::string::npos;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (Upper(line[i]) == 'A' && Upper(line[i + 1]) == 'T') {
            at = i;
            break;
        }
    }
    // A line without "AT" gets no answer at all.
    if (at != std::string::npos)
        Execute(line.substr(at + 2), after);
}

// Commands run from left to right, and those before a faulty one keep their effect. "E0S0=1D123"
// turns echo off, sets auto-answer to 1 and dials 123. A, D and O end the line with a result of
// their own, so the final OK is for the others.
void SimModem::Execute(const std::string& line, Actions& after)
{
    m_commands.push_back(line);
    for (size_t i = 0; i < line.size();) {
        const char c = Upper(line[i++]);
        switch (c) {
        case ' ':
            break;
        case 'E':
            m_echo = TakeDigit(line, i) != 0;
            break;
        case 'V':
            // Applies to this line's own result already: "V0" is answered with "0\r".
            m_verbose = TakeDigit(line, i) != 0;
            break;
        case 'Q':
            m_quiet = TakeDigit(line, i) != 0;
            break;
        case 'Z':
            EndCall(after);
            FactorySettings();
            break;
        case '&':
            if (i >= line.size() || Upper(line[i++]) != 'F') {
                Result("ERROR", RcError);
                return;
            }
            FactorySettings();
            break;
        case 'S': {
            // Only the auto-answer register.
            if (TakeDigit(line, i) != 0 || i >= line.size() || line[i] != '=') {
                Result("ERROR", RcError);
                return;
            }
            ++i;
            int value = 0;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
                value = std::min(value * 10 + (line[i++] - '0'), 255);
            m_autoAnswer = value;
            break;
        }
        case 'H':
            TakeDigit(line, i);
            EndCall(after);
            break;
        case 'O':
            TakeDigit(line, i);
            if (m_state != State::Held) {
                Result("NO CARRIER", RcNoCarrier);
                return;
            }
            m_state = State::Online;
            Result(kConnect, RcConnect);
            return;
        case 'A':
            Answer(after);
            return;
        case 'D':
            // A held or ringing call must be ended before a new one is dialled.
            if (m_state != State::Command)
                Result("ERROR", RcError);
            else
                Dial(line.substr(i));
            return;
        default:
            Result("ERROR", RcError);
            return;
        }
    }
    Result("OK", RcOk);
}

void SimModem::FactorySettings()
{
    m_echo = m_verbose = true;
    m_quiet = false;
    m_autoAnswer = 0;
}

void SimModem::Dial(std::string number)
{
    // "T 123 45" becomes "12345": the spaces go first, then one leading T or P.
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    if (!number.empty() && (Upper(number[0]) == 'T' || Upper(number[0]) == 'P'))
        number.erase(0, 1);
    if (number.empty()) {
        Result("ERROR", RcError);
        return;
    }
    const auto it = m_book.find(number);
    // A copy, so changing the phone book does not affect the call being placed. An unknown number
    // gets a default entry.
    m_dialling = it != m_book.end() ? it->second : PhoneBookEntry{};
    m_dialDue = Clock::now() + std::chrono::milliseconds(m_dialling->delayMs);
    // No result yet; DialDue gives it when the delay is over.
    m_state = State::Dialling;
}

void SimModem::Connected()
{
    m_state = State::Online;
    // Counts the connection as a byte, so an escape needs the guard time after it as well.
    m_lastByte = Clock::now();
    m_pluses = 0;
    Result(kConnect, RcConnect);
}

void SimModem::Answer(Actions& after)
{
    if (m_state != State::Ringing) {
        Result("NO CARRIER", RcNoCarrier);
        return;
    }
    // Ring or Offer left this function behind; it makes the far end and may add work for after the
    // lock.
    m_far = m_incoming(after);
    m_incoming = nullptr;
    Connected();
}

void SimModem::EndCall(Actions& after)
{
    // Hanging up waits until the lock is released, as it may stop a thread or enter another modem.
    if (m_far)
        after.push_back([far = std::move(m_far)] { far->HangUp(); });
    m_far.reset();
    // Bytes or a hang-up still arriving for the old call no longer match its number and are
    // dropped.
    m_call = 0;
    m_incoming = nullptr;
    m_dialling.reset();
    m_dialDue.reset();
    m_escapeDue.reset();
    m_pluses = 0;
    m_state = State::Command;
}

void SimModem::HangUpQuietly()
{
    Actions after;
    {
        std::lock_guard guard(m_lock);
        EndCall(after);
    }
    for (auto& action : after)
        action();
}

void SimModem::Ring(int n, std::shared_ptr<SimRecorder> caller)
{
    Actions after;
    {
        std::lock_guard guard(m_lock);
        if (m_state != State::Command || !caller)
            return;
        m_state = State::Ringing;
        m_call = m_nextCall++;
        m_incoming = [this, caller](Actions&) -> Far { return std::make_shared<RecorderEnd>(*this, m_call, caller); };
        for (int i = 0; i < n; ++i)
            Result("RING", RcRing);
        // With auto-answer at 2, one ring leaves the modem ringing and three rings answer.
        if (m_autoAnswer > 0 && n >= m_autoAnswer)
            Answer(after);
    }
    for (auto& action : after)
        action();
}

// Returns this modem's number for the call, or 0 when it is not free. Only one RING is given, and
// any auto-answer setting above 0 answers at once.
uint64_t SimModem::Offer(SimModem& caller, uint64_t callerCall)
{
    Actions after;
    uint64_t call = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_state != State::Command)
            return 0;
        m_state = State::Ringing;
        call = m_call = m_nextCall++;
        m_incoming = [this, &caller, callerCall](Actions& then) -> Far {
            // Telling the caller takes the caller's lock, so it is put off until this modem's own
            // is released.
            then.push_back([this, &caller, callerCall, call = m_call] {
                caller.Answered(callerCall, std::make_shared<ModemEnd>(*this, call));
            });
            return std::make_shared<ModemEnd>(caller, callerCall);
        };
        Result("RING", RcRing);
        if (m_autoAnswer > 0)
            Answer(after);
    }
    for (auto& action : after)
        action();
    // The local copy is returned, since the actions may have let the call end and m_call change.
    return call;
}

void SimModem::Answered(uint64_t call, Far far)
{
    {
        std::lock_guard guard(m_lock);
        // The number tells this call from a later one that is also waiting.
        if (m_state == State::Calling && m_call == call) {
            m_far = std::move(far);
            Connected();
            return;
        }
    }
    far->HangUp();  // the caller gave up meanwhile
}

void SimModem::FromFar(uint64_t call, const std::string& bytes)
{
    std::lock_guard guard(m_lock);
    // Bytes that arrive while the call is held are dropped, not kept for ATO.
    if (m_call == call && m_state == State::Online)
        Write(bytes);
}

void SimModem::FarHungUp(uint64_t call)
{
    Actions after;  // the far end goes after the lock is released
    std::lock_guard guard(m_lock);
    if (m_call != call || m_call == 0)
        return;
    const bool ringing = m_state == State::Ringing;
    if (m_far)
        after.push_back([far = std::move(m_far)] {});
    EndCall(after);
    // A caller who gives up before the answer leaves no message, as there was no connection.
    if (!ringing)
        Result("NO CARRIER", RcNoCarrier);
}

void SimModem::DialDue(Actions& after)
{
    // Copied first, because the reset destroys the original.
    const PhoneBookEntry entry = *m_dialling;
    m_dialling.reset();
    m_dialDue.reset();
    switch (entry.outcome) {
    case CallOutcome::Recorder:
        // Leaving the switch by break ends in NO CARRIER, here for an entry without its recorder.
        if (!entry.recorder)
            break;
        m_call = m_nextCall++;
        m_far = std::make_shared<RecorderEnd>(*this, m_call, entry.recorder);
        Connected();
        return;
    case CallOutcome::Modem: {
        if (!entry.modem || entry.modem == this)
            break;
        m_call = m_nextCall++;
        m_state = State::Calling;
        after.push_back([this, other = entry.modem, myCall = m_call] {
            // Called without this modem's lock, because an auto-answering modem calls Answered
            // here before Offer returns.
            const uint64_t theirs = other->Offer(*this, myCall);
            std::lock_guard guard(m_lock);
            // Answered meanwhile is still this call; only a call ended here was given up.
            if (m_call != myCall) {
                if (theirs)
                    other->FarHungUp(theirs);
                return;
            }
            if (!theirs) {
                m_call = 0;
                m_state = State::Command;
                Result("BUSY", RcBusy);
            } else if (!m_far) {
                m_far = std::make_shared<ModemEnd>(*other, theirs);
            }
        });
        return;
    }
    case CallOutcome::Busy:
        m_state = State::Command;
        Result("BUSY", RcBusy);
        return;
    case CallOutcome::NoAnswer:
        m_state = State::Command;
        Result("NO ANSWER", RcNoAnswer);
        return;
    case CallOutcome::NoDialtone:
        m_state = State::Command;
        Result("NO DIALTONE", RcNoDialtone);
        return;
    case CallOutcome::NoCarrier:
        break;
    }
    m_state = State::Command;
    Result("NO CARRIER", RcNoCarrier);
}

void SimModem::Timers()
{
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        // The earlier of the two deadlines counts. Each wake-up starts over from here, since
        // either may have moved or gone.
        std::optional<Clock::time_point> next = m_dialDue;
        if (m_escapeDue && (!next || *m_escapeDue < *next))
            next = m_escapeDue;
        if (!next) {
            m_wake.wait(lock);
            continue;
        }
        if (Clock::now() < *next) {
            m_wake.wait_until(lock, *next);
            continue;
        }
        Actions after;
        if (m_dialDue && Clock::now() >= *m_dialDue)
            DialDue(after);
        if (m_escapeDue && Clock::now() >= *m_escapeDue) {
            m_escapeDue.reset();
            m_pluses = 0;
            // The far end stays, so ATO can go back online.
            m_state = State::Held;
            Result("OK", RcOk);
        }
        lock.unlock();
        for (auto& action : after)
            action();
        // Far ends held by the actions are let go before the lock is taken again, as destroying
        // one can hang it up.
        after.clear();
        lock.lock();
    }
}

}  // namespace sim
