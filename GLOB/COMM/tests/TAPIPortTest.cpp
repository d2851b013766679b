// The modem port over simulated modems on pseudo-terminals: dialling the
// simulated recorder, the outcomes of a call, waiting for calls, a call
// between two modems, and hanging up.
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "ModemTestSupport.h"

#include "COMM/config/PropertyMap.h"
#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/tapi/TAPIResults.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/modem/ModemOnPty.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

using namespace comm;
using namespace commtest;

namespace {

constexpr int kModemGuardMs = 50;  // below the port's lowered guard time

// The modem list of this process's modem manager, written before it starts:
// the devices are links that each test points at its own modems.
class ModemBench {
public:
    // Built on first use and kept for the whole process, because the modem manager reads its list
    // once. Tests therefore change where the links point and leave the keys alone.
    static ModemBench& Get()
    {
        static ModemBench bench;
        return bench;
    }

    void Point(int link, const std::string& target)
    {
        const std::string path = Link(link);
        // A link cannot be created over an existing one, so the old one goes first. Removing a
        // path that does not exist is no error, which covers the first use.
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
    }

private:
    ModemBench()
    {
        // Needed only while the constructor writes the keys and starts the manager, which has read
        // the list by the time the variable goes out of scope.
        plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", m_dir.Path());
        WriteModemKeys(0, "Modem 1", Link(0));
        WriteModemKeys(1, "Modem 2", Link(1));
        // Uses the same tty as "Modem 1" but adds a set-up command that the simulated modem
        // refuses.
        WriteModemKeys(2, "Modem ERROR", Link(0), "AT+BOGUS");
        WriteModemKeys(3, "Gone", m_dir.File("no-such-tty"));
        // Link 2 has no target until a test points it at a pseudo-terminal where the test itself
        // plays the modem.
        WriteModemKeys(4, "Fake Modem", Link(2));
        EXPECT_EQ(CTAPIPort::InitTAPIApp(), kOk);
    }

    std::string Link(int i) const { return m_dir.File("tty" + std::to_string(i)); }

    plat::testing::TempDir m_dir;
};

std::shared_ptr<sim::SimRecorder> Recorder(const std::string& ident = "MODEM RECORDER")
{
    sim::RecorderConfig config;
    config.identification = ident;
    return std::make_shared<sim::SimRecorder>(config);
}

// An open or close job with a caller word.
struct WordJob {
    CEvent event{false, true};
    DWORD word = 0;
    // Holds pointers to the two members above, so a WordJob must stay in place while its job runs.
    CommResTp res{&event, &word};

    // The port's thread writes the plain word while the test reads it, hence the atomic access.
    DWORD Word() { return std::atomic_ref<DWORD>(word).load(); }
    // The event is set at every change of the word; the job has ended when it reads idle.
    DWORD Result(DWORD ms = 20000)
    {
        // The unsigned difference taken from this start stays right when the tick count wraps
        // round.
        const DWORD start = Millis();
        while (Word() != kStatusNone) {
            if (Millis() - start > ms) {
                ADD_FAILURE() << "the job did not end";
                break;
            }
            // A change of status also ends this wait, so the word is looked at again each time.
            // Each wait may last the full ms, so a stuck job can take about twice that long to be
            // reported.
            event.Wait(ms);
        }
        return res.m_EndResult;
    }
};

// Runs a request of the recorder's ASCII telegrams; the reply payload lands in reply.
DWORD ExchangeOverModem(CPort& port, const std::string& request, std::string& reply)
{
    TestConnection* conn = TestConnection::Make(&port, 97, 1);
    CEvent event(false, true);
    CommResTp res(&event);
    // DoJob gets a writable pointer, so it works on a copy of the request.
    std::string bytes = request;
    const DWORD result = conn->DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, 2000, nullptr, 1, 0);
    reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    conn->Destroy();
    return result;
}

PortState StateOf(CPort& port)
{
    PortState state = PortNotInitialized;
    port.Status(state, nullptr, 0);
    return state;
}

