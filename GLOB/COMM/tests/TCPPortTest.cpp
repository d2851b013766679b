/*
 * Tests CTCPPort and the socket layer CDLSocket below it over real loopback sockets. A test
 * configures a port with Init, then either calls out with Open or waits for a call with
 * StartOpenJob, and afterwards checks result codes, socket options or what the peer's end sees.
 * Exchanges run through a TestConnection on the port, so they cover the way from a job down to the
 * socket and back. Listening sockets are shared per port number through the map behind
 * CDLSocket::GetSSM, and the tests that use it empty it again with ReleaseAPI.
 */
#include "CommTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SerialResults.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/ports/TcpResults.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "SIM/recorder/SimRecorder.h"
#include "SIM/recorder/SimTelegram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netinet/in.h>
#include <memory>
#include <netdb.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>

using namespace comm;
using plat::testing::UniqueFd;

namespace {

// A port number nobody listens on now.
std::unique_ptr<CTCPPort> MakeTcpPort(uint16_t port)
{
    auto p = std::make_unique<CTCPPort>();
    // EXPECT and not ASSERT: ASSERT returns without a value and does not compile in a function
    // that must return one.
    EXPECT_EQ(p->Init(("Service=" + std::to_string(port)).c_str()), kOk);
    return p;
}

// Runs one request as a job on a connection made for this call alone and returns the job's result.
// The reply is handed out whatever that result is.
DWORD ExchangeOverTcp(CPort& port, const std::string& request, std::string* reply = nullptr)
{
    commtest::TestConnection* conn = commtest::TestConnection::Make(&port, 97, 1);
    CEvent event(false, true);
    CommResTp res(&event);
    // DoJob takes a pointer to writable bytes, so it gets a copy and not the caller's string.
    std::string bytes = request;
    const DWORD result = conn->DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, 2000, nullptr, 1, 0);
    if (reply)
        reply->assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    conn->Destroy();
    return result;
}

// Small frames leave at once, without waiting for the peer's acknowledgement.
bool SendsWithoutDelay(CTCPPort& port)
{
    int on = 0;
    socklen_t size = sizeof on;
    // A failed query counts as no.
    return ::getsockopt(port.ConvertToHndl(), IPPROTO_TCP, TCP_NODELAY, &on, &size) == 0 && on != 0;
}

}  // namespace

TEST(TcpPortSettings, ServiceGivesThePortNumber)
{
    struct Case {
        const char* config;
        DWORD result;
        WORD port;
    };
    // Names are found in either case and with /tcp behind them, but not with /udp. Leading digits
    // are enough for a number, so 502x gives 502. An empty Service leaves the choice to PortID,
    // and Port goes before PortID: 7001 wins over 7002. No port key at all gives kNoService, which
    // differs from a name that is not known.
    const Case cases[] = {
        {"Service=ZebRedir/tcp", kOk, 5100},
        {"Service=zebredir", kOk, 5100},
        {"Service=KorvenR", kOk, 2010},
        {"Service=502x", kOk, 502},
        {"Service=,PortID=502", kOk, 502},
        {"ServiceID=7000", kOk, 7000},
        {"Port=7001,PortID=7002", kOk, 7001},
        {"Service=ZebRedir/udp", kServiceUnknown, 0},
        {"Service=no-such-service-here", kServiceUnknown, 0},
        {"LocalAddr=1.2.3.4", kNoService, 0},
    };
    for (const Case& c : cases) {
        CTCPPort port;
        EXPECT_EQ(port.Init(c.config), c.result) << c.config;
        // The 0 in the failing rows only fills the field and is not compared.
        if (c.result == kOk) {
            EXPECT_EQ(port.TcpPortNumber(), c.port) << c.config;
        }
    }
}

