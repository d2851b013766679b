/*
 * Runs the socket wrapper against real loopback sockets and checks its results, option numbers and
 * error codes. Failing calls return a WinSock-style number, and several checks confirm that
 * GetLastError gives the same one. Stream cases share a connected pair whose far end is a plain
 * descriptor, so the test can write, read or reset from that side; datagram cases send to a bound
 * sink. Waits use a limit of five seconds, so a lost byte fails a test instead of hanging it.
 */
#include "COMM/core/CommResults.h"
#include "COMM/ports/DLSocket.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/ports/TCPPort.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>

using namespace comm;
namespace net = plat::net;
using plat::testing::UniqueFd;

namespace {

// A socket of ours connected to a loopback peer the test holds.
struct ConnectedPair {
    plat::testing::LoopbackListener listener;
    CDLSocket socket;
    UniqueFd peer;

    ConnectedPair()
    {
        EXPECT_EQ(socket.Init(1), kOk);
        // A connect that is still under way reports kWouldBlock, which is fine here; the poll for
        // POLLOUT below waits until it is complete, so that a test can send right away.
        const int err = socket.connect(listener.Port(), "127.0.0.1");
        EXPECT_TRUE(err == 0 || err == net::kWouldBlock) << err;
        peer = listener.Accept(5000);
        EXPECT_TRUE(peer.IsOpen());
        pollfd p{socket.Handle(), POLLOUT, 0};
        EXPECT_EQ(::poll(&p, 1, 5000), 1);
    }
};

// A datagram socket on 127.0.0.1 and the port the system gave it.
struct DatagramSink {
    UniqueFd fd{::socket(AF_INET, SOCK_DGRAM, 0)};
    uint16_t port = 0;

    DatagramSink()
    {
        // The port stays 0, so the system picks a free one and getsockname reads it back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len), 0);
        port = ntohs(a.sin_port);
    }
};

}  // namespace

TEST(DLSocket, OptionsRoundTripInWinSockNumbers)
{
    CDLSocket socket;
    ASSERT_EQ(socket.Init(1), kOk);
    const int on = 1;
    EXPECT_EQ(socket.setsockopt(net::kIpProtoTcp, net::kTcpNoDelay, &on, sizeof on), 0);
    int value = 0;
    int len = sizeof value;
    EXPECT_EQ(socket.getsockopt(net::kIpProtoTcp, net::kTcpNoDelay, &value, len), 0);
    // Systems may report any nonzero number for a set option.
    EXPECT_NE(value, 0);
    EXPECT_EQ(len, int(sizeof value));

    const net::Linger hard{1, 0};
    EXPECT_EQ(socket.setsockopt(net::kSolSocket, net::kSoLinger, &hard, sizeof hard), 0);
    // Filled with the opposite of what was set, so a call that writes nothing is noticed.
    net::Linger read{0, 7};
    len = sizeof read;
    EXPECT_EQ(socket.getsockopt(net::kSolSocket, net::kSoLinger, &read, len), 0);
    EXPECT_EQ(read.onoff, 1);
    EXPECT_EQ(read.seconds, 0);

    len = sizeof value;
    EXPECT_EQ(socket.getsockopt(net::kSolSocket, net::kSoType, &value, len), 0);
    EXPECT_EQ(value, 1);
    len = sizeof value;
    EXPECT_EQ(socket.getsockopt(net::kSolSocket, net::kSoError, &value, len), 0);
    EXPECT_EQ(value, 0);

    // Refusals leave their number for GetLastError.
    EXPECT_EQ(socket.setsockopt(net::kSolSocket, 0x7777, &on, sizeof on), net::kNoProtoOpt);
    EXPECT_EQ(CDLSocket::GetLastError(), net::kNoProtoOpt);
    // Two bytes are too few for the int, which is refused with kFault instead of a cut value.
    len = 2;
    EXPECT_EQ(socket.getsockopt(net::kSolSocket, net::kSoRcvBuf, &value, len), net::kFault);
    EXPECT_EQ(CDLSocket::GetLastError(), net::kFault);
}

TEST(DLSocket, ControlsCountWaitingBytesAndSwitchBlocking)
{
    ConnectedPair pair;
    ASSERT_TRUE(plat::testing::WriteAll(pair.peer.Get(), "hello"));
    // Bytes take time to arrive even on loopback; counting before they are there could give 0
    // instead of 5.
    pollfd p{pair.socket.Handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);

    uint32_t waiting = 0;
    DWORD returned = 0;
    ASSERT_EQ(pair.socket.ioctl(net::kFionread, nullptr, 0, &waiting, sizeof waiting, &returned, nullptr, nullptr), 0);
    EXPECT_EQ(waiting, 5u);
    EXPECT_EQ(returned, sizeof waiting);

    // Zero switches to blocking mode. The five bytes are already waiting, so recv returns at once.
    uint32_t off = 0;
    EXPECT_EQ(pair.socket.ioctl(net::kFionbio, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr), 0);
    char buf[8];
    int got = 0;
    ASSERT_EQ(pair.socket.recv(buf, sizeof buf, got), 0);
    EXPECT_EQ(std::string(buf, size_t(got)), "hello");

    EXPECT_EQ(pair.socket.ioctl(0x12345678, nullptr, 0, nullptr, 0, &returned, nullptr, nullptr), net::kInvalid);
    COverlapped ov(0);
    EXPECT_EQ(pair.socket.ioctl(net::kFionread, nullptr, 0, &waiting, sizeof waiting, &returned, &ov, nullptr),
              net::kOpNotSupported);
}

