#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/DLSocket.h"
#include "COMM/ports/TcpResults.h"
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/TimeScale.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace comm;

namespace srvtest {

// Spaces between pairs are skipped and a single digit at the end is dropped: "C8 0" gives the one
// byte C8. Characters that are not hex digits make stoi throw.
std::string Hex(const std::string& pairs)
{
    std::string bytes;
    for (size_t k = 0; k + 1 < pairs.size(); ++k) {
        if (pairs[k] == ' ')
            continue;
        bytes.push_back(char(std::stoi(pairs.substr(k, 2), nullptr, 16)));
        ++k;
    }
    return bytes;
}

// The head is 8 bytes: two zeros, the command and the data's length, low byte first. Block(9, "")
// is 00 00 09 00 00 00 00 00.
std::string Block(WORD command, const std::string& data)
{
    std::string b(8, '\0');
    b[2] = char(command);
    b[3] = char(command >> 8);
    for (int k = 0; k < 4; ++k)
        b[4 + k] = char(data.size() >> (8 * k));
    return b + data;
}

// The condition is tried at least once, even with ms 0, and the time is looked at only after it
// failed. A slow condition can therefore overrun the limit, which is scaled for slow machines.
bool Eventually(const std::function<bool()>& condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(plat::testing::ScaledMs(ms));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A nap, not a spin: on two cores a spinning poll takes one from the
        // server it waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Client::Client()
{
    EXPECT_EQ(Connect(), kOk);
}

// For a server that may still be starting: only a refused connection is tried again, and any other
// result ends the wait and is reported.
Client::Client(int ms)
{
    DWORD result = kOk;
    EXPECT_TRUE(Eventually([&] { return (result = Connect()) != kConnectionRefused; }, ms));
    EXPECT_EQ(result, kOk);
}

DWORD Client::Connect()
{
    // Each attempt starts afresh. With conn cleared first, a failure before CreateRedirConn leaves
    // it null and not pointing at the last attempt's connection.
    port.reset();
    conn = nullptr;
    CPort* made = nullptr;
    if (DWORD err = CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", made))
        return err;
    port.reset(made);
    if (DWORD err = port->Open("127.0.0.1"))
        return err;
    if (DWORD err = port->CreateRedirConn(conn, 0, 0, -1))
        return err;
    return conn->StartDataTransfer(0);
}

Client::~Client()
{
    // The transfer stops here because the port member is destroyed only after this body.
    if (conn)
        conn->StopDataTransfer();
}

DWORD Client::Send(const std::string& block, std::string& reply)
{
    // The job takes a pointer to bytes it may write, hence the copy. The reply is filled on
    // failure too, so look at the result first.
    std::string bytes = block;
    CommResTp res;
    const DWORD result = conn->DoSWDevJob(bytes.data(), DWORD(bytes.size()), res, 10000, nullptr,
                                          CRedirConnection::kServerTarget, 0, -1);
    reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    return result;
}

void Client::Barrier()
{
    EXPECT_EQ(conn->RedirSrv_ReportAliveState(), kOk);
    EXPECT_EQ(conn->RedirSrv_ReportAliveState(), kOk);
}

// Sums the send queues of the server's TCP connections from the kernel's IPv4 table; peerPort 0
// takes every peer. No value means that no connection matched, while 0 means connected with
// nothing queued.
std::optional<size_t> QueuedAtServer(uint16_t serverPort, uint16_t peerPort)
{
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    std::getline(table, line);  // the heads
    std::optional<size_t> queued;
    while (std::getline(table, line)) {
        unsigned slot = 0, localAddress = 0, localPort = 0, peerAddress = 0, remotePort = 0, state = 0;
        unsigned long sendQueue = 0, receiveQueue = 0;
        // Ports stand there in hex: 0100007F:1F90 is port 8080. A remote port of 0 marks a
        // listening socket, which is left out.
        if (std::sscanf(line.c_str(), " %u: %x:%x %x:%x %x %lx:%lx", &slot, &localAddress, &localPort, &peerAddress,
                        &remotePort, &state, &sendQueue, &receiveQueue) == 8 &&
            localPort == serverPort && remotePort != 0 && (peerPort == 0 || remotePort == peerPort))
            queued = queued.value_or(0) + size_t(sendQueue);
    }
    return queued;
}

void PassHousekeeping(commsrv::CSrvThread& server)
{
    const unsigned before = server.LoopRounds();
    Socket16 socket;
    std::string reply;
    EXPECT_TRUE(Eventually([&] {
        socket.Request(0x02000000, "", reply);
        // The round under way when before was read may already be past its housekeeping. With
        // before at 5, round 6 is the first sure to do it, and the count of 7 shows that round 6
        // is over. The requests keep the loop from sleeping meanwhile.
        return server.LoopRounds() >= before + 2;
    }));
}

Socket16::Socket16() : m_fd(plat::net::LocalConnect(CommServerSocketPath())) {}

Socket16::~Socket16()
{
    if (m_fd >= 0)
        plat::net::Close(m_fd, false);
}

void Socket16::Write(const std::string& bytes)
{
    EXPECT_TRUE(plat::testing::WriteAll(m_fd, bytes));
}

std::string Socket16::Read(size_t count, int ms)
{
    return plat::testing::ReadFor(m_fd, count, ms);
}

DWORD Socket16::Request(DWORD dwData, const std::string& data, std::string& reply)
{
    DWORD word = 0;
    if (!TryRequest(dwData, data, word, reply))
        ADD_FAILURE() << "no response";
    return word;
}

// Returns false when the request cannot be written or no full head comes back, so a test can watch
// a server end without a recorded failure; Request records one and returns 0.
bool Socket16::TryRequest(DWORD dwData, const std::string& data, DWORD& word, std::string& reply)
{
    word = 0;
    reply.clear();
    std::string frame(8, '\0');
    for (int k = 0; k < 4; ++k) {
        frame[k] = char(dwData >> (8 * k));
        frame[4 + k] = char(data.size() >> (8 * k));
    }
    // A server that ends may close the socket before the request is out.
    if (!plat::testing::WriteAll(m_fd, frame + data))
        return false;
    const std::string head = Read(8);
    if (head.size() != 8)
        return false;
    auto read32 = [&](size_t at) {
        DWORD v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | BYTE(head[at + size_t(k)]);
        return v;
    };
    // The data must be read off even when nobody wants it, or the next request would take it for
    // its head.
    reply = Read(read32(4));
    word = read32(0);
    return true;
}

bool Socket16::ClosedByServer(int ms)
{
    plat::WaitFd fd{m_fd, plat::kFdReadable, 0};
    if (plat::WaitForAny({}, std::span(&fd, 1), DWORD(ms)) != WAIT_OBJECT_0)
        return false;
    char c;
    // A closed connection is readable but gives 0 bytes. A byte that was still waiting is consumed
    // and counts as open.
    return plat::testing::ReadSome(m_fd, &c, 1) == 0;
}

// Each byte comes as two characters, lower half first, with the value in their low four bits: 0xC8
// arrives as 0x48 0x4C.
std::string DecodeReply(const std::string& chars)
{
    std::string bytes;
    for (size_t k = 0; k + 1 < chars.size(); k += 2)
        bytes.push_back(char((chars[k] & 0x0F) | (chars[k + 1] & 0x0F) << 4));
    return bytes;
}

ProgramPort::ProgramPort() : m_file("ZEB_REDIR_PORT_FILE", m_folder.File("port")) {}

bool ProgramPort::Taken(plat::testing::ChildProcess& program)
{
    bool taken = false;
    // The wait also ends when the program does, so its own result would not tell the two apart;
    // taken does.
    Eventually([&] { return (taken = Read()) || !program.Running(); });
    return taken;
}

bool ProgramPort::Taken()
{
    return Eventually([&] { return Read(); });
}

bool ProgramPort::Read()
{
    // Written whole at once; the next program writes its own.
    const std::string path = m_folder.File("port");
    int port = 0;
    if (!(std::ifstream(path) >> port) || port <= 0)
        return false;
    // Once removed, the file cannot give the old number again, so the next Read waits for the next
    // program's.
    std::filesystem::remove(path);
    CRedirPort::SetRedirServiceID(WORD(port));
    return true;
}

void ServerEnvTest::HoldServicePort()
{
    // A port of a program that ran before is not held here.
    const WORD port = CRedirPort::RedirServiceID();
    // A number other than 0 may have come from ProgramPort, so the lookup decides whether this
    // process holds the port. If it does, it is kept and no second one is taken.
    if (port == 0 || !CDLSocket::GetSSM()->Lookup(port)) {
        ASSERT_EQ(CRedirPort::HoldAnyServicePort(), kOk);
    }
}

}  // namespace srvtest