bool SentInit(sim::SimModem& modem)
{
    // Shows that the set-up command has reached the modem, not that the port has read the answer.
    return Eventually([&] { return !modem.Commands().empty(); });
}

class TAPIPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link has to lead to this test's modem before a port opens it, since the manager
        // knows only the link's path.
        bench.Point(0, modem.SlavePath());
        modem.Modem().AddNumber("0815", {sim::CallOutcome::Recorder, 200, recorder});
    }

    std::unique_ptr<CTAPIPort> MakePort(const char* config = "Linename=Modem 1")
    {
        auto port = std::make_unique<CTAPIPort>();
        EXPECT_EQ(port->Init(config), kOk);
        return port;
    }

    // Members go in reverse order, so the lowered waits outlast the modem. Ports are locals of the
    // tests and are gone before either.
    LoweredModemWaits waits;
    ModemBench& bench = ModemBench::Get();
    sim::ModemOnPty modem{kModemGuardMs};
    std::shared_ptr<sim::SimRecorder> recorder = Recorder();
};

}  // namespace

TEST_F(TAPIPortTest, DialsTheRecorderRunsAJobAndHangsUp)
{
    auto port = MakePort();
    EXPECT_EQ(port->MaxIdleTime(), 1000u);
    WordJob open;
    ASSERT_EQ(port->StartOpenJob(open.res, "0815"), kOk);
    // Read right after the start: the word already says dialling when StartOpenJob returns.
    EXPECT_EQ(open.Word(), 0xA0078u);  // dialling
    EXPECT_EQ(open.Result(), kOk);
    EXPECT_EQ(open.Word(), 0xA0000u);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(port->GetPhoneNr(), "0815");
    // The modem records its commands without the leading AT.
    EXPECT_EQ(modem.Modem().Commands().at(0), "E0V1Q0");
    EXPECT_EQ(modem.Modem().Commands().at(1), "D0815");

    std::string reply;
    ASSERT_EQ(ExchangeOverModem(*port, "G00000", reply), kOk);
    EXPECT_EQ(reply.substr(0, 6), "g00062");
    // The literal is split because "\x02" would otherwise take the digits after it into the
    // escape. The last three digits match the sum of the bytes between the control characters: 48
    // + 49 + 71 + 5 * 48 = 408, and 408 - 256 = 152.
    EXPECT_EQ(modem.Modem().Relayed(), "\x02" "01G00000152\x03");

    WordJob close;
    ASSERT_EQ(port->StartCloseJob(close.res), kOk);
    EXPECT_EQ(close.Word(), 0xA008Cu);  // hanging up
    EXPECT_EQ(close.Result(), kOk);
    EXPECT_EQ(close.Word(), 0xA0000u);
    EXPECT_EQ(StateOf(*port), PortClosed);
    EXPECT_EQ(port->GetPhoneNr(), "");
    // The pseudo-terminal has no modem lines: the modem was escaped and told to hang up.
    EXPECT_FALSE(modem.Modem().Online());
    // The hang-up command is recorded among the commands, while the escape that precedes it was
    // sent as data and so shows up in the relayed bytes.
    EXPECT_EQ(modem.Modem().Commands().back(), "H");
    EXPECT_NE(modem.Modem().Relayed().find("+++"), std::string::npos);
}

