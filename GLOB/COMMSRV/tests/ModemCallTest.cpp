// A client asks the server to wait for calls on a modem line; callers dial
// in through other simulated modems, and a lost carrier, or a call the
// server cannot take, leaves the line waiting for the next caller.
#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/redirector/RedirTiming.h"
#include "COMM/tapi/ModemWaits.h"
#include "COMM/tapi/TAPIResults.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Tick.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/DescriptorsTaken.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/testing/UniqueFd.h"
#include "SIM/modem/ModemOnPty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <thread>

using namespace comm;
using namespace srvtest;

namespace {

constexpr int kModemGuardMs = 50;  // below the port's lowered guard time

// The modem list is read once a process: each modem's device is a link in a
// folder of the process, which every test points at its own simulated modem.
std::string ModemLink(int index, const std::string& device)
{
    static const plat::testing::TempDir links;
    const std::string link = links.File("modem" + std::to_string(index + 1));
    std::filesystem::remove(link);
    std::filesystem::create_symlink(device, link);
    return link;
}

void WriteModem(int index, const std::string& name, const std::string& device)
{
    const std::string key = "SOFTWARE\\Veltrax\\Zeb\\Modems\\" + std::to_string(index);
    plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Name", name);
    plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "Device", device);
}

// The modem waits of this process, lowered for the simulated modems.
struct LoweredWaits {
    LoweredWaits()
    {
        ModemWaitsTp& w = ModemWaits();
        w.dialMs = 5000;
        w.dtrDropMs = 50;
        w.hangUpReplyMs = 300;
        w.guardMs = 400;  // above the simulated modem's, so the escape is over before ATH
    }
    ~LoweredWaits()
    {
        ModemWaitsTp& w = ModemWaits();
        w.dialMs = 60000;
        w.dtrDropMs = 1000;
        w.hangUpReplyMs = 1000;
        w.guardMs = 1000;
    }
};

// A line that falls silent is found out sooner: a reply is sent again after
// 1.3 s, a modem's set-up is given 3 s. The hang-up takes its usual seconds.
struct QuickLineFailures {
    QuickLineFailures()
    {
        redir::RedirWaits().sendExtraMs = 300;
        ModemWaits().initReplyMs = 3000;
        ModemWaits().hangUpReplyMs = 1000;
    }
    ~QuickLineFailures()
    {
        redir::RedirWaits().sendExtraMs = 30000;
        ModemWaits().initReplyMs = 5000;
    }
};

// Another client asks for a keep-alive every 50 ms, each answer timed, until Stop.
class KeepAlives {
public:
    using Clock = std::chrono::steady_clock;

    explicit KeepAlives(CRedirConnection* conn) : m_thread([this, conn] { Ask(conn); }) {}
    ~KeepAlives() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // After Stop.
    Clock::duration Longest() const { return m_longest; }
    size_t Asked() const { return m_asked; }

private:
    void Ask(CRedirConnection* conn)
    {
        while (!m_stop) {
            const Clock::time_point start = Clock::now();
            EXPECT_EQ(conn->RedirSrv_ReportAliveState(), kOk);
            m_longest = std::max(m_longest, Clock::now() - start);
            ++m_asked;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::atomic<bool> m_stop{false};
    Clock::duration m_longest{};
    size_t m_asked = 0;
    std::thread m_thread;
};

// A caller's program: dials through its modem and talks over a framed link.
struct Caller {
    // A failure stops the test (ASSERT_NO_FATAL_FAILURE): nothing is asked of
    // a line that did not open.
    void Call(const char* line, const char* number)
    {
        port = std::make_unique<CTAPIPort>();
        ASSERT_EQ(port->Init(line), kOk);
        ASSERT_EQ(port->Open(number), kOk);
        ASSERT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
        ASSERT_EQ(conn->StartDataTransfer(0), kOk);
    }
    ~Caller()
    {
        if (conn)
            conn->StopDataTransfer();
    }
    std::unique_ptr<CTAPIPort> port;
    CRedirConnection* conn = nullptr;
};

// The library's clock running with the real one, set forward on demand (the
// server retries a failed wait only after a minute).
std::atomic<DWORD> s_clockAhead{0};
DWORD ClockAhead() { return ::GetTickCount() + s_clockAhead; }

struct ClockSetForward {
    ClockSetForward() { SetTickSource(ClockAhead); }
    ~ClockSetForward()
    {
        SetTickSource(nullptr);
        s_clockAhead = 0;
    }
    void Advance(DWORD ms) { s_clockAhead += ms; }
};

// Whether text arrives on the line within ms (scaled as Eventually's bound).
bool Arrives(int fd, const std::string& text, int ms)
{
    const auto end = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::milliseconds(ms));
    std::string seen;
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
        seen += plat::testing::ReadFor(fd, 1, 100);
    return seen.find(text) != std::string::npos;
}

// The set-ups a modem took: a line armed to wait for calls starts with one.
size_t SetUps(sim::ModemOnPty& modem)
{
    const std::vector<std::string> commands = modem.Modem().Commands();
    return size_t(std::count(commands.begin(), commands.end(), commands.front()));
}

}  // namespace

