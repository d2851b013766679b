// The simulated modem, checked from the command tables of a Hayes modem.
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "SIM/modem/ModemOnPty.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace sim;

namespace {

// Kept short because the escape tests have to sit out several guard times.
constexpr int kGuardMs = 50;

// The test's end of a modem line: what it types and what comes back.
class Terminal {
public:
    explicit Terminal(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~Terminal() { ::close(m_fd); }

    void Type(const std::string& bytes) { plat::testing::WriteAll(m_fd, bytes); }
    // Reads until text arrived (true) or 5 s passed; the bytes read are kept.
    bool Await(const std::string& text, int ms = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_seen.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            // Reads one byte at a time, so nothing behind the awaited text is taken from the line;
            // it stays there for the next Await.
            m_seen += plat::testing::ReadFor(m_fd, 1, int(left));
        }
        return true;
    }
    bool HungUp()
    {
        // A timeout counts as no hang-up, and so does a descriptor that is ready only because data
        // waits.
        plat::WaitFd w{m_fd, plat::kFdReadable, 0};
        return plat::WaitForAny({}, std::span(&w, 1), 5000) == WAIT_OBJECT_0 && (w.ready & plat::kFdHangup);
    }
    // What came since the last Take.
    std::string Take() { return std::exchange(m_seen, {}); }
    // Types a command line and returns what came until the result text.
    std::string Command(const std::string& line, const std::string& result)
    {
        // Await searches all the bytes kept so far, so an old OK would end the wait at once. This
        // drops what was already read, not what still waits in the line.
        Take();
        Type(line + "\r");
        EXPECT_TRUE(Await(result)) << line << " gave " << m_seen;
        return Take();
    }

private:
    int m_fd;
    std::string m_seen;
};

// Shared ownership lets a test keep the recorder it also hands to the modem.
std::shared_ptr<SimRecorder> Recorder(const std::string& ident = "MODEM RECORDER")
{
    RecorderConfig config;
    config.identification = ident;
    return std::make_shared<SimRecorder>(config);
}

}  // namespace

TEST(SimModem, AnswersCommandsWithEchoAndResultForms)
{
    ModemOnPty modem(kGuardMs);
    Terminal t(modem.SlavePath());
    struct Case {
        const char* line;
        const char* expected;  // the whole answer, echo included
    };
    // The lines run in this order on one modem, so settings carry over: after ATE0 the echo is
    // gone, and after ATV0 results are digits with a single carriage return. With echo on, two
    // carriage returns meet, the typed one and the one that opens the result.
    const Case cases[] = {
        {"AT", "AT\r\r\nOK\r\n"},
        {"at&f", "at&f\r\r\nOK\r\n"},
        {"ATX7", "ATX7\r\r\nERROR\r\n"},
        {"ATS7=30", "ATS7=30\r\r\nERROR\r\n"},
        {"ATE0", "ATE0\r\r\nOK\r\n"},
        {"ATS0=0", "\r\nOK\r\n"},
        {"noise AT", "\r\nOK\r\n"},       // the command starts at "AT"
        {"ATO", "\r\nNO CARRIER\r\n"},    // no call to go back to
        {"ATA", "\r\nNO CARRIER\r\n"},    // nothing rings
        {"ATD", "\r\nERROR\r\n"},
        {"ATV0", "0\r"},
        {"ATQ0X", "4\r"},
        {"ATZ", "\r\nOK\r\n"},            // back to echo and words, from the next line
        {"AT", "AT\r\r\nOK\r\n"},
    };
    // The whole answer serves as the awaited text and is then compared, so extra bytes in front of
    // it fail the case too.
    for (const Case& c : cases)
        EXPECT_EQ(t.Command(c.line, c.expected), c.expected) << c.line;
    // A line of 302 characters is refused. The next command awaits its own echo, so the refused
    // line must also have left echo on.
    EXPECT_NE(t.Command("AT" + std::string(300, 'E'), "ERROR").find("ERROR"), std::string::npos);
    // Q1 silences the result of its own line, so the echo is the only thing to wait for.
    t.Command("ATE0Q1", "ATE0Q1\r");
    // Typed without Command, which would wait in vain for a result.
    t.Type("ATH\r");
    EXPECT_EQ(t.Command("ATQ0", "OK\r\n"), "\r\nOK\r\n");  // nothing came while quiet
    EXPECT_EQ(modem.Modem().Commands().back(), "Q0");
}