TEST_F(TAPIPortTest, EachOutcomeEndsTheOpenWithItsCodeAndTheNextOpenWorks)
{
    // Shortens the time a dial may take, so the number that stays silent fails soon.
    LoweredModemWaits shortDial(1000);
    auto& book = modem.Modem();
    book.AddNumber("1", {sim::CallOutcome::Busy, 0, nullptr});
    book.AddNumber("2", {sim::CallOutcome::NoAnswer, 0, nullptr});
    book.AddNumber("3", {sim::CallOutcome::NoDialtone, 0, nullptr});
    book.AddNumber("4", {sim::CallOutcome::NoCarrier, 0, nullptr});
    book.AddNumber("5", {sim::CallOutcome::Busy, 600000, nullptr});  // silence
    struct Case {
        const char* line;
        const char* number;
        DWORD code;
    };
    // Silence on number 5 ends with the same code as the modem's own NO ANSWER on number 2. "Modem
    // ERROR" fails at its set-up, before any dialling, and "Gone" has no tty to open.
    const Case cases[] = {
        {"Modem 1", "1", kTapiBusy},
        {"Modem 1", "2", 0xC00CA},
        {"Modem 1", "3", 0xC00CC},
        {"Modem 1", "4", 0xC00C8},
        {"Modem 1", "5", 0xC00CA},
        {"Modem ERROR", "1", 0xC0065},
        {"Gone", "1", 0xC006B},
    };
    for (const Case& c : cases) {
        auto port = MakePort(("Linename=" + std::string(c.line)).c_str());
        EXPECT_EQ(port->Open(c.number), c.code) << c.line << " " << c.number;
        EXPECT_EQ(StateOf(*port), PortClosed) << c.number;
        EXPECT_EQ(port->ConvertToHndl(), -1);
        // One outcome is enough to show that a failed open leaves the port usable: the second open
        // and its close run on the same object.
        if (c.code == kTapiBusy) {
            // The same port opens next time.
            EXPECT_EQ(port->Open("0815"), kOk);
            EXPECT_EQ(port->Close(), kOk);
        }
    }
    // A tty in use.
    auto holder = MakePort();
    WordJob waiting;
    // Waiting for a call keeps the tty taken, so the second port on the same modem is refused
    // before it can dial.
    ASSERT_EQ(holder->StartOpenJob(waiting.res, nullptr), kOk);
    auto second = MakePort();
    EXPECT_EQ(second->Open("1"), 0xC006Fu);
    EXPECT_EQ(StateOf(*second), PortClosed);
}

TEST_F(TAPIPortTest, WaitsForACallAndAnswersTheRing)
{
    auto port = MakePort();
    WordJob open;
    ASSERT_EQ(port->StartOpenJob(open.res, ""), kOk);  // an empty number waits as none does
    ASSERT_TRUE(SentInit(modem.Modem()));
    EXPECT_TRUE(Eventually([&] { return StateOf(*port) == PortWaitingForCall; }));
    // The state alone is not enough to ring: the word changes once the modem's answer to the
    // set-up has been read, and an earlier RING would be lost.
    ASSERT_TRUE(Eventually([&] { return open.Word() == 0xA0064u; }));
    modem.Modem().Ring(1, Recorder("CALLER"));
    EXPECT_EQ(open.Result(), kOk);
    EXPECT_TRUE(port->IsOpen());
    // No number was dialled, so an answered call leaves it empty.
    EXPECT_EQ(port->GetPhoneNr(), "");
    std::string reply;
    ASSERT_EQ(ExchangeOverModem(*port, "G00000", reply), kOk);
    // The caller's identification follows the six characters at the start of the reply.
    EXPECT_EQ(reply.substr(6, 6), "CALLER");
    EXPECT_EQ(port->Close(), kOk);
}

// A RING before the modem's answer to its set-up would be passed over: the
// job says "waiting for a call" once the line can answer.
TEST_F(TAPIPortTest, AWaitIsReportedOnceTheModemTookItsSetUp)
{
    // The test plays the modem by hand here, so it can hold back the OK and look at the word in
    // between.
    plat::testing::PtyPair pty;
    ModemBench::Get().Point(2, pty.SlavePath());
    Peer modem(pty.Master());
    CTAPIPort port;
    ASSERT_EQ(port.Init("Linename=Fake Modem"), kOk);
    WordJob open;
    ASSERT_EQ(port.StartOpenJob(open.res, nullptr), kOk);
    EXPECT_EQ(modem.Read(9), "ATE0V1Q0\r");
    // The set-up has been sent but not answered, so the job may report no more than busy.
    EXPECT_EQ(open.Word(), kStatusBusy) << "waiting reported before the modem took its set-up";
    modem.Write("\r\nOK\r\n");
    ASSERT_TRUE(Eventually([&] { return open.Word() == 0xA0064u; }));
    modem.Write("\r\nRING\r\n");
    EXPECT_EQ(modem.Read(4), "ATA\r");
    modem.Write("\r\nCONNECT 9600\r\n");
    EXPECT_EQ(open.Result(), kOk);
}

