// The DP port against the simulated DP board library, loaded as the port
// loads it.
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "ProfiBusDPFixture.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusDPDLL.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusResults.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace comm;
using namespace commtest;

namespace {

// The first six configs must fail in Init itself, with a board or a slave-list code by what is
// wrong; the last one is accepted, so an unreadable KorQAMIdleDelay does not stop a port.
TEST_F(DPPort, InitCases)
{
    const struct {
        const char* config;
        DWORD result;
    } cases[] = {
        {"BoardNr=5", kDPBadBoard},
        {"BoardNr=0", kDPBadBoard},
        {"BoardNr=256", kDPBadBoard},
        {"BoardNr=x", kDPBadBoard},
        {"ReadWriteDevices=5 x", kDPBadSlave},
        {"ReadOnlyDevices=300", kDPBadSlave},
        {"BoardNr=1,ReadWriteDevices=5,KorQAMIdleDelay=abc", kOk},
    };
    for (const auto& c : cases) {
        // A fresh port for each case gives its board back when it goes out of scope, so the next
        // case does not meet kDPBoardInUse or an already initialized port.
        CProfiBusDPPort port;
        EXPECT_EQ(port.Init(c.config), c.result) << c.config;
    }
}

TEST_F(DPPort, OnePortPerBoard)
{
    MakePort("BoardNr=2");
    MakePort("BoardNr=2", kDPBoardInUse);
    // The refused port's end must not free the board of the first.
    ports.pop_back();
    // This refusal shows that the first port still holds board 2 after the refused one was
    // destroyed.
    MakePort("BoardNr=2", kDPBoardInUse);
    MakePort("BoardNr=3");
    // A second init keeps the board it has and claims no other.
    CProfiBusDPPort* port = MakePort("BoardNr=1,ReadWriteDevices=5");
    // The call asks for board 4 on a port that already holds board 1. That the next MakePort can
    // take board 4 shows the refused call claimed nothing.
    EXPECT_EQ(port->InitDP(nullptr, nullptr, 4, 0), kPortAlreadyInitialized);
    MakePort("BoardNr=4");
    ASSERT_EQ(port->Open(nullptr), kOk);
    BYTE byte = 1;
    DWORD sent = 0;
    // Slave 5 came from the first Init; the send works only if the refused InitDP, called with
    // null lists, left that slave list alone.
    EXPECT_EQ(port->Send(&byte, 1, sent, nullptr, kRecorder), kOk);
}

// The board gets one byte per address: 1 for a read-only slave, 2 for a read-write slave, 0 for an
// address not listed. The array ends at the highest listed address but has at least 9 entries:
// address 12 gives 12 + 1 = 13, while address 5 alone would give 6 and is raised to 9.
TEST_F(DPPort, InitListsTheSlavesToTheBoard)
{
    const struct {
        const char* config;
        size_t length;
        std::vector<std::pair<int, int>> marks;
    } cases[] = {
        {"ReadOnlyDevices=3 12,ReadWriteDevices=5", 13, {{3, 1}, {5, 2}, {12, 1}}},
        {"ReadWriteDevices=5 130", 9, {{5, 2}}},  // 130 is left out
        {"", 9, {}},
    };
    for (const auto& c : cases) {
        CProfiBusDPPort port;
        ASSERT_EQ(port.Init(c.config), kOk) << c.config;
        uint8_t marks[255] = {};
        // None of these configs names a board, so the marks turn up on board 1, the default.
        EXPECT_EQ(sim.init_marks(1, marks, sizeof marks), c.length) << c.config;
        int listed = 0;
        // The loop below looks only at the expected addresses; counting the non-zero marks also
        // catches an address that was listed by mistake.
        for (uint8_t m : marks)
            listed += m != 0;
        EXPECT_EQ(listed, int(c.marks.size())) << c.config;
        for (auto [address, mark] : c.marks)
            EXPECT_EQ(marks[address], mark) << c.config << " address " << address;
    }
}

// A failingEntry of -1 injects nothing and leaves the library name to cause the failure. The other
// rows let the board's init fail once, and Init must return that result as translated by DPEC: 135
// becomes 0x20008 and 200 becomes 0x2F0C8.
TEST_F(DPPort, BoardLibraryFailures)
{
    const struct {
        const char* library;
        int failingEntry;
        uint16_t dpResult;
        DWORD result;
    } cases[] = {
        {"NoSuchBoardLib", -1, 0, kDPLibraryMissing},
        {"DPC2Lib", -1, 0, kDPLibraryMissing},  // loads, but has no DP entries
        {nullptr, SIMDP_INIT, 135, 0x20008},
        {nullptr, SIMDP_INIT, 200, 0x2F0C8},
    };
    for (const auto& c : cases) {
        // The library loaded by an earlier case has to go first, or the name set next would not be
        // the one that Init loads.
        CProfiBusDPPort::ReleaseAPI();
        CProfiBusDPPort::UseBoardLibrary(c.library);
        if (c.failingEntry >= 0)
            sim.fail(c.failingEntry, c.dpResult, 1);
        {
            CProfiBusDPPort port;
            EXPECT_EQ(port.Init(""), c.result) << (c.library ? c.library : "DPLib") << " " << c.dpResult;
        }
        // The failed port left the board free.
        CProfiBusDPPort::UseBoardLibrary(nullptr);
        // There is no ReleaseAPI before this second Init, so neither a failed load nor a failed
        // board init may leave anything behind that blocks the default library or board 1. The
        // injected failure was good for one call and is used up by now.
        CProfiBusDPPort port;
        EXPECT_EQ(port.Init(""), kOk);
    }
}

// The idle time is the rotation time in bits divided by the baud rate, in milliseconds: 1000000
// bits taking 2000 ms is 500 kbit/s for code 4. The largest rotation gives 4294967295 * 1000 /
// 187500 = 22906492 after cutting the fraction, and that product does not fit in 32 bits. An
// unknown code or a failed read falls back to 1000. The last row uses 187500 because a successful
// read would have given 2000, which tells the fallback apart.
TEST_F(DPPort, MaxIdleTimeFromBusParameters)
{
    const struct {
        uint8_t baudCode;
        uint32_t rotation;
        int failures;
        DWORD idle;
    } cases[] = {
        {0, 9600, 0, 1000},
        {2, 93750, 0, 1000},
        {4, 1000000, 0, 2000},
        {10, 60000, 0, 5},
        {3, 0xFFFFFFFF, 0, 22906492},
        {11, 5000, 0, 1000},  // no such baud-rate code
        {2, 187500, 1, 1000}, // bus parameters not read
    };
    for (const auto& c : cases) {
        sim.set_bus(1, c.baudCode, c.rotation);
        // A failure count of 0 injects nothing, so the bus parameters are read normally in those
        // rows.
        sim.fail(SIMDP_READ_BUS_PAR, 135, c.failures);
        CProfiBusDPPort port;
        // Before Init there are no bus parameters to use, so the port answers with the same 1000
        // as in the fallback.
        EXPECT_EQ(port.MaxIdleTime(), 1000u);
        ASSERT_EQ(port.Init(""), kOk);
        EXPECT_EQ(port.MaxIdleTime(), c.idle) << int(c.baudCode) << " " << c.rotation;
    }
}

// The low bits of a length hold the count less one, and word formats double it: 0x27 is 7 + 1 = 8
// bytes, 0x67 is 8 words or 16 bytes. Only output counts, so 0x37, 0x13, 0x21 give 8 + 0 + 2 = 10.
// In the row with 0x41 the 0x27 is manufacturer data; read as an identifier it would make the
// result 9 instead of 1. Nine times 32 bytes is 288, which the BYTE result wraps to 32.
TEST_F(DPPort, SlvOutLenFromConfiguration)
{
    const struct {
        std::vector<uint8_t> config;
        BYTE outLen;
    } cases[] = {
        {{0x27}, 8},                          // general, output bytes
        {{0x67}, 16},                         // general, output words
        {{0x17}, 0},                          // input only
        {{0x37, 0x13, 0x21}, 10},             // input and output, then 2 more
        {{0x80, 0x07}, 8},                    // special, output length byte
        {{0x80, 0x47}, 16},                   // special, output words
        {{0xC2, 0x03, 0x05, 0xAA, 0xBB}, 4},  // output and input bytes, 2 manufacturer bytes
        {{0x41, 0x07, 0x27, 0x20}, 1},        // input byte and a manufacturer byte skipped
        {std::vector<uint8_t>(9, 0x6F), 32},  // 288 modulo 256
    };
    // The cases take the addresses from 20 upward in table order, and the check loop counts the
    // same way, so the row order ties a configuration to its slave.
    std::string list;
    uint8_t address = 20;
    for (const auto& c : cases) {
        sim.AddSlave(address, c.config);
        list += std::to_string(address++) + " ";
    }
    CProfiBusDPPort* port = MakePort(("ReadWriteDevices=" + list).c_str());
    address = 20;
    for (const auto& c : cases)
        EXPECT_EQ(port->SlvOutLen(address++), c.outLen) << int(address - 1);
    // A slave that is not in the port's lists has length 0 rather than an error.
    EXPECT_EQ(port->SlvOutLen(BYTE(200)), 0);
}

// Results 128 to 152 map in sequence from 0x20001, so 135 is 0x20001 + 7 = 0x20008. Other non-zero
// values keep only their low 12 bits on top of 0x2F000: 127 and 153 lie just outside the range,
// and 0x1234 becomes 0x2F234.
TEST(DPResults, DPEC)
{
    const struct {
        WORD dp;
        DWORD code;
    } cases[] = {
        {0, 0}, {128, 0x20001}, {135, 0x20008}, {139, 0x2000C}, {152, 0x20019},
        {127, 0x2F07F}, {153, 0x2F099}, {200, 0x2F0C8}, {0x1234, 0x2F234},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProfiBusDPDLL::DPEC(c.dp), c.code) << c.dp;
}

TEST_F(DPPort, SendAndRcv)
{
    sim.AddSlave(6, {0x17});
    sim.AddSlave(7, kRecorderConfig);
    CProfiBusDPPort* port = MakePort("ReadOnlyDevices=6,ReadWriteDevices=5 7");
    BYTE data[300] = {1, 2, 3};
    DWORD n = 99;
    EXPECT_EQ(port->Send(data, 3, n, nullptr, kRecorder), kPortNotOpen);
    ASSERT_EQ(port->Open(nullptr), kOk);
    // Slave 7 has a valid status but is not in data exchange, so only the state can cause its
    // kDPSlaveNotReady below.
    sim.set_state(1, 7, 1, 0xC0);

    const struct {
        const char* what;
        DWORD len;
        int slave;
        bool nullData;
        DWORD result;
    } sends[] = {
        {"nothing", 0, kRecorder, false, kOk},
        {"no data", 3, kRecorder, true, kInvalidArgument},
        {"more than the output area", 10, kRecorder, false, kDPTooMuchData},
        {"slave without output area", 3, 6, false, kDPBadSlave},
        {"address 126", 3, 126, false, kDPBadSlave},
        {"address -1", 3, -1, false, kDPBadSlave},
        {"slave out of data exchange", 3, 7, false, kDPSlaveNotReady},
    };
    for (const auto& s : sends) {
        // The count starts at 99 so that the 0 expected afterwards proves Send wrote it, also when
        // it refuses the call.
        n = 99;
        EXPECT_EQ(port->Send(s.nullData ? nullptr : data, s.len, n, nullptr, s.slave), s.result) << s.what;
        EXPECT_EQ(n, 0u) << s.what;
    }
    // A short write fills the output area with zeros.
    ASSERT_EQ(port->Send(data, 3, n, nullptr, kRecorder), kOk);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(sim.Output(kRecorder), ByteString({1, 2, 3, 0, 0, 0, 0, 0}));
    // Board result 140 comes back through DPEC as 0x20001 + 12 = 0x2000D.
    sim.fail(SIMDP_OUT_SLV, 140, 1);
    EXPECT_EQ(port->Send(data, 3, n, nullptr, kRecorder), 0x2000Du);

    const std::string input = ByteString({9, 8, 7});
    sim.SetInput(kRecorder, input);
    // Data counts as valid in state 2 or 3 with a status of 0x80 or 0xC0. Board result 143 is
    // reported as kDPBadSlave instead of its DPEC code, while 135 keeps the translated one. The
    // input area is 24 bytes and is read whole or not at all: room for 23 gives result 1 and no
    // data, but room for 0 is a successful read of nothing.
    const struct {
        const char* what;
        int failures;
        uint16_t dp;
        uint8_t state, status;
        DWORD max;
        DWORD result;
        DWORD got;
    } reads[] = {
        {"whole input area", 0, 0, 2, 0xC0, 300, kOk, 24},
        {"data valid as 0x80 in state 3", 0, 0, 3, 0x80, 300, kOk, 24},
        {"bad slave from the board", 1, 143, 2, 0xC0, 300, kDPBadSlave, 0},
        {"other board result", 1, 135, 2, 0xC0, 300, 0x20008, 0},
        {"status not valid", 0, 0, 2, 0x00, 300, kDPSlaveNotReady, 0},
        {"not in data exchange", 0, 0, 1, 0xC0, 300, kDPSlaveNotReady, 0},
        {"buffer too small", 0, 0, 2, 0xC0, 23, 1, 0},
        {"no room", 0, 0, 2, 0xC0, 0, kOk, 0},
    };
    for (const auto& r : reads) {
        sim.set_state(1, kRecorder, r.state, r.status);
        // Setting the failure for each row, with a count of 0 where none is wanted, keeps one
        // row's failure out of the next.
        sim.fail(SIMDP_IN_SLV, r.dp, r.failures);
        BYTE buffer[300] = {};
        n = 99;
        EXPECT_EQ(port->Rcv(buffer, r.max, n, kRecorder), r.result) << r.what;
        EXPECT_EQ(n, r.got) << r.what;
        if (r.got) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), input) << r.what;
        }
    }
    EXPECT_EQ(port->Rcv(nullptr, 300, n, kRecorder), kInvalidArgument);
    EXPECT_EQ(port->Rcv(data, 300, n, 126), kDPBadSlave);
}