class ModemCallTest : public ServerEnvTest {
protected:
    void SetUp() override
    {
        // Links, so that a line can be given a new modem.
        WriteModem(0, "Modem 1", ModemLink(0, answering.SlavePath()));
        WriteModem(1, "Modem 2", ModemLink(1, first.SlavePath()));
        WriteModem(2, "Modem 3", ModemLink(2, second.SlavePath()));
        WriteModem(3, "Modem 4", ModemLink(3, replacement.SlavePath()));
        ASSERT_EQ(CTAPIPort::InitTAPIApp(), kOk);
        first.Modem().AddNumber("42", {sim::CallOutcome::Modem, 0, nullptr, &answering.Modem()});
        second.Modem().AddNumber("42", {sim::CallOutcome::Modem, 0, nullptr, &replacement.Modem()});
        HoldServicePort();
        server.Start();
    }

    LoweredWaits waits;
    sim::ModemOnPty answering{kModemGuardMs}, replacement{kModemGuardMs}, first{kModemGuardMs},
        second{kModemGuardMs};
    commsrv::CSrvThread server{true};
};

TEST_F(ModemCallTest, ACallerReachesTheServerAndTheLineWaitsAgainAfterItsCarrierGoes)
{
    Client owner;
    ASSERT_NE(owner.conn, nullptr);
    DWORD id = 0;
    ASSERT_EQ(owner.conn->RedirSrv_WaitForCall("CTAPIPORT", "Linename=Modem 1", id), kOk);
    EXPECT_NE(id, 0xFFFFFFFFu);
    ASSERT_TRUE(Eventually([&] { return !answering.Modem().Commands().empty(); }));  // its line is set up
    const size_t entries = server.EntryCount();
    {
        Caller caller;
        ASSERT_NO_FATAL_FAILURE(caller.Call("Linename=Modem 2", "42"));
        EXPECT_EQ(caller.conn->RedirSrv_ReportAliveState(), kOk);
        // The server's line loses its carrier; the line's device now leads to another modem.
        ModemLink(0, replacement.SlavePath());
        answering.DropCarrier();
    }
    // The entry stays, its wait armed again: the next caller gets through.
    ASSERT_TRUE(Eventually([&] { return !replacement.Modem().Commands().empty(); }));
    Caller next;
    ASSERT_NO_FATAL_FAILURE(next.Call("Linename=Modem 3", "42"));
    EXPECT_EQ(next.conn->RedirSrv_ReportAliveState(), kOk);
    EXPECT_EQ(server.EntryCount(), entries);
}