TEST_F(TAPIPortTest, CancelsWhileWaitingAndWhileDialling)
{
    auto port = MakePort();
    {
        WordJob open;
        ASSERT_EQ(port->StartOpenJob(open.res, nullptr), kOk);
        // The cancel should meet a line that is already in use, not one still to be opened.
        ASSERT_TRUE(SentInit(modem.Modem()));
        ASSERT_EQ(open.res.CancelJob(), kOk);
        EXPECT_EQ(open.Result(), kOk);  // the wait ends with what closing the line gave
        EXPECT_EQ(StateOf(*port), PortClosed);
    }
    modem.Modem().AddNumber("777", {sim::CallOutcome::Busy, 600000, nullptr});
    WordJob open;
    ASSERT_EQ(port->StartOpenJob(open.res, "777"), kOk);
    // The list is not empty here, since the first half of the test already sent a set-up to this
    // modem.
    ASSERT_TRUE(Eventually([&] { return modem.Modem().Commands().back() == "D777"; }));
    ASSERT_EQ(open.res.CancelJob(), kOk);
    // Unlike the cancelled wait above, a cancelled dial ends with the code for a cancel.
    EXPECT_EQ(open.Result(), kJobCancelled);
    EXPECT_EQ(StateOf(*port), PortClosed);
    // The modem must have been left ready: the same port dials again at once.
    EXPECT_EQ(port->Open("0815"), kOk);
}

TEST_F(TAPIPortTest, EveryByteValueCrossesACallBetweenTwoModems)
{
    sim::ModemOnPty other(kModemGuardMs);
    bench.Point(1, other.SlavePath());
    modem.Modem().AddNumber("42", {sim::CallOutcome::Modem, 0, nullptr, &other.Modem()});
    auto called = MakePort("Linename=Modem 2");
    WordJob waiting;
    ASSERT_EQ(called->StartOpenJob(waiting.res, nullptr), kOk);
    // Dialling has to wait until the called side is ready, or there would be nobody to answer the
    // ring.
    ASSERT_TRUE(SentInit(other.Modem()));
    ASSERT_TRUE(Eventually([&] { return StateOf(*called) == PortWaitingForCall; }));
    auto caller = MakePort();
    ASSERT_EQ(caller->Open("42"), kOk);
    EXPECT_EQ(waiting.Result(), kOk);

    // A dummy-protocol job, answered through the other port.
    CConnection* conn = TestConnection::Make(caller.get(), 15);
    AsyncJob job;
    ASSERT_EQ(job.Start(conn, "ping", 10000), kOk);
    // Gathers pieces until n bytes are there, since one Rcv may return only part of them. If they
    // do not come in time it returns what it has, and the comparison at the caller fails.
    auto receive = [](CPort& port, size_t n) {
        std::string got;
        Eventually([&] {
            BYTE buf[8192];
            DWORD count = 0;
            if (port.Rcv(buf, sizeof buf, count, 0) == kOk)
                got.append(reinterpret_cast<char*>(buf), count);
            return got.size() >= n;
        });
        return got;
    };
    EXPECT_EQ(receive(*called, 4), "ping");
    DWORD sent = 0;
    std::string pong = "pong";
    ASSERT_EQ(called->Send(pong.data(), 4, sent, nullptr, 0), kOk);
    EXPECT_EQ(job.Result(), kOk);
    EXPECT_EQ(job.Reply(), "pong");

    // A reply is taken until the time-out plus twice the idle time of 1000 ms.
    AsyncJob late;
    ASSERT_EQ(late.Start(conn, "late", 100), kOk);
    EXPECT_EQ(receive(*called, 4), "late");
    // The reply comes about 600 ms after the request, past the time-out of 100 ms but well within
    // 100 + 2 * 1000 = 2100 ms.
    CEvent(false, false).Wait(600);
    ASSERT_EQ(called->Send(pong.data(), 4, sent, nullptr, 0), kOk);
    EXPECT_EQ(late.Result(), kOk);

    std::string all;
    // 64 * 1024 bytes hold each value from 0 to 255 exactly 256 times, so control characters that
    // a tty might act on are among them.
    for (int i = 0; all.size() < 64 * 1024; ++i)
        all += char(i & 0xFF);
    ASSERT_EQ(caller->Send(all.data(), DWORD(all.size()), sent, nullptr, 0), kOk);
    EXPECT_EQ(receive(*called, all.size()), all);
    // Reversed, so that bytes echoed from the first transfer could not pass for this one.
    std::string back(all.rbegin(), all.rend());
    ASSERT_EQ(called->Send(back.data(), DWORD(back.size()), sent, nullptr, 0), kOk);
    EXPECT_EQ(receive(*caller, back.size()), back);

    EXPECT_EQ(caller->Close(), kOk);
    EXPECT_EQ(called->Close(), kOk);
}

