// Server commands of redirector clients against the server's core in this
// process: the blocks as the library sends them, refused blocks, waits on
// ports, revoking them, and the 16-bit client mark.
#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirResults.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/system/ObjectIds.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/relay/FrameRelay.h"

#include <gtest/gtest.h>

using namespace comm;
using namespace srvtest;

namespace {

// The id that stands for no port: a wait that opened nothing is answered with it, and revoking it
// succeeds without effect on the reply.
constexpr DWORD kNoPortId = 0xFFFFFFFF;

// Puts the lowest byte first, as the command blocks carry numbers: 0x01020304 becomes 04 03 02 01.
std::string Le32Bytes(DWORD v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[size_t(k)] = char(v >> (8 * k));
    return s;
}

// Sends command 1 with the port text and the zero that must end it; a text without that zero is
// refused with 0xE0001. A good reply is an 8-byte head and a 4-byte id, 12 bytes together. Any
// other size gives 0, which callers check for.
DWORD WaitForCall(Client& client, const std::string& text)
{
    std::string reply;
    EXPECT_EQ(client.Send(Block(1, text + '\0'), reply), kOk);
    if (reply.size() != 12)
        return 0;
    // The BYTE casts keep a char of 0x80 or more from spreading its sign over the higher bytes.
    // The top byte is widened to DWORD first, because FF shifted by 24 does not fit an int.
    return BYTE(reply[8]) | BYTE(reply[9]) << 8 | BYTE(reply[10]) << 16 | DWORD(BYTE(reply[11])) << 24;
}

// The head names command 3 and a length of 5: four id bytes and the flag. The reply must be empty
// for a refused revoke as well, so the result alone tells the two apart.
DWORD Revoke(Client& client, DWORD id, char flag)
{
    std::string reply;
    const DWORD result = client.Send(Hex("00 00 03 00 05 00 00 00") + Le32Bytes(id) + flag, reply);
    EXPECT_EQ(reply, "");
    return result;
}

// One end of a framed redirector line on a pseudo-terminal, as a caller's
// program makes it.
struct LineClient {
    // A port that cannot be made or opened leaves conn null, so a test must check conn before it
    // uses the client.
    explicit LineClient(const std::string& device)
    {
        CPort* made = nullptr;
        const std::string config = "PortID=" + device + ",Baudrate=115200";
        EXPECT_EQ(CPort::CreateAndInitPort("SysSerial", config.c_str(), made), kOk);
        port.reset(made);
        if (!port || port->Open(nullptr) != kOk)
            return;
        EXPECT_EQ(port->CreateRedirConn(conn, 0, 0, -1), kOk);
        if (conn) {
            EXPECT_EQ(conn->StartDataTransfer(0), kOk);
        }
    }
    // The transfer is stopped in the body because the port, a member, is destroyed after it, and
    // conn must not be used once its port has gone.
    ~LineClient()
    {
        if (conn)
            conn->StopDataTransfer();
    }
    std::unique_ptr<CPort> port;
    CRedirConnection* conn = nullptr;
};

}  // namespace

class RedirCommandTest : public InProcessServerTest {
protected:
    // Accepted clients and the system port that waits for the next.
    size_t Entries() { return server.EntryCount(); }
};

// One client sends every block in turn, so a refused block must also leave the line usable: the
// cases after it still need their own answers.
TEST_F(RedirCommandTest, CommandBlocksAsSentAndRefused)
{
    struct Case {
        const char* name;
        std::string block;
        DWORD result;
        std::string reply;
    };
    // An id no object holds: a fixed number may belong to any object the
    // process made before.
    int object = 0;
    const uint32_t unknown = plat::RegisterObjectId(&object);
    ASSERT_TRUE(plat::RemoveObjectId(unknown));
    const std::string unknownId(reinterpret_cast<const char*>(&unknown), sizeof unknown);
    // A block is two zero bytes, a 2-byte command, a 4-byte length and the data, low bytes first.
    // The wait on TCPIP() has length 9: seven characters and two zeros. The size must be exactly 8
    // plus the length, so length 4 in 8 bytes and length 1 in 10 bytes are both refused.
    const Case cases[] = {
        {"keep-alive", Hex("00 00 05 00 01 00 00 00 00"), kOk, ""},
        {"keep-alive without data", Hex("00 00 05 00 00 00 00 00"), kOk, ""},
        {"wait on TCPIP()", Hex("00 00 01 00 09 00 00 00 54 43 50 49 50 28 29 00 00"), kOk,
         Hex("00 00 02 00 04 00 00 00 FF FF FF FF")},
        {"16-bit mark", Hex("00 00 09 00 00 00 00 00"), kOk, ""},
        {"revoke of no port", Hex("00 00 03 00 05 00 00 00 FF FF FF FF 01"), kOk, ""},
        {"revoke of an unknown id", Block(3, unknownId + std::string(4, '\0')), kOk, ""},
        {"length 4 in 8 bytes", Hex("00 00 05 00 04 00 00 00"), 0xE0001, ""},
        {"shorter than a head", Hex("00 00 05 00 00 00 00"), 0xE0001, ""},
        {"longer than its length", Hex("00 00 05 00 01 00 00 00 00 00"), 0xE0001, ""},
        {"command 7", Hex("00 00 07 00 00 00 00 00"), 0xE00C8, ""},
        {"command 2", Hex("00 00 02 00 01 00 00 00 00"), 0xE00C8, ""},
        {"revoke with 2 bytes", Hex("00 00 03 00 02 00 00 00 01 00"), 0xE0001, ""},
        {"revoke with 4 bytes", Hex("00 00 03 00 04 00 00 00 FF FF FF FF"), 0xE0001, ""},
        {"port text without zero", Hex("00 00 01 00 07 00 00 00 54 43 50 49 50 28 29"), 0xE0001, ""},
        {"empty port text", Hex("00 00 01 00 00 00 00 00"), 0xE0001, ""},
        {"unknown port class", Block(1, std::string("CNOSUCHPORT()") + '\0'), kUnknownPortClass, ""},
    };
    Client client;
    ASSERT_NE(client.conn, nullptr);
    for (const Case& c : cases) {
        // A fresh string for each case, so that an earlier reply cannot pass for this one.
        std::string reply;
        EXPECT_EQ(client.Send(c.block, reply), c.result) << c.name;
        EXPECT_EQ(reply, c.reply) << c.name;
    }
}