TEST_F(DPPort, GetOutData)
{
    CProfiBusDPPort* port = MakePort("ReadWriteDevices=5");
    BYTE buffer[16] = {};
    WORD len = sizeof buffer;
    EXPECT_EQ(port->GetOutData(kRecorder, buffer, len), kPortNotOpen);
    ASSERT_EQ(port->Open(nullptr), kOk);
    DWORD sent = 0;
    BYTE data[2] = {0x2E, 0x11};
    ASSERT_EQ(port->Send(data, 2, sent, nullptr, kRecorder), kOk);
    EXPECT_EQ(port->GetOutData(kRecorder, buffer, len), kOk);
    // The length is both input and output: 16 bytes of room went in, and the size of the output
    // area comes back, not the 2 bytes that were sent.
    EXPECT_EQ(len, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), len), ByteString({0x2E, 0x11, 0, 0, 0, 0, 0, 0}));
    // One byte less than the area needs is refused with result 1, as in Rcv, and not cut short.
    len = 7;
    EXPECT_EQ(port->GetOutData(kRecorder, buffer, len), 1u);
    len = sizeof buffer;
    EXPECT_EQ(port->GetOutData(kRecorder, nullptr, len), kInvalidArgument);  // was success
}

// A recorder slave's answers chosen by the test; records what it was sent.
struct ScriptedRecorder {
    // Answer adds to the requests under this lock, since the port's job can call it while the test
    // thread is running.
    std::mutex lock;
    std::vector<std::string> requests;
    CEvent requested{false, true};
    uint8_t status = 0;

