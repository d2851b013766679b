/*
 * Tests the serial port at three levels: configuration strings and device names, telegram
 * exchanges with a simulated recorder over a pseudo-terminal, and calls, breaks and keep-alives on
 * a fake line whose far end the test plays itself. On the fake line a test starts an open job,
 * reads what the port sends, writes the answer and then waits for the job's event before it looks
 * at the result. The wait times and the library's clock are shared by the whole process, so small
 * guard objects change them and put them back when they leave scope.
 */
#include "CommTestSupport.h"
#include "FakeSerialLine.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SerialResults.h"
#include "COMM/ports/SysSerialPort.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/sync/Tick.h"
#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/PtyPair.h"
#include "SIM/recorder/SimRecorder.h"
#include "WVS/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace comm;
using commtest::Eventually;
using commtest::FakeSerialLine;

namespace {

// A port on a fake line, and the line, which the port owns.
struct FakePort {
    // Borrowed from port: it dangles as soon as port is reset or destroyed.
    FakeSerialLine* line;
    std::unique_ptr<CSysSerialPort> port;

    FakePort()
    {
        auto owned = std::make_unique<FakeSerialLine>();
        // The pointer is taken before the move, which leaves owned empty.
        line = owned.get();
        port = std::make_unique<CSysSerialPort>(std::move(owned));
    }
};

// Sets two of the shared serial wait times for one scope. Declare it ahead of the port, so that
// the port is gone before the old values return.
class SerialWaitsLowered {
public:
    // The initializers save the old values before the body overwrites them.
    SerialWaitsLowered(DWORD keepAliveMs, DWORD callAnswerMs)
        : m_keep(SerialLineWaits().keepAliveMs), m_call(SerialLineWaits().callAnswerMs)
    {
        SerialLineWaits().keepAliveMs = keepAliveMs;
        SerialLineWaits().callAnswerMs = callAnswerMs;
    }
    ~SerialWaitsLowered()
    {
        SerialLineWaits().keepAliveMs = m_keep;
        SerialLineWaits().callAnswerMs = m_call;
    }

private:
    DWORD m_keep, m_call;
};

// The library's clock at a tenth of the real pace, so that its idle time
// stands far above gaps a loaded machine may stretch.
DWORD TenthPaceTick() { return GetTickCount() / 10; }

// Puts the slowed clock in place for one scope. With on false it leaves the clock alone at both
// ends, so a table-driven loop can declare it for each row.
class TenthPaceClock {
public:
    explicit TenthPaceClock(bool on) : m_on(on)
    {
        if (m_on)
            SetTickSource(TenthPaceTick);
    }
    ~TenthPaceClock()
    {
        if (m_on)
            SetTickSource(nullptr);
    }

private:
    bool m_on;
};

}  // namespace

