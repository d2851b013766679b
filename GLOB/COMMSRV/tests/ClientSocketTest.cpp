// The 16-bit client socket against the server's core in this process: the
// frames, every request type with data too short for it, and a device that
// a 16-bit client shares for a marked redirector client.
#include "CommSrvTestSupport.h"

#include "COMM/core/CommResults.h"
#include "COMMSRV/server/SrvThread.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"

#include <gtest/gtest.h>

using namespace comm;
using namespace srvtest;

namespace {

// On the wire this word goes low byte first, as 05 10 0F C0.
constexpr DWORD kRefused = 0xC00F1005;

// The request type sits in the top byte of a frame's first word: Type(9) is 0x09000000 and goes
// out as 00 00 00 09. The cast comes before the shift, so that Type(255) does not overflow an int.
DWORD Type(int type) { return DWORD(type) << 24; }

// Low byte first, whatever the host's own order: Le32(0x777) gives 77 07 00 00.
std::string Le32(DWORD v)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[size_t(k)] = char(v >> (8 * k));
    return s;
}

// Builds the value from the top byte down; the BYTE cast keeps a char of 0x80 or more from
// spreading its sign over v. The length is not checked here: s must hold four bytes from at on.
DWORD ReadLe32(const std::string& s, size_t at = 0)
{
    DWORD v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | BYTE(s[at + size_t(k)]);
    return v;
}

}  // namespace

class ClientSocketTest : public InProcessServerTest {
protected:
    // The base's SetUp comes first, because the socket connects as soon as it is constructed. A
    // fatal failure here keeps the test body from running, so the tests use socket without
    // checking it.
    void SetUp() override
    {
        InProcessServerTest::SetUp();
        socket = std::make_unique<Socket16>();
        ASSERT_TRUE(socket->Connected());
    }

    std::unique_ptr<Socket16> socket;
};

TEST_F(ClientSocketTest, FramesAsTheClientsSendThem)
{
    struct Case {
        const char* name;
        std::string request;
        std::string response;
    };
    // A request is a word and the length of its data, both low byte first, then the data; a
    // response has the same head. In the last row 12 34 56 02 is the word 0x02563412, of which
    // only the top byte, 02, chooses the answer.
    const Case cases[] = {
        {"type 1 with 5 bytes", Hex("00 00 00 01 05 00 00 00 00 00 C8 00 0E"), Hex("05 10 0F C0 00 00 00 00")},
        {"type 2 without a mark", Hex("00 00 00 02 00 00 00 00"), Hex("00 00 00 40 00 00 00 00")},
        {"type 4", Hex("00 00 00 04 00 00 00 00"), Hex("05 10 0F C0 00 00 00 00")},
        {"the value bits are ignored", Hex("12 34 56 02 00 00 00 00"), Hex("00 00 00 40 00 00 00 00")},
    };
    for (const Case& c : cases) {
        socket->Write(c.request);
        EXPECT_EQ(socket->Read(c.response.size()), c.response) << c.name;
    }
    // Two requests in one write are both answered.
    socket->Write(cases[1].request + cases[2].request);
    // Both answers are heads without data, 8 bytes each, and come in the order of the requests.
    EXPECT_EQ(socket->Read(16), cases[1].response + cases[2].response);

    Client client;
    ASSERT_NE(client.conn, nullptr);
    std::string reply;
    // Send returns with the result of command 9, so the mark is set before the socket asks again.
    ASSERT_EQ(client.Send(Block(9, ""), reply), kOk);
    socket->Write(Hex("00 00 00 02 00 00 00 00"));
    // This is 0x40000001: bit 0 now tells of the marked client, where the same request gave
    // 0x40000000 before.
    EXPECT_EQ(socket->Read(8), Hex("01 00 00 40 00 00 00 00"));
}

TEST_F(ClientSocketTest, EveryTypeRefusesDataTooShortForIt)
{
    struct Case {
        int type;
        std::string data;
        DWORD word;
    };
    // Most types have a row that is just too short and one of accepted length, whose other word
    // shows that the request got past the length check. Type 9 takes three words: 11 bytes are
    // refused, while 12 reach the search for id 0x777. Type 6 needs a zero after its id, so a
    // fifth byte of X is refused. Type 1 refuses 7 bytes as well as 5.
    const Case cases[] = {
        {0, "", kRefused},
        {1, Hex("00 00 C8 00 0E"), kRefused},
        {1, Hex("00 00 C8 00 0E 00 00"), kRefused},
        {3, "", kRefused},
        {3, "COM1()", kRefused},
        {4, "", kRefused},
        {5, Hex("01 00 00"), kRefused},
        {5, Le32(0x777), 0x40000000},  // nothing of that id: nothing to close
        {6, Hex("01 00 00"), kRefused},
        {6, Le32(0x777), kRefused},
        {6, Le32(0x777) + "X", kRefused},
        {6, Le32(0x777) + '\0', 0xC0010003},
        {7, Hex("01 00 00"), kRefused},
        {7, Le32(0x777), 0xC0010003},
        {8, Hex("77 07 00 00 01 00 01"), kRefused},
        {8, Hex("77 07 00 00 01 00 01 00"), 0xC0010014},
        {9, Le32(0x777) + Le32(97) + Hex("01 00 00"), kRefused},
        {9, Le32(0x777) + Le32(97) + Le32(1), 0xC0010003},
        {10, Hex("01 00 00"), kRefused},
        {11, Le32(0x777) + Le32(1) + Hex("01"), kRefused},
        {11, Le32(0x777) + Le32(1) + Hex("01 00"), 0xC001000C},
        {12, Le32(0x777) + Hex("01"), kRefused},
        {12, Le32(0x777) + Hex("01 00"), 0xC001000C},
        {13, Le32(0x777), kRefused},
        {255, "", kRefused},
    };
    // All rows use one connection, so each also shows that the refusal before it left the socket
    // open and the frames in step.
    for (const Case& c : cases) {
        std::string reply;
        EXPECT_EQ(socket->Request(Type(c.type), c.data, reply), c.word) << "type " << c.type << ", " << c.data.size();
        EXPECT_EQ(reply, "") << "type " << c.type;
    }
}