// Out of descriptors the server cannot make the connection of a call it
// answered: it hangs up, and the line waits for the next caller.
TEST_F(ModemCallTest, ACallTheServerCannotTakeIsHungUpAndTheLineWaitsAgain)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "needs every descriptor taken, which the sanitizer runtime cannot bear";
#endif
    ClockSetForward clock;
    second.Modem().AddNumber("43", {sim::CallOutcome::Modem, 0, nullptr, &answering.Modem()});
    Client owner;
    ASSERT_NE(owner.conn, nullptr);
    DWORD id = 0;
    ASSERT_EQ(owner.conn->RedirSrv_WaitForCall("CTAPIPORT", "Linename=Modem 1", id), kOk);
    ASSERT_TRUE(Eventually([&] { return !answering.Modem().Commands().empty(); }));
    const size_t entries = server.EntryCount();

    // A caller typing at modem 2, whose line is open before the descriptors go.
    plat::testing::UniqueFd caller(::open(first.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_GE(caller.Get(), 0);
    {
        plat::testing::DescriptorsTaken taken;
        ASSERT_TRUE(taken.AllTaken());
        ASSERT_TRUE(plat::testing::WriteAll(caller.Get(), "ATD42\r"));
        ASSERT_TRUE(Arrives(caller.Get(), "CONNECT", 10000));
        EXPECT_TRUE(Arrives(caller.Get(), "NO CARRIER", 10000)) << "the server kept the call it could not take";
    }
    // The line's wait is armed again: when the call ended, if the descriptors
    // were back by then, else by a housekeeping a minute after the failed try
    // (which may have come after a first move of the clock). Once the modem
    // took its set-up the line answers (its OK comes before any RING). The
    // owner reports alive meanwhile, or its entry and the line would go as idle.
    ASSERT_TRUE(Eventually([&] {
        EXPECT_EQ(owner.conn->RedirSrv_ReportAliveState(), kOk);
        clock.Advance(120000);
        PassHousekeeping(server);
        return SetUps(answering) > 1;
    }));

    Caller next;
    ASSERT_NO_FATAL_FAILURE(next.Call("Linename=Modem 3", "43"));
    EXPECT_EQ(next.conn->RedirSrv_ReportAliveState(), kOk);
    // The system port may still wait for its pause to end after the descriptors came back.
    EXPECT_TRUE(Eventually([&] { return server.EntryCount() == entries; }));
}

// A modem that takes no set-up holds nobody: the server serves its other
// clients while the line is being armed, and the client that asked for the
// line is answered with the modem's failure.
TEST_F(ModemCallTest, AModemThatDoesNotAnswerHoldsNoOtherClient)
{
    plat::testing::ChildProcess modem(plat::testing::BesideTestProgram("zeb-simmodem"), {"--pty"});
    const std::string path = modem.NextLine();
    ASSERT_FALSE(path.empty());
    ModemLink(3, path);
    ASSERT_EQ(::kill(modem.Pid(), SIGSTOP), 0);

    Client owner, other;
    ASSERT_NE(owner.conn, nullptr);
    ASSERT_NE(other.conn, nullptr);
    DWORD result = kOk;
    KeepAlives alive(other.conn);
    std::thread asking([&] {
        DWORD id = 0;
        result = owner.conn->RedirSrv_WaitForCall("CTAPIPORT", "Linename=Modem 4", id);
    });
    asking.join();
    alive.Stop();
    modem.Kill(SIGKILL);
    EXPECT_GT(alive.Asked(), 10u) << "the line's set-up took its time";
    EXPECT_LT(alive.Longest(), std::chrono::seconds(1));
    EXPECT_EQ(result, kTapiOperationFailed);
    EXPECT_TRUE(Eventually([&] { return server.EntryCount() == 3; })) << "the line that never waited is not kept";
}

// A call whose reply the server cannot deliver any more breaks its line, and
// the line is hung up. A modem that no longer answers holds nobody while it
// is: the line waits for calls again once the modem answers again.
TEST_F(ModemCallTest, HangingUpAtASilentModemHoldsNoOtherClient)
{
    QuickLineFailures quick;
    second.Modem().AddNumber("43", {sim::CallOutcome::Modem, 0, nullptr, &answering.Modem()});
    plat::testing::PtyPair unanswered;  // a modem that takes no set-up
    ModemLink(3, unanswered.SlavePath());
    Client owner, other;
    ASSERT_NE(owner.conn, nullptr);
    ASSERT_NE(other.conn, nullptr);
    DWORD id = 0;
    ASSERT_EQ(owner.conn->RedirSrv_WaitForCall("CTAPIPORT", "Linename=Modem 1", id), kOk);
    ASSERT_EQ(other.conn->RedirSrv_ReportAliveState(), kOk);  // its call is taken: it counts
    const size_t entries = server.EntryCount();
    Caller caller;
    ASSERT_NO_FATAL_FAILURE(caller.Call("Linename=Modem 2", "42"));

    // The caller asks for a line that never arms: the server answers once
    // that arm failed, by when the modem of the call has fallen silent.
    KeepAlives alive(other.conn);
    std::thread asking([&] {
        DWORD unused = 0;
        caller.conn->RedirSrv_WaitForCall("CTAPIPORT", "Linename=Modem 4", unused);
    });
    // The server took the request once it sets up the line asked for.
    const bool arming = Arrives(unanswered.Master(), "\r", 10000);
    answering.Silence();
    // The hang-up's last command comes unanswered; then the modem is back.
    const bool hangingUp = arming && Arrives(answering.Master(), "ATH", 60000);
    answering.Resume();
    const bool waitsAgain = hangingUp && Eventually([&] { return SetUps(answering) > 1; }, 30000);
    alive.Stop();
    first.DropCarrier();  // the caller's request ends with its line
    asking.join();
    ASSERT_TRUE(arming);
    ASSERT_TRUE(hangingUp) << "the line was never hung up";
    ASSERT_TRUE(waitsAgain) << "the line was not armed again";
    EXPECT_LT(alive.Longest(), std::chrono::seconds(1));

    Caller next;
    ASSERT_NO_FATAL_FAILURE(next.Call("Linename=Modem 3", "43"));
    EXPECT_EQ(next.conn->RedirSrv_ReportAliveState(), kOk);
    EXPECT_TRUE(Eventually([&] { return server.EntryCount() == entries; }));
}
