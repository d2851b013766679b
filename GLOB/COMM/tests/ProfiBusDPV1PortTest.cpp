// The DPV1 port against the simulated class-2 library, loaded as the port
// loads it.
#include "AsyncJob.h"
#include "CommTestSupport.h"
#include "ProfiBusSim.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/ProfiBusDPC2DLL.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/ProfiBusResults.h"
#include "COMM/ports/ProfiBusWaits.h"
#include "COMM/ports/SerialResults.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

using namespace comm;
using namespace commtest;

namespace {

constexpr uint8_t kSlave = 7;
constexpr DWORD kSettleMs = 300;
// Slot and index travel together in one number, valid from 0 to 0xFFFF.
constexpr int kSlotIndex = 0x0307;

// Shows what the tests look at of a port's board.
struct DPV1Probe : CProfiBusDPV1Port {
    // The port thread calls into this object: it stops before this part goes.
    ~DPV1Probe() override { Destroy(); }
    // The count is kept per board handle, so ports that share a board see the same number.
    int BoardPorts() { return PBBoardPorts(m_BoardHandle); }
    DWORD Handle() const { return m_BoardHandle; }
};

class DPV1Port : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The waiting time is shared by the whole process; exchange sets the short one and hands
        // back the old one for TearDown to restore.
        m_settle = ProfiBusWaits().activationMs.exchange(kSettleMs);
        sim.add_slave(1, kSlave);
        sim.add_access_point("CP_L2_1:", 2);
    }
    void TearDown() override
    {
        // The ports go first, because their threads and their closing still use the library that
        // ReleaseAPI lets go.
        ports.clear();
        CProfiBusDPV1Port::ReleaseAPI();
        CProfiBusDPV1Port::UseBoardLibrary(nullptr);
        ProfiBusWaits().activationMs = m_settle;
    }

    // A port is kept even when its Init is expected to fail, so the returned pointer stays valid
    // until the test removes it or TearDown clears the list.
    DPV1Probe* MakePort(const char* config, DWORD expected = kOk)
    {
        ports.push_back(std::make_unique<DPV1Probe>());
        EXPECT_EQ(ports.back()->Init(config), expected) << config;
        return ports.back().get();
    }
    DPV1Probe* OpenPort(const char* config = "")
    {
        DPV1Probe* port = MakePort(config);
        EXPECT_EQ(port->Open("7"), kOk);
        return port;
    }

    // A job's record outlives the ports, which may still run the job.
    AsyncJob& NewJob() { return jobs.emplace_back(); }

    SimDPC2Lib sim;
    // A list keeps its elements in place as it grows, so references from NewJob stay good.
    // Declared before the ports, it is also destroyed after them.
    std::list<AsyncJob> jobs;
    std::vector<std::unique_ptr<DPV1Probe>> ports;

private:
    DWORD m_settle = 0;
};

// A failed activation is reported by the way the board was chosen: kDPBadBoard for a number,
// kDPC2ActivateNameFailed for an access point. The injected library result 0x1001 does not come
// through as its DPC2EC code. When an access point is given it wins, so the bad BoardNr next to it
// does no harm.
TEST_F(DPV1Port, InitCases)
{
    const struct {
        const char* config;
        const char* library;
        int failingEntry;
        DWORD result;
    } cases[] = {
        {"BoardNr=5", nullptr, -1, kDPBadBoard},
        {"BoardNr=0", nullptr, -1, kDPBadBoard},
        {"BoardNr=x", nullptr, -1, kDPBadBoard},
        {"BoardNr=2", nullptr, SIMDPC2_ACTIVATE, kDPBadBoard},
        {"AccessPoint=nowhere", nullptr, -1, kDPC2ActivateNameFailed},
        {"AccessPoint=CP_L2_1:", nullptr, SIMDPC2_ACTIVATE_NAME, kDPC2ActivateNameFailed},
        {"", "NoSuchBoardLib", -1, kDPC2LibraryMissing},
        {"", "DPLib", -1, kDPC2LibraryMissing},  // loads, but has no class-2 entries
        {"BoardNr=3", nullptr, -1, kOk},
        {"AccessPoint=CP_L2_1:,BoardNr=x", nullptr, -1, kOk},  // the number is not read
    };
    for (const auto& c : cases) {
        // Ports share an activation that already exists, so the old one is released here;
        // otherwise an injected activation failure might never be reached.
        CProfiBusDPV1Port::ReleaseAPI();
        CProfiBusDPV1Port::UseBoardLibrary(c.library);
        if (c.failingEntry >= 0)
            sim.fail(c.failingEntry, 0, 0, 3, 0x1001, 1);
        CProfiBusDPV1Port port;
        EXPECT_EQ(port.Init(c.config), c.result) << c.config << " " << (c.library ? c.library : "");
    }
}