TEST(SerialSettings, ConfigurationGivesLineSettingsFlagsAndCodes)
{
    struct Case {
        const char* config;
        DWORD result;
        plat::SerialParams params;  // baud, data bits, parity, stop bits, hardware handshake
        DWORD serialFlags;
    };
    // Framing takes the parity letter in second or third place: 7E2 and 72o both mean 7 data bits
    // and 2 stop bits, with parity 2 for even and 1 for odd. Left out, it gives 8 data bits, no
    // parity and 1 stop bit. DeviceType ignores case but must match as a whole, so "korven r" sets
    // flags and "KORVEN RX" sets none. The lowest baud rate taken is 300, and a missing one is
    // refused like 299.
    const Case cases[] = {
        {"PortID=COM1,Baudrate=9600", kOk, {9600, 8, 0, 1, false}, 0},
        {"PortID=x,Baudrate=19200,Framing=7E2", kOk, {19200, 7, 2, 2, false}, 0},
        {"PortID=x,Baudrate=300,Framing=8n1", kOk, {300, 8, 0, 1, false}, 0},
        {"PortID=x,Baudrate=1200,Framing=72o", kOk, {1200, 7, 1, 2, false}, 0},
        {"PortID=x,Baudrate=250000,Handshake=hw", kOk, {250000, 8, 0, 1, true}, 0},
        {"PortID=x,Baudrate=9600,Handshake=HardwareHandshake", kOk, {9600, 8, 0, 1, true}, 0},
        {"PortID=x,Baudrate=9600,Handshake=NoHandshake", kOk, {9600, 8, 0, 1, false}, 0},
        {"PortID=x,Baudrate=9600,DeviceType=korven r", kOk, {9600, 8, 0, 1, false}, 0x1F},
        {"PortID=x,Baudrate=9600,DeviceType=Tiron 16 Bit Logger", kOk, {9600, 8, 0, 1, false}, 0x7},
        {"PortID=x,Baudrate=9600,DeviceType=Redirector", kOk, {9600, 8, 0, 1, false}, 0x7},
        {"PortID=x,Baudrate=9600,DeviceType=KORVEN RX", kOk, {9600, 8, 0, 1, false}, 0},
        {"PortID=x", kSerialInvalidBaudrate, {}, 0},
        {"PortID=x,Baudrate=299", kSerialInvalidBaudrate, {}, 0},
        {"PortID=x,Baudrate=9600,Framing=8", kSerialInvalidParity, {}, 0},
        {"PortID=x,Baudrate=9600,Framing=81x", kSerialInvalidParity, {}, 0},
        {"PortID=x,Baudrate=9600,Framing=91n", kSerialInvalidDataBits, {}, 0},
        {"PortID=x,Baudrate=9600,Framing=83n", kSerialInvalidStopBits, {}, 0},
        {"PortID=x,Baudrate=9600,Framing=8N0", kSerialInvalidStopBits, {}, 0},
        {"PortID=x,Baudrate=9600,Handshake=xon", kSerialInvalidHandshake, {}, 0},
    };
    for (const Case& c : cases) {
        // A fresh port for each row keeps settings of one configuration from showing up in the
        // next.
        FakePort fp;
        EXPECT_EQ(fp.port->Init(c.config), c.result) << c.config;
        // Refused rows carry empty params, which are placeholders and not expected settings.
        if (c.result != kOk)
            continue;
        const plat::SerialParams& p = fp.port->Settings();
        EXPECT_EQ(p.baud, c.params.baud) << c.config;
        EXPECT_EQ(p.dataBits, c.params.dataBits) << c.config;
        EXPECT_EQ(p.parity, c.params.parity) << c.config;
        EXPECT_EQ(p.stopBits, c.params.stopBits) << c.config;
        EXPECT_EQ(p.hardwareHandshake, c.params.hardwareHandshake) << c.config;
        EXPECT_EQ(fp.port->SerialFlags(), c.serialFlags) << c.config;
    }

    // The direct call knows the software handshake but refuses it with its own code; an unknown
    // handshake word in a configuration string gives kSerialInvalidHandshake instead.
    FakePort fp;
    EXPECT_EQ(fp.port->InitSerial("x", 9600, NoParity, 8, 1, SoftwareHandshake, false, false, false, false, false,
                                  false),
              kUnknownProtocol);
    // "Port" is accepted in place of "PortID". The property flags are masked because other bits
    // may be set too.
    FakePort named;
    ASSERT_EQ(named.port->Init("Port=COM2,Baudrate=9600,OutputCopiedToInput=1"), kOk);
    EXPECT_EQ(named.port->DeviceName(), "COM2");
    EXPECT_EQ(named.port->GetPropertyFlags(nullptr) & kPropEchoRemoval, kPropEchoRemoval);
}