TEST_F(TAPIPortTest, ACarrierLostOnAnOpenLineBreaksIt)
{
    auto port = MakePort();
    ASSERT_EQ(port->Open("0815"), kOk);
    modem.DropCarrier();
    std::string reply;
    EXPECT_EQ(ExchangeOverModem(*port, "G00000", reply), kLineBroken);
    DWORD code = 0;
    // The break outlasts the job that met it: the port still reports it with the same code until
    // it is closed.
    EXPECT_TRUE(port->LineBroken(code));
    EXPECT_EQ(code, kLineBroken);
    EXPECT_EQ(port->Close(), kOk);
    EXPECT_EQ(StateOf(*port), PortClosed);
}

TEST(TAPIPortFake, HangsUpByDroppingDTRAndSeesTheCarrierGo)
{
    LoweredModemWaits waits;
    // Called for its effect: it writes the modem list and starts the manager that the ports share.
    ModemBench::Get();
    auto fake = std::make_shared<FakeSerialLine>();
    // The manager is static, so this factory would serve later tests as well; it is reset at the
    // end.
    CTAPIPort::m_TAPIApp.SetLineFactory([fake] { return ForwardTo(fake); });
    CTAPIPort port;
    ASSERT_EQ(port.Init("Linename=Fake Modem"), kOk);
    Peer modem(fake->PeerFd());
    WordJob open;
    ASSERT_EQ(port.StartOpenJob(open.res, "1"), kOk);
    EXPECT_EQ(modem.Read(9), "ATE0V1Q0\r");
    modem.Write("\r\nOK\r\n");
    EXPECT_EQ(modem.Read(5), "ATD1\r");
    modem.Write("\r\nCONNECT 9600\r\n");
    EXPECT_EQ(open.Result(), kOk);

    // DCD drops where the driver reports it.
    fake->SetCarrier(false);
    std::string reply;
    EXPECT_EQ(ExchangeOverModem(port, "G00000", reply), kLineBroken);

    WordJob close;
    ASSERT_EQ(port.StartCloseJob(close.res), kOk);
    // The job's telegram may have gone out before the carrier was checked.
    std::string heard;
    // Reads byte by byte until the text ends in "AT\r", because bytes of the failed job may stand
    // before it. The length check keeps the subtraction from wrapping on a short text.
    while (heard.size() < 3 || heard.substr(heard.size() - 3) != "AT\r") {
        const std::string more = modem.Read(1);
        ASSERT_FALSE(more.empty()) << "no AT after " << heard;
        heard += more;
    }
    modem.Write("\r\nOK\r\n");
    EXPECT_EQ(close.Result(), kOk);
    // Two rounds of up and down: the first drop hangs up, and the line is finally given back with
    // DTR low.
    EXPECT_EQ(fake->DtrChanges(), (std::vector<bool>{true, false, true, false}));
    CTAPIPort::m_TAPIApp.SetLineFactory(nullptr);
}