TEST_F(DPV1Port, OpenCases)
{
    DPV1Probe* port = MakePort("");
    const struct {
        const char* slave;
        DWORD result;
    } cases[] = {
        {"126", kDPBadSlave},
        {"x", kDPBadSlave},
        {"", kInvalidArgument},
        {nullptr, kInvalidArgument},
        {"9", 0x20045},  // no such slave on the board: library result 0x1005
    };
    for (const auto& c : cases) {
        PortJob job;
        // The start call and the finished job must report the same code, whether the text is
        // refused or the board answers that the slave is missing.
        EXPECT_EQ(port->StartOpenJob(job.res, c.slave), c.result) << (c.slave ? c.slave : "(null)");
        EXPECT_EQ(job.Result(), c.result);
        EXPECT_FALSE(port->IsOpen());
    }
    // The same port still opens after the refusals, and the count of 1 shows that the failed
    // attempts left no connection behind.
    EXPECT_EQ(port->Open("7"), kOk);
    EXPECT_EQ(sim.connections(), 1u);
}

TEST_F(DPV1Port, OpenWaitsOutTheBoardsActivation)
{
    // The clock starts before Init, because that is where the board is activated. The open has to
    // make up whatever is left of the settling time, so only a lower limit is checked.
    const DWORD start = Millis();
    DPV1Probe* port = MakePort("");
    ASSERT_EQ(port->Open("7"), kOk);
    EXPECT_GE(Millis() - start, kSettleMs);
}

// The job writes its request to the connection's slot and index and then reads the reply from the
// same place. The simulated slot gives back what was written, so request, reply and stored data
// are equal.
TEST_F(DPV1Port, JobWritesAndReadsASlotAndIndex)
{
    DPV1Probe* port = OpenPort();
    auto* conn = new TestConnection;
    ASSERT_EQ(conn->Init(port, DWORD(15), kSlave, kSlotIndex), kOk);
    port->AddConn(conn);
    AsyncJob& job = NewJob();
    ASSERT_EQ(job.Start(conn, "measure", 5000), kOk);
    EXPECT_EQ(job.Result(), kOk);
    EXPECT_EQ(job.Reply(), "measure");
    EXPECT_EQ(sim.Data(kSlave, kSlotIndex), "measure");
}

TEST_F(DPV1Port, SendAndRcv)
{
    DPV1Probe* port = MakePort("");
    BYTE data[300] = {'a', 'b', 'c'};
    DWORD n = 0;
    EXPECT_EQ(port->Send(data, 3, n, nullptr, kSlotIndex), kPortNotOpen);
    ASSERT_EQ(port->Open("7"), kOk);
    // A library that is touched fails every write.
    sim.fail(SIMDPC2_WRITE, 0, 0, 3, 0x1000, -1);
    const struct {
        const char* what;
        bool nullData;
        DWORD len;
        int slotIndex;
        DWORD result;
    } refused[] = {
        {"241 bytes", false, 241, kSlotIndex, kDPTooMuchData},
        {"no data", true, 3, kSlotIndex, kInvalidArgument},  // was success
        {"slot and index below 0", false, 3, -1, kInvalidArgument},
        {"slot and index above 16 bits", false, 3, 0x10000, kInvalidArgument},
        {"nothing", false, 0, kSlotIndex, kOk},
    };
    for (const auto& r : refused) {
        n = 99;
        EXPECT_EQ(port->Send(r.nullData ? nullptr : data, r.len, n, nullptr, r.slotIndex), r.result) << r.what;
        EXPECT_EQ(n, 0u) << r.what;
    }
    // A count of 0 ends the lasting failure. The write of 240 bytes that follows is the largest
    // allowed, and it fills the slot that the first two reads below depend on.
    sim.fail(SIMDPC2_WRITE, 0, 0, 0, 0, 0);
    ASSERT_EQ(port->Send(data, 240, n, nullptr, kSlotIndex), kOk);
    EXPECT_EQ(n, 240u);

    const std::string long250(250, 'x');
    sim.SetData(kSlave, 0x0101, long250);
    // Unlike the DP port, Rcv cuts the data to the caller's room and still succeeds. The slot at
    // 0x0101 holds 250 bytes, but no more than 240 are taken from it.
    const struct {
        const char* what;
        BYTE* buffer;
        DWORD max;
        int slotIndex;
        DWORD result;
        DWORD got;
    } reads[] = {
        {"whole slot", data, 300, kSlotIndex, kOk, 240},
        {"cut to the room", data, 5, kSlotIndex, kOk, 5},
        {"length above the area is not believed", data, 300, 0x0101, kOk, 240},
        {"no buffer", nullptr, 300, kSlotIndex, kInvalidArgument, 0},  // was success
        {"no room", data, 0, kSlotIndex, kOk, 0},
        {"bad slot and index", data, 300, 0x10000, kInvalidArgument, 0},
        {"nothing at that index", data, 300, 0x0909, 0x2008C, 0},
    };
    for (const auto& r : reads) {
        n = 99;
        EXPECT_EQ(port->Rcv(r.buffer, r.max, n, r.slotIndex), r.result) << r.what;
        EXPECT_EQ(n, r.got) << r.what;
    }
}