TEST_F(RedirCommandTest, PortsOfTheSystemPortOpenNothing)
{
    Client client;
    ASSERT_NE(client.conn, nullptr);
    // A round trip first, so that the server has dealt with this client before its entries are
    // counted.
    client.Barrier();
    const size_t before = Entries();
    for (const char* text : {"tcp()", "CTcpPort(Service=5000)", "xRedIrx()", "CREDIRPORT(UseRemoteRedirSrv=1)"}) {
        // Starts at 0 so that kNoPortId can only have come from the call.
        DWORD id = 0;
        EXPECT_EQ(client.conn->RedirSrv_WaitForCall(text, "", id), kOk) << text;
        EXPECT_EQ(id, kNoPortId) << text;
    }
    EXPECT_EQ(Entries(), before);
}

// A wait on a serial line: a caller on the other end of the line reaches
// the server; only the client that asked may revoke the wait.
TEST_F(RedirCommandTest, SerialWaitServesACallerAndIsRevokedByItsOwner)
{
    plat::testing::PtyPair callerLine, serverLine;
    // Joins the two masters, so that what the caller writes on its line comes out on the line the
    // server waits on, and back.
    sim::FrameRelay relay(callerLine.Master(), serverLine.Master());
    const std::string text = "CSysSerialPort(PortID=" + serverLine.SlavePath() + ",Baudrate=115200)";
    Client owner, other;
    ASSERT_TRUE(owner.conn && other.conn);
    other.Barrier();
    const size_t before = Entries();

    const DWORD id = WaitForCall(owner, text);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, kNoPortId);
    EXPECT_EQ(Entries(), before + 1);
    LineClient caller(callerLine.SlavePath());
    ASSERT_NE(caller.conn, nullptr);
    EXPECT_EQ(caller.conn->RedirSrv_ReportAliveState(), kOk);

    // The flag 1 does not help a client that did not ask for the wait: the entry stays until its
    // owner revokes it.
    EXPECT_EQ(Revoke(other, id, 1), kRedirWaitOwnedElsewhere);
    EXPECT_EQ(Revoke(owner, id, 0), kOk);
    EXPECT_EQ(Entries(), before);

    // Armed again and revoked by force.
    const DWORD again = WaitForCall(owner, text);
    // The same text gets a new id the second time, so the revoked id cannot name the new wait.
    EXPECT_NE(again, id);
    EXPECT_EQ(Entries(), before + 1);
    EXPECT_EQ(Revoke(owner, again, 1), kOk);
    EXPECT_EQ(Entries(), before);
}

TEST_F(RedirCommandTest, TheFirstClientKeepsThe16BitMark)
{
    // Held by pointer so that each client can be ended in the middle of the test.
    auto first = std::make_unique<Client>();
    auto second = std::make_unique<Client>();
    ASSERT_TRUE(first->conn && second->conn);
    std::string reply;
    ASSERT_EQ(first->Send(Block(9, ""), reply), kOk);
    ASSERT_EQ(second->Send(Block(9, ""), reply), kOk);
    Socket16 socket;
    ASSERT_TRUE(socket.Connected());
    EXPECT_EQ(socket.Request(0x02000000, "", reply), 0x40000001u);

    // Both clients have sent the mark by now. The answer must stay 0x40000001 when the second
    // leaves and become 0x40000000 when the first does.
    const size_t withBoth = Entries();
    second.reset();
    // The server notices a closed line in its own time, so the count is polled before the next
    // request is sent.
    ASSERT_TRUE(Eventually([&] { return Entries() == withBoth - 1; }));
    EXPECT_EQ(socket.Request(0x02000000, "", reply), 0x40000001u);
    first.reset();
    ASSERT_TRUE(Eventually([&] { return Entries() == withBoth - 2; }));
    EXPECT_EQ(socket.Request(0x02000000, "", reply), 0x40000000u);
}