TEST(TcpSockets, ErrorTextsAndConnectCodes)
{
    EXPECT_EQ(CDLSocket::ErrorText(0), "OK");
    EXPECT_EQ(CDLSocket::ErrorText(10061), "ECONNREFUSED - Connection refused");
    // Unknown numbers: each caller gets its own text, also from two threads.
    std::string other;
    std::thread t([&] { other = CDLSocket::ErrorText(12345); });
    // Called between start and join, so that the two calls can overlap; a text buffer shared by
    // both would let one overwrite the other.
    const std::string mine = CDLSocket::ErrorText(54321);
    t.join();
    EXPECT_EQ(mine, "ErrCode_54321");
    EXPECT_EQ(other, "ErrCode_12345");

    const std::pair<int, DWORD> codes[] = {
        {0, kOk},           {10035, kInvalidArgument}, {10050, kNetworkDown},   {10051, kUnreachable},
        {10065, kUnreachable}, {10055, kNoBufferSpace}, {10060, kConnectionTimedOut}, {10061, kConnectionRefused},
        {10054, kSocketError},
    };
    for (const auto& [wsa, code] : codes)
        EXPECT_EQ(CDLSocket::ConnectECToEC(wsa), code) << wsa;

    CDLSocket socket;
    WSANETWORKEVENTS events;
    // A socket that was never created has no events to give: 10022 is WSAEINVAL.
    EXPECT_EQ(socket.EnumNetworkEvents(events), 10022);

    EXPECT_EQ(CDLSocket::inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    // Dotted addresses only: a host name is not looked up but gives the error value with all bits
    // set.
    EXPECT_EQ(CDLSocket::inet_addr("localhost"), 0xFFFFFFFFu);
    // The parentheses keep htonl and ntohs from being expanded where the system headers define
    // them as macros.
    EXPECT_EQ((CDLSocket::htonl)(0x01020304), htonl(0x01020304));
    EXPECT_EQ((CDLSocket::ntohs)(htons(2010)), 2010);
}

TEST(TcpPort, CarriesTheIdentificationToTheRecorder)
{
    plat::testing::LoopbackListener listener;
    auto port = MakeTcpPort(listener.Port());
    ASSERT_EQ(port->Open("127.0.0.1"), kOk);
    EXPECT_TRUE(SendsWithoutDelay(*port));
    // Open can succeed before this line because the kernel completes connections to a listening
    // socket by itself, so one thread can play both ends.
    UniqueFd peer = listener.Accept(5000);
    ASSERT_TRUE(peer.IsOpen());
    sim::RecorderConfig config;
    config.identification = "OVER TCP";
    sim::SimRecorder recorder(config);
    recorder.Start(peer.Get());

    std::string reply;
    ASSERT_EQ(ExchangeOverTcp(*port, "G00000", &reply), kOk);
    // The header counts the data behind it: six header characters and 62 data bytes make the 68
    // checked below, and the identification starts at offset 6.
    EXPECT_EQ(reply.substr(0, 6), "g00062");
    EXPECT_EQ(reply.size(), 68u);
    EXPECT_EQ(reply.substr(6, 8), "OVER TCP");
    EXPECT_EQ(port->Close(), kOk);
    recorder.Stop();
}

TEST(TcpPort, ConnectFailures)
{
    auto refused = MakeTcpPort(plat::testing::FreeLoopbackPort());
    EXPECT_EQ(refused->Open("127.0.0.1"), kConnectionRefused);
    EXPECT_FALSE(refused->IsOpen());
}

TEST(TcpPort, UnknownHost)
{
    // Only a name server that answers can say a name does not exist.
    addrinfo* found = nullptr;
    const int answer = ::getaddrinfo("no-such-host.invalid", nullptr, nullptr, &found);
    if (found)
        ::freeaddrinfo(found);
    // Other answers, such as a temporary failure or an address for the made-up name, would not
    // lead to kHostUnknown, so the test is skipped then.
    if (answer != EAI_NONAME && answer != EAI_NODATA)
        GTEST_SKIP() << "the resolver cannot answer here: " << gai_strerror(answer);
    auto unknown = MakeTcpPort(plat::testing::FreeLoopbackPort());
    EXPECT_EQ(unknown->Open("no-such-host.invalid"), kHostUnknown);
}

TEST(TcpPort, PortsWaitingOnOnePortNumberShareAListener)
{
    const uint16_t number = plat::testing::FreeLoopbackPort();
    auto a = MakeTcpPort(number);
    auto b = MakeTcpPort(number);
    CEvent eventA(false, true), eventB(false, true);
    CommResTp resA(&eventA), resB(&eventB);
    // An empty address and a null one both make the port wait for a call instead of placing one.
    ASSERT_EQ(a->StartOpenJob(resA, ""), kOk);
    ASSERT_EQ(b->StartOpenJob(resB, nullptr), kOk);
    ASSERT_NE(CDLSocket::GetSSM()->Lookup(number), nullptr);
    // The map lets go of its sockets; the waiting ports still hold theirs.
    CDLSocket::ReleaseAPI();

    // Both calls come after ReleaseAPI, so they only get through if the waiting ports keep the
    // shared listener alive.
    UniqueFd first = plat::testing::ConnectLoopback(number);
    ASSERT_TRUE(first.IsOpen());
    UniqueFd second = plat::testing::ConnectLoopback(number);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(eventA.Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(eventB.Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(resA.m_EndResult, kOk);
    EXPECT_EQ(resB.m_EndResult, kOk);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_TRUE(b->IsOpen());
    // The option has to be set on accepted sockets too, not only on those that called out.
    EXPECT_TRUE(SendsWithoutDelay(*a));
}

// Calls closed or reset unasked while they waited in the listening queue are
// closed without a set-up: the port waiting for a call takes the live one
// behind them.
TEST(TcpPort, CallsEndedInTheQueueAreSkippedForTheLiveOne)
{
    constexpr int kEndedCalls = 50;
    const uint16_t number = plat::testing::FreeLoopbackPort();
    std::shared_ptr<CSrvSocket> listener;  // listens before any port waits
    // Taking the listener here opens the queue before StartOpenJob, so that the ended calls stand
    // in it ahead of the live one.
    ASSERT_EQ(CDLSocket::GetSSM()->GetSrvSocket(number, listener, 0, false), kOk);
    for (int k = 0; k < kEndedCalls; ++k) {
        UniqueFd call = plat::testing::ConnectLoopback(number);
        ASSERT_TRUE(call.IsOpen());
        linger hard{1, 0};  // every other one ends with a reset
        // Linger on with time 0 makes close send a reset. Odd k gives 25 resets and 25 ordinary
        // closes, each done when call leaves its scope.
        if (k % 2) {
            ASSERT_EQ(::setsockopt(call.Get(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
        }
    }
    UniqueFd live = plat::testing::ConnectLoopback(number);
    ASSERT_TRUE(live.IsOpen());
    sockaddr_in liveAddress{};
    socklen_t size = sizeof liveAddress;
    // The live call's own port number is what the accepting side sees as its peer's, so it
    // identifies the call. Both stay in network order and need no conversion.
    ASSERT_EQ(::getsockname(live.Get(), reinterpret_cast<sockaddr*>(&liveAddress), &size), 0);

    auto port = MakeTcpPort(number);
    CEvent event(false, true);
    CommResTp res(&event);
    ASSERT_EQ(port->StartOpenJob(res, nullptr), kOk);
    ASSERT_EQ(event.Wait(5000), WAIT_OBJECT_0);
    EXPECT_EQ(res.m_EndResult, kOk);
    sockaddr_in peer{};
    // The call above wrote to size, so it is set again.
    size = sizeof peer;
    ASSERT_EQ(::getpeername(port->ConvertToHndl(), reinterpret_cast<sockaddr*>(&peer), &size), 0) << errno;
    EXPECT_EQ(peer.sin_port, liveAddress.sin_port) << "the port took a call that had ended";
    // Our own reference goes first, then the map's; ReleaseAPI alone does not end a listener that
    // somebody still holds.
    listener.reset();
    CDLSocket::ReleaseAPI();
}

// Asking the same sizes again leaves the buffers as they are (every connection
// of a redirector asks twice); a buffer is never made smaller.
TEST(TcpPort, BufferSizesAskedAgainStayAsTheyAre)
{
    plat::testing::LoopbackListener listener;
    auto port = MakeTcpPort(listener.Port());
    ASSERT_EQ(port->Open("127.0.0.1"), kOk);
    const auto sizes = [&] {
        int send = 0, receive = 0;
        socklen_t size = sizeof send;
        ::getsockopt(port->ConvertToHndl(), SOL_SOCKET, SO_SNDBUF, &send, &size);
        size = sizeof receive;
        ::getsockopt(port->ConvertToHndl(), SOL_SOCKET, SO_RCVBUF, &receive, &size);
        return std::pair{send, receive};
    };
    port->SetBufferSizes(256 * 1024, 256 * 1024);
    const auto first = sizes();
    // Only a lower bound, since the kernel may report more than was asked; Linux doubles the
    // figure. The later checks compare with this first reading instead.
    EXPECT_GE(first.first, 256 * 1024);
    EXPECT_GE(first.second, 256 * 1024);
    port->SetBufferSizes(256 * 1024, 256 * 1024);
    EXPECT_EQ(sizes(), first);
    port->SetBufferSizes(4096, 4096);
    EXPECT_EQ(sizes(), first);
}

TEST(TcpPort, PeerClosingBreaksTheLineAfterItsData)
{
    // First pass: a reset on an idle port. Second pass: an ordinary close right behind an answer.
    for (bool reset : {true, false}) {
        plat::testing::LoopbackListener listener;
        auto port = MakeTcpPort(listener.Port());
        ASSERT_EQ(port->Open("127.0.0.1"), kOk);
        UniqueFd peer = listener.Accept(5000);
        ASSERT_TRUE(peer.IsOpen());
        if (reset) {
            linger l{1, 0};
            ::setsockopt(peer.Get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
            peer.Close();
            // The idle port sees the reset and leaves the open state.
            DWORD code = 0;
            // Nobody sets this event, so each Wait is a pause of 10 ms; 500 rounds give the port
            // about five seconds.
            for (int i = 0; i < 500 && !port->LineBroken(code); ++i)
                CEvent(false, false).Wait(10);
            EXPECT_EQ(code, kLineBroken);
            // Starts as open so that Status is asked at least once.
            PortState state = PortOpen;
            for (int i = 0; i < 500 && state != PortClosed; ++i) {
                CEvent(false, false).Wait(10);
                port->Status(state, nullptr, 0);
            }
            EXPECT_EQ(state, PortClosed);
            continue;
        } else {
            // The answer goes out before the close, and is still read.
            std::thread device([&] {
                plat::testing::ReadFor(peer.Get(), 13, 5000);
                plat::testing::WriteAll(peer.Get(), sim::Frame(1, "l10000"));
                peer.Close();
            });
            std::string reply;
            EXPECT_EQ(ExchangeOverTcp(*port, "L10000", &reply), kOk);
            EXPECT_EQ(reply, "l10000");
            // The thread uses peer by reference, so it must end before peer goes out of scope.
            device.join();
        }
        // The answer has been used up, so this exchange meets the closed line.
        EXPECT_EQ(ExchangeOverTcp(*port, "L10000"), kLineBroken);
        DWORD code = 0;
        EXPECT_TRUE(port->LineBroken(code));
        EXPECT_EQ(code, kLineBroken);
    }
}

// The port closes with a reset when its number is 2010, so the listener needs exactly that number
// and cannot take a free one.
TEST(TcpPort, KorvenRPortClosesHard)
{
    plat::testing::UniqueFd listener;
    auto port = std::make_unique<CTCPPort>();
    ASSERT_EQ(port->Init("Service=KorvenR"), kOk);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(2010);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Lets bind succeed while connections of an earlier run still linger on the number.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Owned before bind is tried, so that skipping the test closes it too.
    listener = UniqueFd(fd);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0)
        GTEST_SKIP() << "port 2010 is taken";
    ASSERT_EQ(port->Open("127.0.0.1"), kOk);
    UniqueFd peer(::accept(fd, nullptr, nullptr));
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_EQ(port->Close(), kOk);
    char c;
    // After an ordinary close recv would return 0; the reset makes it fail.
    EXPECT_EQ(::recv(peer.Get(), &c, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
}