TEST(SerialSettings, ComNamesMapToSystemDevices)
{
    // COMn becomes ttyS(n-1), so Com10 gives ttyS9. Case is ignored and one trailing colon is
    // dropped. Names that do not fit, such as COM0 or one with two colons, come back unchanged,
    // and so do paths.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},   {"com3:", "/dev/ttyS2"}, {"Com10", "/dev/ttyS9"},
        {"COM1::", "COM1::"},     {"COMX", "COMX"},        {"COM0", "COM0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/dev/Com1", "/dev/Com1"},
    };
    for (const auto& [name, device] : cases)
        EXPECT_EQ(CSysSerialPort::SystemDeviceName(name), device) << name;
}

TEST(SerialSettings, TheKeyStoreNamesTheDeviceOfAComNumber)
{
    plat::testing::TempDir registry;
    // Points the key store at an empty folder for this test. The folder is declared first and
    // therefore outlives the setting.
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", registry.Path()};
    const char* key = "SOFTWARE\\Veltrax\\Zeb\\SerialPorts";
    ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "COM2", "/dev/pts/77"));
    // An empty value counts as no mapping: COM3 falls back to /dev/ttyS2.
    ASSERT_TRUE(plat::RegWriteString(HKEY_LOCAL_MACHINE, key, "COM3", ""));
    const std::pair<const char*, const char*> cases[] = {
        {"COM2", "/dev/pts/77"}, {"com2:", "/dev/pts/77"}, {"COM3", "/dev/ttyS2"}, {"COM1", "/dev/ttyS0"},
    };
    for (const auto& [name, device] : cases)
        EXPECT_EQ(CSysSerialPort::SystemDeviceName(name), device) << name;
}

// The port on a pseudo-terminal, the simulated recorder on its master.
class SerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::RecorderConfig config;
        config.identification = "KORVEN SIMULATED";
        recorder = std::make_unique<sim::SimRecorder>(config);
        recorder->Start(pty.Master());
    }

    // extra is appended to the configuration as it stands, so it has to begin with a comma. The
    // checks are EXPECTs because a fatal gtest assertion cannot be used in a function that returns
    // a value; the port comes back even if the open failed.
    std::unique_ptr<CSysSerialPort> OpenPort(const std::string& extra = "")
    {
        auto port = std::make_unique<CSysSerialPort>();
        EXPECT_EQ(port->Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200" + extra).c_str()), kOk);
        EXPECT_EQ(port->Open(nullptr), kOk);
        return port;
    }

    // Runs a request of the recorder's ASCII telegram set; the reply payload lands in reply.
    DWORD Exchange(CPort& port, const std::string& request, std::string& reply, DWORD timeout = 2000)
    {
        // Each exchange makes its own connection on the port and destroys it afterwards, so one
        // port can serve many exchanges in a row.
        commtest::TestConnection* conn = commtest::TestConnection::Make(&port, 97, 1);
        CEvent event(false, true);
        CommResTp res(&event);
        // DoJob gets a pointer to writable bytes, which the const request cannot give.
        std::string bytes = request;
        const DWORD result = conn->DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, timeout, nullptr, 1, 0);
        // Copied by length, since a reply may hold zero bytes, and before res goes out of scope.
        reply.assign(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
        conn->Destroy();
        return result;
    }

    // Declared before recorder and so destroyed after it: the recorder works on the master end
    // until it is gone.
    plat::testing::PtyPair pty;
    std::unique_ptr<sim::SimRecorder> recorder;
};

TEST_F(SerialPortOnPty, CarriesTheIdentificationToTheRecorder)
{
    auto port = OpenPort();
    std::string reply;
    ASSERT_EQ(Exchange(*port, "G00000", reply), kOk);
    EXPECT_EQ(reply.substr(0, 6), "g00062");
    // A six-character head, whose last digits give the payload length of 62, and then the payload:
    // 68 in all.
    EXPECT_EQ(reply.size(), 6u + 62u);
    EXPECT_EQ(reply.substr(6, 16), "KORVEN SIMULATED");
    EXPECT_EQ(port->Close(), kOk);
    EXPECT_FALSE(port->IsOpen());
}