TEST_F(ClientSocketTest, ErrorTextCarriesItsZero)
{
    std::string reply;
    // Two bytes and a word make the six bytes that type 1 takes. The word 0x60000000 comes with
    // data in these tests, 0x40000000 without.
    EXPECT_EQ(socket->Request(Type(1), Hex("00 00") + Le32(0xE00C8), reply), 0x60000000u);
    const std::string text = DecodeReply(reply);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.back(), '\0');
    // The first zero is also the last character, so the text has exactly one.
    EXPECT_EQ(text.find('\0'), text.size() - 1);
    // The raw characters are checked because DecodeReply masks off the upper four bits and would
    // accept others too.
    for (char c : reply)
        EXPECT_TRUE(c >= 0x40 && c <= 0x4F);
}

TEST_F(ClientSocketTest, AnOverlongRequestIsRefusedAndTheConnectionClosed)
{
    // The length is 0x00010001, or 65537 bytes. None of them are sent: the head alone brings the
    // refusal.
    socket->Write(Hex("00 00 00 02 01 00 01 00"));
    // The response must be read before the check for the close, since ClosedByServer takes a
    // waiting byte as a sign of an open connection.
    EXPECT_EQ(socket->Read(8), Hex("05 10 0F C0 00 00 00 00"));
    EXPECT_TRUE(socket->ClosedByServer());
    // The server serves others on.
    Socket16 next;
    std::string reply;
    EXPECT_EQ(next.Request(Type(2), "", reply), 0x40000000u);
}

// A 16-bit client opens a serial port to a recorder, makes a connection on
// it and shares it; the marked redirector client reaches the recorder.
TEST_F(ClientSocketTest, ADeviceSharedThroughTheSocketAnswersARemoteJob)
{
    // Declared before the recorder, so the line outlives it when the test ends.
    plat::testing::PtyPair line;
    sim::RecorderConfig config;
    config.identification = "SHARED BY A 16-BIT CLIENT";
    sim::SimRecorder recorder(config);
    recorder.Start(line.Master());
    Client marked;
    ASSERT_NE(marked.conn, nullptr);
    std::string reply;
    ASSERT_EQ(marked.Send(Block(9, ""), reply), kOk);

    const std::string text = "SysSerial(PortID=" + line.SlavePath() + ",Baudrate=115200)";
    ASSERT_EQ(socket->Request(Type(3), text + '\0', reply), 0x60000000u);
    // Eight characters decode to the four bytes of the port's id.
    ASSERT_EQ(reply.size(), 8u);
    const DWORD port = ReadLe32(DecodeReply(reply));

    ASSERT_EQ(socket->Request(Type(6), Le32(port) + '\0', reply), 0x60000000u);
    ASSERT_EQ(reply.size(), 16u);
    // The job's handle, or none when the open ended before the reply was made.
    const std::string handle = DecodeReply(reply);
    EXPECT_TRUE(ReadLe32(handle) == port || handle == std::string(8, '\0')) << ReadLe32(handle);

    // The open job may still run: a connection waits for the open port.
    DWORD made = 0;
    // Only 0xC0010002 is tried again. Any other word ends the wait at once and is left in made, so
    // the assertion after it shows the real answer instead of a timeout.
    ASSERT_TRUE(Eventually([&] {
        made = socket->Request(Type(9), Le32(port) + Le32(97) + Le32(1), reply);
        return made != 0xC0010002;
    }));
    ASSERT_EQ(made, 0x60000000u);
    const DWORD conn = ReadLe32(DecodeReply(reply));
    ASSERT_EQ(socket->Request(Type(11), Le32(conn) + Le32(1) + Hex("01 00"), reply), 0x40000000u);
    marked.Barrier();  // the share went through before these

    RemoteDevice* remote = new RemoteDevice;
    // 97 and 1 are the numbers the connection was made with above; the remote device finds the
    // shared connection by them.
    ASSERT_EQ(remote->Init(marked.conn, 97, 1, 0), kOk);
    CommResTp res;
    std::string request = "G00000";
    ASSERT_EQ(remote->DoJob(request.data(), DWORD(request.size()), nullptr, res, 3000, nullptr, 1, 0), kOk);
    const std::string answer(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    EXPECT_EQ(answer.substr(0, 6), "g00062");
    EXPECT_EQ(answer.substr(6, 25), "SHARED BY A 16-BIT CLIENT");
    remote->Destroy();

    std::string other = handle;
    // Byte 4 begins the second half of the handle. Changing one bit there leaves the port id in
    // the first half intact, yet the handle must no longer match, even if it was all zeros.
    other[4] = char(other[4] ^ 0x01);
    EXPECT_EQ(socket->Request(Type(8), other, reply), 0xC0010014u);
    EXPECT_EQ(socket->Request(Type(5), Le32(port), reply), 0x40000000u);
    // The closed port's id now gets the same answer as 0x777, an id that never existed.
    EXPECT_EQ(socket->Request(Type(9), Le32(port) + Le32(97) + Le32(1), reply), 0xC0010003u);
}