    // A static function fits the simulation's plain callback pointer, and the context brings the
    // object back. The reply buffer is left alone, so the tests supply answer data through
    // SetInput.
    static long Answer(void* context, const uint8_t* request, size_t length, uint8_t* status, uint8_t*, size_t)
    {
        auto* self = static_cast<ScriptedRecorder*>(context);
        std::lock_guard guard(self->lock);
        self->requests.emplace_back(reinterpret_cast<const char*>(request), length);
        *status = self->status;
        // The event is set after the request is stored, so a test woken by it finds the entry
        // there.
        self->requested.SetEvent();
        return 0;
    }
};

TEST_F(DPPort, PBJobReadsAgainUntilItsAnswerComes)
{
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=5");
    // The slave shows sequence 0x2E now, so the job's telegram carries 0x2F.
    BYTE shown = 0x2E;
    DWORD sent = 0;
    ASSERT_EQ(port->Send(&shown, 1, sent, nullptr, kRecorder), kOk);
    ScriptedRecorder recorder;
    recorder.status = 0x10;  // a status of 16 or more is not the answer
    // The recorder is attached after the first Send, which makes the job's own telegram the first
    // entry in its requests.
    sim.set_recorder(1, kRecorder, &ScriptedRecorder::Answer, &recorder);
    TestConnection* conn = Connect(port, kRecorder);

    AsyncJob& job = NewJob();
    job.res.m_Value = 0x200400;  // caller-value bytes 1-2: 04 20
    ASSERT_EQ(job.Start(conn, ByteString({0xAA, 0xBB}), 10000), kOk);
    ASSERT_EQ(recorder.requested.Wait(10000), WAIT_OBJECT_0);
    // The telegram is the sequence, the two caller-value bytes, then the job's data, padded with
    // zeros to the 8-byte output area.
    EXPECT_EQ(recorder.requests.at(0), ByteString({0x2F, 0x04, 0x20, 0xAA, 0xBB, 0, 0, 0}));

    // The first input has the right sequence but a status of 16; the second has a good status but
    // the old sequence 0x2E. Each breaks just one of the two conditions for an answer.
    for (const std::string& wrong : {ByteString({0x2F, 0x10, 0x20}), ByteString({0x2E, 0x03, 0x20, 0x11})}) {
        sim.SetInput(kRecorder, wrong);
        const uint32_t reads = sim.in_reads(1, kRecorder);
        // Waiting for three more reads after the input changed makes sure the job has seen the
        // wrong input before it is checked for having ended.
        ASSERT_TRUE(WaitUntil([&] { return sim.in_reads(1, kRecorder) >= reads + 3; }));
        EXPECT_FALSE(job.Ended(0)) << "answer taken: " << int(wrong[1]);
    }
    sim.SetInput(kRecorder, ByteString({0x2F, 0x03, 0x20, 0x11, 0x22}));
    ASSERT_EQ(job.Result(), kOk);
    // The reply is what follows the three header bytes of the 24-byte input area: 21 bytes, of
    // which 2 were set and 19 are zero.
    EXPECT_EQ(job.Reply(), ByteString({0x11, 0x22}) + std::string(19, '\0'));
    // Bytes 1 and 2 of the answer come back in the places the caller's bytes had: status 0x03 in
    // bits 8 to 15 and 0x20 above it.
    EXPECT_EQ((job.res.m_Value >> 8) & 0xFFFF, 0x2003u);
}