// The error class decides which field counts. Class 2 uses error_code_1, and only with decode
// 0x80; unknown codes there give 0x20078. Classes 3 to 6 use the result, where known values have
// their own codes and others are added to 0x28000: 5 gives 0x28005 and 0x2004 gives 0x2A004.
// Result 0 is success in class 3, yet classes 1 and 7 give 0x20201 whatever the result.
TEST(DPV1Results, DPC2EC)
{
    const struct {
        uint8_t decode, code1;
        uint16_t errorClass, result;
        DWORD code;
    } cases[] = {
        {0x80, 0xA0, 2, 0, 0x20082}, {0x80, 0xA2, 2, 0, 0x20084}, {0x80, 0xA8, 2, 0, 0x20085},
        {0x80, 0xA9, 2, 0, 0x20086}, {0x80, 0xA3, 2, 0, 0x20078}, {0x80, 0xB0, 2, 0, 0x2008C},
        {0x80, 0xB9, 2, 0, 0x20095}, {0x80, 0xBA, 2, 0, 0x20078}, {0x80, 0xC0, 2, 0, 0x200A0},
        {0x80, 0xC3, 2, 0, 0x200A3}, {0x80, 0xC4, 2, 0, 0x20078}, {0x80, 0xD0, 2, 0, 0x20078},
        {0x81, 0xB0, 2, 0, 0x20078},  // not a DPV1 decode
        {0, 0, 3, 0, 0},             {0, 0, 3, 0x1000, 0x20040}, {0, 0, 3, 0x1005, 0x20045},
        {0, 0, 4, 0x1010, 0x20050}, {0, 0, 5, 0x1011, 0x29011}, {0, 0, 6, 0x1012, 0x20052},
        {0, 0, 3, 0x1013, 0x20053}, {0, 0, 3, 0x2000, 0x20054}, {0, 0, 3, 0x2003, 0x20057},
        {0, 0, 3, 6, 0x20058},       {0, 0, 3, 14, 0x20059},     {0, 0, 3, 16, 0x2005A},
        {0, 0, 3, 22, 0x2005B},      {0, 0, 3, 28, 0x2005C},     {0, 0, 3, 4, 0x2005D},
        {0, 0, 3, 9, 0x2005E},       {0, 0, 3, 30, 0x2005F},     {0, 0, 3, 17, 0x20051},
        {0, 0, 3, 298, 0x20060},     {0, 0, 3, 302, 0x20061},    {0, 0, 3, 306, 0x20062},
        {0, 0, 3, 202, 0x20063},     {0, 0, 3, 203, 0x20064},    {0, 0, 3, 207, 0x20065},
        {0, 0, 3, 208, 0x20066},     {0, 0, 3, 231, 0x20067},    {0, 0, 3, 233, 0x20068},
        {0, 0, 3, 234, 0x20069},     {0, 0, 3, 242, 0x2006A},    {0, 0, 3, 244, 0x2006C},
        {0, 0, 3, 5, 0x28005},       {0, 0, 3, 0x2004, 0x2A004}, {0, 0, 7, 0, 0x20201},
        {0, 0, 1, 0x1000, 0x20201},
    };
    for (const auto& c : cases) {
        dpc2_error error{};
        error.error_decode = c.decode;
        error.error_code_1 = c.code1;
        error.error_class = c.errorClass;
        error.result = c.result;
        EXPECT_EQ(CProfiBusDPC2DLL::DPC2EC(error), c.code)
            << std::hex << int(c.decode) << " " << int(c.code1) << " " << c.errorClass << " " << c.result;
    }
}