TEST(SimModem, PhoneBookGivesEachOutcome)
{
    struct Case {
        CallOutcome outcome;
        const char* result;
    };
    // Recorder comes last because its CONNECT leaves the modem in a call, where typed bytes go to
    // the other end and are no longer commands.
    const Case cases[] = {
        {CallOutcome::Busy, "BUSY"},
        {CallOutcome::NoAnswer, "NO ANSWER"},
        {CallOutcome::NoDialtone, "NO DIALTONE"},
        {CallOutcome::NoCarrier, "NO CARRIER"},
        {CallOutcome::Recorder, "CONNECT 115200"},
    };
    ModemOnPty modem(kGuardMs);
    Terminal t(modem.SlavePath());
    t.Command("ATE0", "OK");
    int n = 0;
    for (const Case& c : cases) {
        const std::string number = "55" + std::to_string(n++);
        modem.Modem().AddNumber(number, {c.outcome, 30, Recorder()});
        EXPECT_NE(t.Command("ATDT " + number, c.result).find(c.result), std::string::npos) << c.result;
    }
    EXPECT_TRUE(modem.Modem().Online());
    // An unknown number finds no carrier; a key pressed while dialling aborts.
    modem.Modem().HangUpQuietly();
    t.Command("ATD999", "NO CARRIER");
    // BUSY is put off far beyond the time Await allows, so a NO CARRIER here comes from the abort.
    modem.Modem().AddNumber("777", {CallOutcome::Busy, 60000, nullptr});
    t.Type("ATD777\r");
    // The empty command types just a carriage return, which is the key press that aborts.
    t.Command("", "NO CARRIER");
}

TEST(SimModem, CarriesACallToTheRecorderAndEscapesBetweenGuardTimes)
{
    ModemOnPty modem(kGuardMs);
    Terminal t(modem.SlavePath());
    auto recorder = Recorder("ESCAPED");
    modem.Modem().AddNumber("1", {CallOutcome::Recorder, 0, recorder});
    t.Command("ATE0", "OK");
    t.Command("ATD1", "CONNECT 115200");

    const std::string request = Frame(1, "G00000");
    t.Type(request);
    // The answer's length field of 62 covers the identification padded with spaces: 7 characters
    // of ESCAPED and 55 spaces.
    EXPECT_TRUE(t.Await(Frame(1, "g00062ESCAPED" + std::string(55, ' '))));
    // Only bytes sent during the call count as relayed; the command lines before it do not appear.
    EXPECT_EQ(modem.Modem().Relayed(), request);

    // Pluses right after data, or followed by data, do not escape.
    for (const char* data : {"a+++", "+++b"}) {
        // Nothing sets this event, so the wait is a plain pause of two guard times. It gives the
        // silence an escape needs in front, so "+++b" can fail only through its b, and "a+++" only
        // through its a.
        CEvent(false, false).Wait(2 * kGuardMs);
        t.Take();
        t.Type(data);
        // Watches for four guard times, long enough for an OK that would follow the silence after
        // the pluses.
        EXPECT_FALSE(t.Await("OK", 4 * kGuardMs)) << data;
        EXPECT_TRUE(modem.Modem().Online()) << data;
    }

    CEvent(false, false).Wait(2 * kGuardMs);
    t.Take();
    t.Type("+++");
    EXPECT_TRUE(t.Await("\r\nOK\r\n"));
    // Online is false in command state although the call is still held; ATO goes back to it. After
    // ATH below there is no call left, and the same ATO gives NO CARRIER.
    EXPECT_FALSE(modem.Modem().Online());
    t.Command("ATO", "CONNECT 115200");
    EXPECT_TRUE(modem.Modem().Online());
    CEvent(false, false).Wait(2 * kGuardMs);
    t.Type("+++");
    EXPECT_TRUE(t.Await("OK"));
    t.Command("ATH", "OK");
    t.Command("ATO", "NO CARRIER");
}

TEST(SimModem, RingsAndAnswersByCommandOrByRegister)
{
    ModemOnPty modem(kGuardMs);
    Terminal t(modem.SlavePath());
    t.Command("ATE0", "OK");
    modem.Modem().Ring(2, Recorder());
    // Each ring is a line of its own with a line end before and after, so two line ends stand
    // between the words.
    EXPECT_TRUE(t.Await("RING\r\n\r\nRING"));
    t.Command("ATA", "CONNECT 115200");
    t.Type(Frame(1, "G00000"));
    EXPECT_TRUE(t.Await("g00062"));
    modem.Modem().HangUpQuietly();

    // S0 sets the ring on which the modem answers by itself: with 2, a single ring leaves it
    // offline, and a call of two rings connects without ATA.
    t.Command("ATS0=2", "OK");
    modem.Modem().Ring(1, Recorder());
    EXPECT_TRUE(t.Await("RING"));
    EXPECT_FALSE(modem.Modem().Online());
    modem.Modem().HangUpQuietly();
    modem.Modem().Ring(2, Recorder());
    EXPECT_TRUE(t.Await("CONNECT 115200"));
    EXPECT_TRUE(modem.Modem().Online());
}