// The reads themselves keep succeeding here, so the job cannot end on a read error; only its time
// limit can stop the repeated reading.
TEST_F(DPPort, PBJobEndsWhenItsAnswerNeverComes)
{
    CProfiBusDPPort* port = OpenPort("ReadWriteDevices=5");
    ScriptedRecorder recorder;
    recorder.status = 0x10;  // never the answer, though the input area is always there
    sim.set_recorder(1, kRecorder, &ScriptedRecorder::Answer, &recorder);
    TestConnection* conn = Connect(port, kRecorder);
    AsyncJob& job = NewJob();
    const DWORD start = Millis();
    ASSERT_EQ(job.Start(conn, ByteString({0xAA}), 200), kOk);
    EXPECT_EQ(job.Result(30000), kReplyTimeout);
    // The time-out plus twice the idle time, with room for a loaded machine.
    EXPECT_LT(Millis() - start, 15000u);
}

// The port is never initialized: the call takes the board as its last argument and an ident number
// as a filter, with -1 accepting every slave.
TEST_F(DPPort, GetSlaveAddresses)
{
    sim.AddSlave(6, {0x17}, 0x1234);
    CProfiBusDPPort port;
    std::vector<BYTE> list = {99};
    EXPECT_EQ(port.GetSlaveAddresses(list, -1, 1), kOk);
    EXPECT_EQ(list, (std::vector<BYTE>{5, 6}));
    EXPECT_EQ(port.GetSlaveAddresses(list, 0x1234, 1), kOk);
    EXPECT_EQ(list, (std::vector<BYTE>{6}));
    EXPECT_EQ(port.GetSlaveAddresses(list, -1, 5), kDPBadBoard);
    EXPECT_TRUE(list.empty());
    // The two successful calls each gave the board back with a reset; the call for board 5 did not
    // touch board 1.
    EXPECT_EQ(sim.resets(1), 2u);  // the board was only borrowed
}