TEST_F(SerialPortOnPty, SecondOpenOfTheDeviceIsRefused)
{
    // This port has to stay open for the rest of the test, or the second open would find the
    // device free.
    auto port = OpenPort();
    CSysSerialPort second;
    ASSERT_EQ(second.Init(("PortID=" + pty.SlavePath() + ",Baudrate=9600").c_str()), kOk);
    EXPECT_EQ(second.Open(nullptr), kSerialPortInUse);
    CSysSerialPort missing;
    // Init only takes in the configuration; a path that does not exist first shows when the port
    // is opened.
    ASSERT_EQ(missing.Init("PortID=/dev/no-such-line,Baudrate=9600"), kOk);
    EXPECT_EQ(missing.Open(nullptr), kSerialPortNotFound);
}

TEST_F(SerialPortOnPty, AnswersWithFaults)
{
    struct Case {
        const char* name;
        sim::RecorderFaults faults;
        DWORD result;
        // Requests the recorder must have received, counting the first try. A job gets three
        // tries: two busy answers still end well on the third, while three use them up.
        size_t sends;
        bool tenthPace = false;  // the short gaps measured on a slowed clock
    };
    sim::RecorderFaults slowChunks, fastChunks, busy2, busy3, badSum, garbage, noEtx;
    fastChunks.chunkSize = 10;
    fastChunks.chunkGapMs = 20;   // far below the line's 100 ms idle time
    slowChunks.chunkSize = 10;
    slowChunks.chunkGapMs = 400;  // above it: each try ends incomplete
    busy2.busyAnswers = 2;
    busy3.busyAnswers = 3;
    badSum.wrongChecksum = true;
    garbage.garbageBeforeStx = true;
    noEtx.noEtx = true;
    const Case cases[] = {
        {"chunks with short gaps", fastChunks, kOk, 1, true},
        {"busy twice", busy2, kOk, 3},
        {"busy three times", busy3, kDeviceBusy, 3},
        {"wrong checksum", badSum, kChecksumError, 3},
        {"garbage before STX", garbage, kOk, 1},
        {"no ETX: the telegram never ends", noEtx, kReplyTimeout, 3},
        {"chunks with long gaps", slowChunks, kReplyTimeout, 3},
    };
    // One port serves all rows, so bytes left over from one row could spoil the next.
    auto port = OpenPort();
    for (const Case& c : cases) {
        recorder->SetFaults(c.faults);
        // The recorder's list of requests keeps growing over the rows, so each row counts from
        // here.
        const size_t before = recorder->Requests().size();
        std::string reply;
        {
            // The slowed clock covers the exchange alone; the waits below it run at the normal
            // pace.
            TenthPaceClock clock(c.tenthPace);
            EXPECT_EQ(Exchange(*port, "G00000", reply, 300), c.result) << c.name;
        }
        if (c.result == kOk) {
            EXPECT_EQ(reply.size(), 68u) << c.name;
        }
        // First wait until enough requests have been recorded; the exact count follows after the
        // pause, when a surplus try would have shown up.
        EXPECT_TRUE(Eventually([&] { return recorder->Requests().size() - before >= c.sends; })) << c.name;
        recorder->SetFaults({});
        // A 68-byte reply in chunks of 10 takes at least seven chunks. Eight gaps of 400 ms make
        // 3200 ms for the slow row.
        CEvent(false, false).Wait(c.faults.chunkGapMs * 8);  // the rest of a slow answer goes by
        EXPECT_EQ(recorder->Requests().size() - before, c.sends) << c.name;
    }
}