TEST(DLSocket, LooksUpHostsAndServices)
{
    CDLSocket::hostent* host = nullptr;
    ASSERT_EQ(CDLSocket::gethostbyname("127.0.0.1", host), 0);
    ASSERT_NE(host, nullptr);
    ASSERT_FALSE(host->addresses.empty());
    // Addresses are held in network byte order, hence htonl, while the service port below is in
    // host order.
    EXPECT_EQ(host->addresses.front(), htonl(INADDR_LOOPBACK));

    CDLSocket::servent* service = nullptr;
    EXPECT_EQ(CDLSocket::getservbyname("no-such-service-here", "tcp", service), net::kNoData);
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(CDLSocket::GetLastError(), net::kNoData);
    // The lookup depends on the machine's services database, so its absence skips the rest instead
    // of failing.
    if (CDLSocket::getservbyname("http", "tcp", service) != 0)
        GTEST_SKIP() << "no services database here";
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->port, 80);
    EXPECT_EQ(service->protocol, "tcp");
}

TEST(DLSocket, SendsDatagramsToEveryFormOfAddress)
{
    DatagramSink sink;
    CDLSocket socket;
    ASSERT_EQ(socket.Init(2), kOk);
    CDLSocket::hostent* host = nullptr;
    ASSERT_EQ(CDLSocket::gethostbyname("127.0.0.1", host), 0);

    EXPECT_EQ(socket.sendto("one", 3, sink.port, "127.0.0.1", 0), 0);
    EXPECT_EQ(socket.sendto("two", 3, sink.port, host, 0), 0);
    EXPECT_EQ(socket.sendto("six", 3, sink.port, DWORD(htonl(INADDR_LOOPBACK)), 0), 0);
    EXPECT_EQ(plat::testing::ReadFor(sink.fd.Get(), 3, 5000), "one");
    EXPECT_EQ(plat::testing::ReadFor(sink.fd.Get(), 3, 5000), "two");
    EXPECT_EQ(plat::testing::ReadFor(sink.fd.Get(), 3, 5000), "six");

    EXPECT_EQ(socket.sendto("x", 0, sink.port, "127.0.0.1", 0), 0);
    const CDLSocket::hostent none;
    EXPECT_EQ(socket.sendto("x", 1, sink.port, &none, 0), net::kInvalid);
}

TEST(DLSocket, SendToAPeerThatResetGivesItsCodeNotASignal)
{
    ConnectedPair pair;
    // Linger on with zero seconds makes close send a reset instead of an orderly end.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(pair.peer.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    pair.peer.Close();

    // The first send may still go before the reset is seen.
    const std::string block(4096, 'x');
    int err = 0;
    // Stops at the first error, since a later send may report another code.
    for (int i = 0; i < 100 && err == 0; ++i) {
        int sent = 0;
        err = pair.socket.send(block.data(), int(block.size()), sent, nullptr, 0);
    }
    EXPECT_EQ(err, net::kConnReset);
    EXPECT_EQ(CDLSocket::GetLastError(), net::kConnReset);
}

TEST(DLSocket, OverlappedSendQueuesWhatTheLineCannotTakeYet)
{
    ConnectedPair pair;
    CTCPPort port;
    // The operation carries its port, because the unsent rest goes into that port's write queue.
    COverlapped ov(&port);
    // More than the socket buffers take while the peer does not read.
    const std::string bytes(8 << 20, 'q');
    int sent = -1;
    ASSERT_EQ(pair.socket.send(bytes.data(), int(bytes.size()), sent, &ov, 0), net::kIoPending);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(pair.socket.send(bytes.data(), 1, sent, &ov, net::kMsgOob), net::kOpNotSupported);

    size_t got = 0;
    char buf[65536];
    // Reading at the peer frees buffer space and Drain then pushes more of the 8 MiB out; the
    // event is set once the last byte is taken. Doing just one of the two would leave the transfer
    // stuck.
    while (ov.Event().Wait(0) != WAIT_OBJECT_0) {
        pollfd p{pair.peer.Get(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        const ssize_t n = ::read(pair.peer.Get(), buf, sizeof buf);
        ASSERT_GT(n, 0);
        got += size_t(n);
        ASSERT_EQ(port.WriteQueue().Drain(pair.socket.Handle()), 0);
    }
    DWORD count = 0;
    EXPECT_EQ(ov.GetResult(count, 0), kOk);
    EXPECT_EQ(count, bytes.size());

    // Without a port there is no queue for the rest, so even one byte is refused.
    COverlapped portless(0);
    EXPECT_EQ(pair.socket.send("a", 1, sent, &portless, 0), net::kInvalid);
}
