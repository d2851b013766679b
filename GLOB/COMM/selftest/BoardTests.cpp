// Routines of the Profibus ports on board 1.
#include "COMM/connections/Connection.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/selftest/CommTestRoutines.h"

namespace commselftest {

namespace {

constexpr const char* kDPV1Slave = "10";
// The slot is the high byte and the index the low one: 1 * 256 + 6 = 262.
constexpr int kDPV1SlotIndex = 262;  // slot 1, index 6
constexpr BYTE kReadSlave = 5;
constexpr BYTE kWriteSlave = 6;
constexpr int kDummyProtocol = 15;
constexpr int kQuvelAddress = 10;

}  // namespace

void DPC2Test()
{
    CProfiBusDPV1Port port;
    // Open runs only when Init succeeded, because || stops at the first failure.
    if (Failed(port.Init("BoardNr = 1")) || Failed(port.Open(kDPV1Slave)))
        return;
    BYTE buffer[63];
    DWORD got = 0;
    // A failed read is traced and no more, so the port is still closed.
    Failed(port.Rcv(buffer, sizeof buffer, got, kDPV1SlotIndex));
    Failed(port.Close());
}

void DPTest()
{
    CProfiBusDPPort port;
    if (Failed(port.Init("ReadOnlyDevices = 5, ReadWriteDevices = 6")) || Failed(port.Open(nullptr)))
        return;
    // Zeroed because the whole buffer is sent on below, whatever count the read reports.
    BYTE buffer[256] = {};
    DWORD count = 0;
    // Slave 5 is in the read-only list given to Init, and slave 6, which is written next, in the
    // read-write list.
    Failed(port.Rcv(buffer, sizeof buffer, count, kReadSlave));
    Failed(port.Send(buffer, sizeof buffer, count, nullptr, kWriteSlave));
    Failed(port.Close());
}

void QuvelTest()
{
    CProfiBusDPV1Port port;
    if (Failed(port.InitDPV1(nullptr, 1)) || Failed(port.Open(kDPV1Slave)))
        return;
    CConnection* conn = nullptr;
    Failed(port.CreateConn(kDummyProtocol, kQuvelAddress, 0, conn));
    // The port deletes its connections.
    Failed(port.Close());
}

}  // namespace commselftest