TEST_F(DPPort, ReleaseAPIResetsEveryClaimedBoard)
{
    MakePort("BoardNr=1");
    MakePort("BoardNr=2");
    {
        CProfiBusDPPort port;
        ASSERT_EQ(port.Init("BoardNr=3"), kOk);
    }
    EXPECT_EQ(sim.resets(3), 1u);  // its destructor freed it
    CProfiBusDPPort::ReleaseAPI();
    EXPECT_EQ(sim.resets(1), 1u);
    EXPECT_EQ(sim.resets(2), 1u);
    ports.clear();
    // Destroying ports whose boards ReleaseAPI has already reset must not reset them a second
    // time.
    EXPECT_EQ(sim.resets(1), 1u);
}

// Post can run on the monitor's thread while the test reads the fields, hence the atomics. The
// message is stored before the count goes up, so whoever sees the new count also sees its message.
struct CountingSink : MessageSink {
    std::atomic<int> posts{0};
    std::atomic<DWORD> message{0};
    void Post(DWORD m, uintptr_t, intptr_t) override
    {
        message = m;
        ++posts;
    }
};

TEST_F(DPPort, SlaveMonitorReportsEachChangeOnce)
{
    CountingSink sink;
    CEvent changed(false, false);
    {
        CProfiBusDPPort idle;
        EXPECT_EQ(idle.StartSlvMonitorCylce(10, &sink, 0x401, nullptr), kPortNotInitialized);
    }
    CProfiBusDPPort* port = MakePort("ReadOnlyDevices=5");
    // In turn these have a window with message 0, a cycle of 0, and neither a window nor an event
    // to report to.
    const struct {
        DWORD cycle;
        MessageSink* window;
        DWORD message;
        CEvent* event;
    } refused[] = {{10, &sink, 0, nullptr}, {0, &sink, 0x401, nullptr}, {10, nullptr, 0x401, nullptr}};
    for (const auto& r : refused)
        EXPECT_EQ(port->StartSlvMonitorCylce(r.cycle, r.window, r.message, r.event), kInvalidArgument);

    ASSERT_EQ(port->StartSlvMonitorCylce(10, &sink, 0x401, &changed), kOk);
    EXPECT_EQ(port->StartSlvMonitorCylce(10, &sink, 0x401, &changed), kWrongState);
    ASSERT_EQ(changed.Wait(10000), WAIT_OBJECT_0);  // the first reading
    // Three further readings of the slave states give a wrongly repeated report time to show up
    // before the posts are counted.
    auto quietCycles = [&] {
        const uint32_t reads = sim.calls(SIMDP_READ_SYS_INFO);
        return WaitUntil([&] { return sim.calls(SIMDP_READ_SYS_INFO) >= reads + 3; });
    };
    ASSERT_TRUE(quietCycles());
    // The first reading counts as a change and is reported; the unchanged ones after it are not.
    EXPECT_EQ(sink.posts, 1);
    sim.set_state(1, kRecorder, 0, 0);
    ASSERT_EQ(changed.Wait(10000), WAIT_OBJECT_0);
    ASSERT_TRUE(quietCycles());
    EXPECT_EQ(sink.posts, 2);
    EXPECT_EQ(sink.message, 0x401u);
    // The port belongs to the fixture and outlives the local sink and event, so the cycle must
    // stop before they go. A second stop is harmless and also succeeds.
    EXPECT_EQ(port->StopSlvMonitorCycle(), kOk);
    EXPECT_EQ(port->StopSlvMonitorCycle(), kOk);
}

}  // namespace