TEST_F(SerialPortOnPty, RemovesTheEchoOfATwoWireLine)
{
    // The two ends have to agree: the recorder repeats what it is sent, and OutputCopiedToInput=1
    // tells the port to take that copy out before it reads the answer.
    sim::RecorderFaults echo;
    echo.echo = true;
    recorder->SetFaults(echo);
    auto port = OpenPort(",OutputCopiedToInput=1");
    std::string reply;
    ASSERT_EQ(Exchange(*port, "E00000", reply), kOk);
    EXPECT_EQ(reply.substr(0, 6), "e00030");
}

TEST(SerialPortWithRecorderFiles, TransfersAFileBothWays)
{
    plat::testing::PtyPair pty;
    sim::RecorderConfig config;
    std::string file;
    // The factor 7 is odd, so any 256 bytes in a row hold each byte value once, including those
    // that frame a telegram.
    for (int i = 0; i < 1200; ++i)
        file += char(i * 7);
    config.files[2] = file;
    // The 1200 bytes go out as blocks of 500, 500 and 200.
    config.blockSize = 500;
    sim::SimRecorder recorder(config);
    recorder.Start(pty.Master());
    CSysSerialPort port;
    ASSERT_EQ(port.Init(("PortID=" + pty.SlavePath() + ",Baudrate=115200").c_str()), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    commtest::TestConnection* conn = commtest::TestConnection::Make(&port, 97, 1);
    // Each request gets its own event and result record, so no reply is left over from the request
    // before.
    auto exchange = [&](const std::string& request) {
        CEvent event(false, true);
        CommResTp res(&event);
        std::string bytes = request;
        EXPECT_EQ(conn->DoJob(bytes.data(), DWORD(bytes.size()), nullptr, res, 2000, nullptr, 1, 0), kOk) << request;
        return std::string(reinterpret_cast<const char*>(res.m_Reply.GetPtr()), res.m_Reply.GetSize());
    };

    EXPECT_EQ(exchange("XS000302B"), "xF001002B0001200");
    std::string received;
    // Counters 0 to 2 fetch the three blocks and 3 gets the end mark. The counter is a single
    // character and does not wrap after 9, so a file of more than ten blocks would need another
    // loop.
    for (char counter = '0';; ++counter) {
        const std::string block = exchange(std::string("XR0001") + counter);
        // The length check ends the loop after a failed exchange and keeps substr from throwing on
        // a reply shorter than the block head.
        if (block == "xE0000" || block.size() < 12)
            break;
        received += block.substr(12);
    }
    EXPECT_EQ(received, file);

    // The other direction needs its three steps in this order: announce file 1 with its size of 5,
    // send the block, then close the transfer.
    EXPECT_EQ(exchange("XF001001B0000005"), "xF0000");
    EXPECT_EQ(exchange("XD0011000000hello"), "xD0000");
    EXPECT_EQ(exchange("XE0000"), "a00000");
    EXPECT_EQ(recorder.ReceivedFiles()[1], "hello");
    conn->Destroy();
}

TEST(SerialPortOnFakeLine, CallsWithANumberAndTakesTheAnswer)
{
    // The long keep-alive time keeps its byte out of the telegrams checked here, and the short
    // answer time lets the silent row end after half a second.
    SerialWaitsLowered waits(60000, 500);
    struct Case {
        const char* name;
        const char* callNumber;
        std::string answer;
        DWORD result;
        PortState state;
    };
    // 0x0A0B and 2571 are the same number in hexadecimal and decimal. The byte 0x15 accepts the
    // call, even behind a stray byte; 0x06 or silence refuses it and leaves the port closed.
    const Case cases[] = {
        {"taken", "0x0A0B", "\x15", kOk, PortOpen},
        {"taken, decimal", "2571", "x\x15", kOk, PortOpen},
        {"refused", "0x0A0B", "\x06", kSerialCallRefused, PortClosed},
        {"silence", "0x0A0B", "", kSerialCallRefused, PortClosed},
    };
    for (const Case& c : cases) {
        FakePort fp;
        ASSERT_EQ(fp.port->Init("PortID=COM1,Baudrate=9600,DeviceType=KORVEN R"), kOk);
        CEvent event(false, true);
        CommResTp res(&event);
        // kOk here says only that the job has started; its outcome stands in res once the event is
        // set.
        ASSERT_EQ(fp.port->StartOpenJob(res, c.callNumber), kOk) << c.name;
        // The call number travels low byte first between 0x02 and 0x03: 0x0A0B goes out as 0B 0A.
        EXPECT_EQ(plat::testing::ReadFor(fp.line->PeerFd(), 4, 2000), std::string("\x02\x0B\x0A\x03", 4)) << c.name;
        // Once the call telegram has arrived, the break must already have been sent, exactly one
        // and at least 3 ms long.
        EXPECT_EQ(fp.line->Breaks(), 1) << c.name;
        EXPECT_GE(fp.line->LastBreakMs(), 3u) << c.name;
        // The answer is written only after the call has been read, as a real peer would do it.
        plat::testing::WriteAll(fp.line->PeerFd(), c.answer);
        ASSERT_EQ(event.Wait(5000), WAIT_OBJECT_0) << c.name;
        EXPECT_EQ(res.m_EndResult, c.result) << c.name;
        PortState state;
        fp.port->Status(state, nullptr, 0);
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_EQ(fp.line->OpenedPath(), "/dev/ttyS0");
    }
    FakePort fp;
    ASSERT_EQ(fp.port->Init("PortID=COM1,Baudrate=9600,DeviceType=KORVEN R"), kOk);
    // The number has to fit two bytes, so 70000 is above the limit of 65535. It is refused before
    // the line is touched, hence no open.
    EXPECT_EQ(fp.port->Open("70000"), kInvalidArgument);
    EXPECT_EQ(fp.line->Opens(), 0);
}

TEST(SerialPortOnFakeLine, WaitsForABreakAndBreaksOnABreak)
{
    commtest::LoweredWaits lowered(50, 60000);
    FakePort fp;
    ASSERT_EQ(fp.port->Init("PortID=/dev/ttyX,Baudrate=9600,DeviceType=Redirector"), kOk);
    CEvent event(false, true);
    CommResTp res(&event);
    ASSERT_EQ(fp.port->StartOpenJob(res, ""), kOk);  // no call number: wait for a call
    PortState state;
    // A framing error without a break keeps the port waiting.
    plat::testing::WriteAll(fp.line->PeerFd(), "\xFF\x00\x41" "ab");
    EXPECT_EQ(event.Wait(300), WAIT_TIMEOUT);
    fp.port->Status(state, nullptr, 0);
    EXPECT_EQ(state, PortWaitingForCall);
    // A break is answered with 0x15 and opens the line.
    plat::testing::WriteAll(fp.line->PeerFd(), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(plat::testing::ReadFor(fp.line->PeerFd(), 1, 2000), "\x15");
    ASSERT_EQ(event.Wait(2000), WAIT_OBJECT_0);
    EXPECT_EQ(res.m_EndResult, kOk);
    EXPECT_TRUE(fp.port->IsOpen());

    // A break on the open line is a line failure; the idle port notices it.
    plat::testing::WriteAll(fp.line->PeerFd(), std::string("\xFF\x00\x00", 3));
    DWORD code = 0;
    // Nothing is being sent or received now, so the test polls until the port has noticed the
    // break by itself.
    EXPECT_TRUE(Eventually([&] { return fp.port->LineBroken(code); }));
    EXPECT_EQ(code, kLineBroken);

    // Closing an open line sends a break; a broken one does not.
    const int breaks = fp.line->Breaks();
    EXPECT_EQ(fp.port->Close(), kOk);
    EXPECT_EQ(fp.line->Breaks(), breaks);
}

TEST(SerialPortOnFakeLine, BreakOnCloseAndLineErrorMarks)
{
    commtest::LoweredWaits lowered(50, 60000);
    FakePort fp;
    ASSERT_EQ(fp.port->Init("PortID=/dev/ttyX,Baudrate=9600,DeviceType=Redirector"), kOk);
    CEvent event(false, true);
    CommResTp res(&event);
    // A null call number means waiting for a call, just like the empty one.
    ASSERT_EQ(fp.port->StartOpenJob(res, nullptr), kOk);
    // The explicit length keeps the two zero bytes, at which a plain literal would be cut off.
    plat::testing::WriteAll(fp.line->PeerFd(), std::string("\xFF\x00\x00", 3));
    ASSERT_EQ(event.Wait(3000), WAIT_OBJECT_0);
    ASSERT_EQ(res.m_EndResult, kOk);
    // Takes the port's answer to the break off the line.
    plat::testing::ReadFor(fp.line->PeerFd(), 1, 1000);

    // Parity or framing marks are a line error; a doubled 0xFF is a data byte.
    plat::testing::WriteAll(fp.line->PeerFd(), std::string("\xFF\x00\x41", 3));
    BYTE buf[16];
    DWORD got = 0;
    // The mark reaches the port some time after the write, so Rcv is repeated until it reports it.
    EXPECT_TRUE(Eventually([&] { return fp.port->Rcv(buf, sizeof buf, got, 0) == kSerialLineError; }));
    // Four bytes go in and three come out, as FF FF stands for one FF. The literal is split
    // because the b would otherwise be read as part of the hexadecimal escape.
    plat::testing::WriteAll(fp.line->PeerFd(), std::string("a\xFF\xFF" "b", 4));
    std::string received;
    // The bytes may arrive in several pieces, so they are gathered until three are there.
    EXPECT_TRUE(Eventually([&] {
        if (fp.port->Rcv(buf, sizeof buf, got, 0) == kOk)
            received.append(reinterpret_cast<char*>(buf), got);
        return received.size() >= 3;
    }));
    EXPECT_EQ(received, "a\xFF" "b");

    const int breaks = fp.line->Breaks();
    EXPECT_EQ(fp.port->Close(), kOk);
    // This line is still sound when it is closed, so exactly one break is added; after a line
    // failure the count stays as it was.
    EXPECT_EQ(fp.line->Breaks(), breaks + 1);
}

TEST(SerialPortOnFakeLine, KeepAliveOnAnIdleKorvenRLine)
{
    commtest::LoweredWaits lowered(50, 60000);
    // Lowers the keep-alive time to 300 ms, well within the 3000 ms allowed for the last read.
    SerialWaitsLowered waits(300, 2000);
    FakePort fp;
    ASSERT_EQ(fp.port->Init("PortID=COM1,Baudrate=9600,DeviceType=KORVEN R"), kOk);
    CEvent event(false, true);
    CommResTp res(&event);
    ASSERT_EQ(fp.port->StartOpenJob(res, "1"), kOk);
    // The call telegram has to be read off first, or the single byte read at the end would be its
    // 0x02 and not the keep-alive.
    EXPECT_EQ(plat::testing::ReadFor(fp.line->PeerFd(), 4, 2000).size(), 4u);
    plat::testing::WriteAll(fp.line->PeerFd(), "\x15");
    ASSERT_EQ(event.Wait(3000), WAIT_OBJECT_0);
    ASSERT_EQ(res.m_EndResult, kOk);
    EXPECT_EQ(plat::testing::ReadFor(fp.line->PeerFd(), 1, 3000), "\x16");
}

TEST(SerialPortOnFakeLine, StopsItsThreadBeforeItClosesTheLine)
{
    // Starts at the failing value, so the test also fails if the line never reports. It stands
    // outside the block because the line writes to it while the port is being destroyed.
    std::atomic<bool> closedUnderReader{true};
    {
        FakePort fp;
        fp.line->ReportCloseUnderReader(&closedUnderReader);
        ASSERT_EQ(fp.port->Init("PortID=/dev/ttyX,Baudrate=9600"), kOk);
        ASSERT_EQ(fp.port->Open(nullptr), kOk);
        plat::testing::WriteAll(fp.line->PeerFd(), "x");  // the idle port thread reads it
        // Without this wait the port could go before its thread reads, and the order of stopping
        // and closing would not be put to the test.
        ASSERT_TRUE(Eventually([&] { return fp.line->HasReader(); }));
    }  // the port goes while its line is open
    EXPECT_FALSE(closedUnderReader);
}

// A USB adapter's path stands behind COM2 through the mapping tool; a pty
// stands in for the adapter.
TEST_F(SerialPortOnPty, AComPortMappedByTheToolReachesTheDeviceItNames)
{
    plat::testing::TempDir folder;
    // The tool runs as a process of its own, and it and the port in this process have to use the
    // same key store; the variable points both at this folder.
    plat::testing::ScopedEnv registryDir{"ZEB_REGISTRY_DIR", folder.Path()};
    const std::string tool = plat::testing::BesideTestProgram("zeb-serialports");
    const plat::testing::Finished mapped = plat::testing::RunToEnd(tool, {"map", "COM2", pty.SlavePath()});
    ASSERT_EQ(mapped.exitCode, 0) << mapped.err;

    CSysSerialPort port;
    ASSERT_EQ(port.Init("PortID=COM2,Baudrate=115200"), kOk);
    ASSERT_EQ(port.Open(nullptr), kOk);
    std::string reply;
    EXPECT_EQ(Exchange(port, "G00000", reply), kOk);
    EXPECT_EQ(reply.substr(6, 16), "KORVEN SIMULATED");
    EXPECT_EQ(port.Close(), kOk);
    const plat::testing::Finished listed = plat::testing::RunToEnd(tool, {"list"});
    EXPECT_NE(listed.out.find("COM2  " + pty.SlavePath() + "  (mapped)\n"), std::string::npos) << listed.out;

    // An adapter that is not plugged in: the port is missing, and the log says which path.
    const std::string gone = folder.File("ttyUSB-unplugged");
    // Mapping the name again replaces the earlier path; "com2:" and "COM2" are the same entry.
    ASSERT_EQ(plat::testing::RunToEnd(tool, {"map", "com2:", gone}).exitCode, 0);
    const std::string log = folder.File("serial.log");
    // Logging is on just around the failing open, and it is switched off before the file is read.
    zebutil::EnableLogOutput(log.c_str());
    // The port was not initialised again, yet it tries the new path: the mapping is looked up at
    // the open and not fixed by Init.
    EXPECT_EQ(port.Open(nullptr), kSerialPortNotFound);
    zebutil::DisableLogOutput();
    EXPECT_NE(plat::testing::TempDir::Read(log).find("Failed to open device " + gone + " (COM2)"), std::string::npos);

    ASSERT_EQ(plat::testing::RunToEnd(tool, {"unmap", "COM2"}).exitCode, 0);
    // With the mapping gone, COM2 stands for its default device again.
    EXPECT_EQ(CSysSerialPort::SystemDeviceName("COM2"), "/dev/ttyS1");

    // Each row pairs the arguments with the one at fault: a device without a full path, a COM name
    // without a number, a surplus word and an unknown command. The tool must exit with 2 and quote
    // that argument in its error output.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"map", "COM2", "ttyUSB0"}, "ttyUSB0"}, {{"map", "COMX", "/dev/ttyUSB0"}, "COMX"},
        {{"unmap", "COM2", "now"}, "now"},      {{"erase"}, "erase"},
    };
    for (const auto& [args, named] : refused) {
        const plat::testing::Finished f = plat::testing::RunToEnd(tool, args);
        EXPECT_EQ(f.exitCode, 2) << named;
        EXPECT_NE(f.err.find("\"" + named + "\""), std::string::npos) << f.err;
    }
}