// Only some library results mean that the connection is gone. After those, Send and Flush return
// kLineBroken until the port is closed and opened again; after the others the port goes on
// working.
TEST_F(DPV1Port, CodesOfALostConnectionMarkTheLineBroken)
{
    const struct {
        uint16_t result;
        DWORD code;
        bool broken;
    } cases[] = {
        {0x1001, 0x20041, true}, {6, 0x20058, true},       {14, 0x20059, true},
        {16, 0x2005A, true},     {0x1005, 0x20045, false}, {22, 0x2005B, false},
    };
    DPV1Probe* port = OpenPort();
    BYTE buffer[240];
    DWORD n = 0;
    for (const auto& c : cases) {
        // The failure is injected for one read only, so a kLineBroken from the Send after it comes
        // from the port's own mark and not from the library.
        sim.fail(SIMDPC2_READ, 0, 0, 3, c.result, 1);
        EXPECT_EQ(port->Rcv(buffer, sizeof buffer, n, kSlotIndex), c.code) << c.result;
        const DWORD next = port->Send(buffer, 1, n, nullptr, kSlotIndex);
        EXPECT_EQ(next, c.broken ? kLineBroken : kOk) << c.result;
        EXPECT_EQ(port->Flush(true, true, 0), c.broken ? kLineBroken : kOk) << c.result;
        // A new open clears the mark.
        ASSERT_EQ(port->Close(), kOk);
        ASSERT_EQ(port->Open("7"), kOk);
    }
    // After six rounds of closing and opening just one connection is left, so closing gives up the
    // connection even when the line was marked broken.
    EXPECT_EQ(sim.connections(), 1u);
}

TEST_F(DPV1Port, CloseAbortsTheConnection)
{
    DPV1Probe* port = OpenPort();
    PortJob close;
    ASSERT_EQ(port->StartCloseJob(close.res), kOk);
    EXPECT_EQ(close.Result(), kOk);
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(sim.connections(), 0u);
    // A closed port answers kPortNotOpen, which keeps it apart from an open port with a broken
    // line.
    EXPECT_EQ(port->Flush(true, true, 0), kPortNotOpen);

    OpenPort();
    EXPECT_EQ(sim.connections(), 1u);
    // This destroys the second port while it is still open; the first one is already closed and
    // adds nothing to the count.
    ports.pop_back();
    EXPECT_EQ(sim.connections(), 0u);  // the destructor aborts
}

TEST_F(DPV1Port, PortsShareTheirBoardsActivation)
{
    DPV1Probe* first = MakePort("BoardNr=1");
    DPV1Probe* second = MakePort("BoardNr=1");
    DPV1Probe* third = MakePort("AccessPoint=CP_L2_1:");
    EXPECT_EQ(sim.activations(1), 1u);
    EXPECT_EQ(first->Handle(), second->Handle());
    EXPECT_EQ(first->BoardPorts(), 2);
    // The refused init must not count the port a second time on its board, or the number of ports
    // would never get back to zero.
    EXPECT_EQ(first->InitDPV1(nullptr, 1), kPortAlreadyInitialized);
    EXPECT_EQ(first->BoardPorts(), 2);
    // The access point leads to board 2, so its port has a handle of its own.
    EXPECT_NE(third->Handle(), first->Handle());
    MakePort("BoardNr=3");

    // The ports are still alive here. Board 1 is reset once although two ports share it, and board
    // 4, which no port used, is not reset at all.
    CProfiBusDPV1Port::ReleaseAPI();
    for (uint16_t board = 1; board <= 3; ++board)
        EXPECT_EQ(sim.resets(board), 1u) << board;
    EXPECT_EQ(sim.resets(4), 0u);
}

}  // namespace
