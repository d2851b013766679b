// The TCP port against a real third-party peer: Debian's ser2net relaying a
// pseudo-terminal on which the simulated recorder program serves.
#include "CommTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/ports/TcpResults.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

using namespace comm;

namespace {

constexpr DWORD kJobMs = 5000;
constexpr int kPortAttempts = 3;
constexpr DWORD kListenWaitMs = 5000;

// ser2net lives in sbin, which a user's PATH may lack.
std::string FindSer2net()
{
    std::string dirs = "/usr/sbin:/usr/local/sbin:/sbin";
    if (const char* path = std::getenv("PATH"))
        dirs = std::string(path) + ":" + dirs;
    std::istringstream list(dirs);
    for (std::string dir; std::getline(list, dir, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / "ser2net";
        if (!dir.empty() && std::filesystem::exists(candidate))
            return candidate.string();
    }
    return {};
}

// Every byte value, in an order that is not a plain count.
std::string EveryByteValue(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

DWORD ExchangeOverSer2net(CConnection& conn, const std::string& request, std::string& reply)
{
    CEvent event(false, true);
    CommResTp res(&event);
    std::string bytes = request;
    const DWORD result = conn.DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, kJobMs, nullptr, 1, 0);
    reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    return result;
}

// The file of type 3 through "XS"/"XR"; empty after a failed job.
std::string ReceiveFile(CConnection& conn)
{
    std::string reply, received;
    if (ExchangeOverSer2net(conn, "XS000303B", reply) != kOk || reply.rfind("xF", 0) != 0)
        return {};
    for (unsigned counter = 0;; counter = (counter + 1) % 10) {
        if (ExchangeOverSer2net(conn, "XR0001" + std::to_string(counter), reply) != kOk)
            return {};
        if (reply == "xE0000")
            return received;
        received.append(reply, 12);  // after "xD", length, group and block
    }
}

// ser2net on 127.0.0.1 at a port picked free, relaying device.
class Ser2net {
public:
    Ser2net(const std::string& program, const plat::testing::TempDir& dir, const std::string& device)
    {
        // The port is free when picked; another program may take it before
        // ser2net binds, so a port that never answers is given up for another.
        for (int attempt = 0; attempt < kPortAttempts && !m_port; ++attempt) {
            const uint16_t port = plat::testing::LoopbackListener().Port();
            const std::string config = dir.Write("ser2net.yaml", "%YAML 1.1\n---\n"
                                                                 "connection: &recorder\n"
                                                                 "  accepter: tcp(nodelay),127.0.0.1," +
                                                                     std::to_string(port) +
                                                                     "\n"
                                                                     "  connector: serialdev," +
                                                                     device +
                                                                     ",115200n81,local\n"
                                                                     "  options:\n"
                                                                     "    kickolduser: true\n");
            m_process = std::make_unique<plat::testing::ChildProcess>(
                program, std::vector<std::string>{"-n", "-u", "-c", config, "-P", dir.File("ser2net.pid")});
            if (Answers(port))
                m_port = port;
        }
    }

    uint16_t Port() const { return m_port; }

private:
    // Whether ser2net accepts on port before the deadline.
    bool Answers(uint16_t port)
    {
        const DWORD start = commtest::Millis();
        while (commtest::Millis() - start < kListenWaitMs && m_process->Running()) {
            plat::testing::UniqueFd probe = plat::testing::ConnectLoopback(port);
            if (probe.IsOpen())
                return true;
            CEvent(false, false).Wait(20);  // ser2net gives no sign when it listens
        }
        return false;
    }

    std::unique_ptr<plat::testing::ChildProcess> m_process;
    uint16_t m_port = 0;
};

}  // namespace

TEST(Ser2netPeer, RelaysTheRecorderOverTcpUntilTheRecorderDies)
{
    const std::string ser2net = FindSer2net();
    if (ser2net.empty())
        GTEST_SKIP() << "ser2net is not installed (Debian package ser2net); the third-party peer test is skipped";

    plat::testing::TempDir dir;
    const std::string file = EveryByteValue(64 * 1024);
    const std::string filePath = dir.Write("file3.bin", file);
    plat::testing::ChildProcess recorder(plat::testing::BesideTestProgram("zeb-simrecorder"),
                                         {"--pty", "--file", "3=" + filePath});
    const std::string device = recorder.NextLine();
    ASSERT_FALSE(device.empty()) << "the recorder program printed no pseudo-terminal";

    Ser2net relay(ser2net, dir, device);
    ASSERT_NE(relay.Port(), 0) << "ser2net did not listen";
    CTCPPort port;
    ASSERT_EQ(port.Init(("Service=" + std::to_string(relay.Port())).c_str()), kOk);
    ASSERT_EQ(port.Open("127.0.0.1"), kOk);
    commtest::TestConnection* conn = commtest::TestConnection::Make(&port, 97, 1);

    std::string reply;
    ASSERT_EQ(ExchangeOverSer2net(*conn, "G00000", reply), kOk);
    EXPECT_EQ(reply.substr(0, 24), "g00062SIMULATED RECORDER");

    const std::string received = ReceiveFile(*conn);
    ASSERT_EQ(received.size(), file.size());
    EXPECT_TRUE(received == file) << "the file arrived changed";

    // The recorder dies: ser2net loses its device and drops the caller.
    recorder.Kill(SIGKILL);
    const DWORD start = commtest::Millis();
    const DWORD result = ExchangeOverSer2net(*conn, "G00000", reply);
    EXPECT_NE(result, kOk);
    EXPECT_NE(result, kReplyTimeout) << "a line failure, not a time-out, ends the job";
    EXPECT_LT(commtest::Millis() - start, kJobMs);
    conn->Destroy();
    port.Close();
}