TEST(SimModem, BridgesTwoModemsAndReportsTheHangUpOfTheOther)
{
    ModemOnPty caller(kGuardMs), called(kGuardMs);
    Terminal a(caller.SlavePath()), b(called.SlavePath());
    caller.Modem().AddNumber("42", {CallOutcome::Modem, 0, nullptr, &called.Modem()});
    a.Command("ATE0", "OK");
    b.Command("ATE0", "OK");
    b.Take();
    // Typed without Command, because CONNECT comes only after the other side answers, and that
    // happens further down in this same thread.
    a.Type("ATD42\r");
    EXPECT_TRUE(b.Await("RING"));
    b.Command("ATA", "CONNECT 115200");
    EXPECT_TRUE(a.Await("CONNECT 115200"));

    std::string all;
    // Covers the 256 byte values, among them zero, carriage return and the flow control
    // characters, so a line that changes or swallows one of them fails.
    for (int i = 0; i < 256; ++i)
        all += char(i);
    a.Take();
    b.Take();
    a.Type(all);
    EXPECT_TRUE(b.Await(all));
    b.Type("back");
    EXPECT_TRUE(a.Await("back"));

    // The called side dials out while its line is busy: the caller hears BUSY.
    ModemOnPty third(kGuardMs);
    Terminal c(third.SlavePath());
    third.Modem().AddNumber("42", {CallOutcome::Modem, 0, nullptr, &called.Modem()});
    c.Command("ATD42", "BUSY");

    // The caller ends the call, and the called side must learn of it by a result and leave the
    // online state.
    caller.Modem().HangUpQuietly();
    EXPECT_TRUE(b.Await("NO CARRIER"));
    EXPECT_FALSE(called.Modem().Online());
}

TEST(SimModem, AnAutoAnsweredCallBetweenTwoModemsStays)
{
    // The answer comes before the caller has taken the offer's result.
    ModemOnPty caller(kGuardMs), called(kGuardMs);
    Terminal a(caller.SlavePath()), b(called.SlavePath());
    caller.Modem().AddNumber("42", {CallOutcome::Modem, 0, nullptr, &called.Modem()});
    a.Command("ATE0", "OK");
    b.Command("ATE0S0=1", "OK");
    // Command may wait here, unlike in the test above: S0=1 answers on the first ring, so nobody
    // has to type ATA on the other terminal.
    a.Command("ATD42", "CONNECT 115200");
    EXPECT_TRUE(b.Await("CONNECT 115200"));
    b.Take();
    a.Type("ping");
    EXPECT_TRUE(b.Await("ping")) << b.Take();
    // Checked after data has passed, so a call that connects and is then dropped does not go
    // unnoticed.
    EXPECT_TRUE(called.Modem().Online());
}

TEST(SimModem, DroppedCarrierHangsUpTheLine)
{
    ModemOnPty modem(kGuardMs);
    Terminal t(modem.SlavePath());
    modem.Modem().AddNumber("1", {CallOutcome::Recorder, 0, Recorder()});
    t.Command("ATD1", "CONNECT");
    modem.DropCarrier();
    // The drop must reach the terminal as a hang-up of the descriptor, not merely as a changed
    // state in the modem.
    EXPECT_TRUE(t.HungUp());
    EXPECT_FALSE(modem.Modem().Online());
}

TEST(SimModemProgram, DialsItsPhoneBookOnAPseudoTerminal)
{
    plat::testing::ChildProcess program(plat::testing::BesideTestProgram("zeb-simmodem"),
                                        {"--pty", "--ident", "PROGRAM", "--number", "1=recorder", "--number",
                                         "2=busy@20"});
    // The program prints the path of its pseudo-terminal as its first line; only then can the test
    // open it.
    const std::string path = program.NextLine();
    ASSERT_FALSE(path.empty());
    Terminal t(path);
    t.Command("ATE0", "OK");
    t.Command("ATD2", "BUSY");
    t.Command("ATD1", "CONNECT 115200");
    t.Type(Frame(1, "G00000"));
    EXPECT_TRUE(t.Await("g00062PROGRAM"));

    const auto bad = plat::testing::RunToEnd(plat::testing::BesideTestProgram("zeb-simmodem"),
                                             {"--pty", "--number", "1=nowhere"});
    // An outcome the program does not know ends it with 2, and the message repeats the word.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("nowhere"), std::string::npos);
}