TEST(TAPIPortPty, ResultsLeftInTheTtyAreNotAnswersToTheNewCall)
{
    // A port given up without waiting for its modem leaves its results behind.
    LoweredModemWaits waits;
    plat::testing::PtyPair pty;
    ModemBench::Get().Point(2, pty.SlavePath());
    Peer modem(pty.Master());
    // Written before the port opens the tty. Taken as answers, the old OK would pass for the
    // set-up's and the old NO CARRIER would end the new call.
    modem.Write("\r\nOK\r\n\r\nNO CARRIER\r\n");
    CTAPIPort port;
    ASSERT_EQ(port.Init("Linename=Fake Modem"), kOk);
    WordJob open;
    ASSERT_EQ(port.StartOpenJob(open.res, "1"), kOk);
    EXPECT_EQ(modem.Read(9), "ATE0V1Q0\r");
    modem.Write("\r\nOK\r\n");
    EXPECT_EQ(modem.Read(5), "ATD1\r");
    modem.Write("\r\nCONNECT 9600\r\n");
    EXPECT_EQ(open.Result(), kOk);
}

TEST(TAPIPortConfig, TakesItsLineFromTheServersCommandText)
{
    ModemBench::Get();
    // The server's command to wait for calls on a modem.
    const std::string text = "CTAPIPORT(Linename=Modem 1)";
    // The length 8 is given because the header contains zero bytes, at which a plain literal would
    // end. Its fifth byte, 0x1D, is 29: the 27 characters of the text plus the two closing zeros.
    // With the header that makes 37.
    const std::string block = std::string("\x00\x00\x01\x00\x1D\x00\x00\x00", 8) + text + std::string(2, '\0');
    EXPECT_EQ(block.size(), 37u);
    EXPECT_EQ(block[4], char(text.size() + 2));
    std::string name, config;
    // Starts after the eight header bytes; the first closing zero ends the text.
    ParsePortAndConfig(block.c_str() + 8, name, config);
    EXPECT_EQ(name, "CTAPIPORT");
    EXPECT_EQ(config, "Linename=Modem 1");
    CTAPIPort port;
    EXPECT_EQ(port.Init(config.c_str()), kOk);
    CTAPIPort unnamed, unknown;
    // A configuration without a Linename and one whose name differs only in case fail alike, as
    // names are compared exactly.
    EXPECT_EQ(unnamed.Init("Baudrate=9600"), kTapiNoLineName);
    EXPECT_EQ(unknown.Init("Linename=modem 1"), kTapiNoLineName);

    // An unknown name is refused by the lookup. A known one gets as far as the dialog and fails
    // there, because no interface is registered.
    EXPECT_EQ(CTAPIPort::ConfigDialog(std::string("No such modem"), nullptr), kTapiNoLineName);
    EXPECT_EQ(CTAPIPort::ConfigDialog(std::string("Modem 1"), nullptr), kTapiUnknownError);
    EXPECT_FALSE(port.ConnectedToISDN());
}

TEST_F(TAPIPortTest, ADestroyedPortGivesItsModemUpAtOnce)
{
    modem.Modem().AddNumber("777", {sim::CallOutcome::Busy, 600000, nullptr});
    struct Case {
        const char* number;  // waiting, dialling, connected
        DWORD result;
    };
    for (const Case& c : {Case{nullptr, kPortDestroyed}, Case{"777", kPortDestroyed}, Case{"0815", kOk}}) {
        auto port = MakePort();
        WordJob open;
        ASSERT_EQ(port->StartOpenJob(open.res, c.number), kOk);
        // A connected port's open job has ended before the port goes, so it keeps kOk. The other
        // two are still running and are ended by the destructor.
        if (c.result == kOk) {
            EXPECT_EQ(open.Result(), kOk);
        }
        const DWORD start = Millis();
        port.reset();  // no hang-up: the tty is released without waiting for the modem
        EXPECT_LT(Millis() - start, 3000u);
        // With no time allowed, the job must already have its result when the destructor returns.
        EXPECT_EQ(open.Result(0), c.result);
        // The next port has the tty (else its open would find it in use).
        modem.Modem().HangUpQuietly();
        auto next = MakePort();
        WordJob again;
        EXPECT_EQ(next->StartOpenJob(again.res, nullptr), kOk) << (c.number ? c.number : "waiting");
    }
}
