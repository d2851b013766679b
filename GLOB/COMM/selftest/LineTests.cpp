// Routines of the serial and TCP lines, against fixed targets: "COM1"/"COM2"
// and a test host on port 2000.
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/DLSocket.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/ProfiBusDPV1Port.h"
#include "COMM/ports/SerialResults.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/selftest/CommTestMenu.h"
#include "COMM/selftest/CommTestRoutines.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/net/SocketOption.h"
#include "PLATFORM/serial/SerialLine.h"
#include "PLATFORM/serial/TerminalOutput.h"
#include "PLATFORM/sync/Event.h"

#include <memory>
#include <new>
#include <vector>

namespace commselftest {

namespace {

constexpr DWORD kWriteMs = 5000;
constexpr const char* kTestHost = "127.0.0.1";
constexpr WORD kTestPort = 2000;
constexpr int kSocketBytes = 100000;
constexpr int kQueueSize = 20000;

// Writes all bytes to a non-blocking descriptor, for at most ms.
DWORD WriteBlocking(int fd, const std::vector<BYTE>& bytes, DWORD ms)
{
    const DWORD start = comm::Now();
    size_t done = 0;
    // An empty vector gives kOk at once, without a write or a wait.
    while (done < bytes.size()) {
        size_t written = 0;
        if (plat::WriteSome(fd, bytes.data() + done, bytes.size() - done, written) != 0)
            return comm::kSerialIoFailure;
        done += written;
        if (done == bytes.size())
            break;
        // The limit covers the whole transfer, not each wait: with ms at 5000 and 1200 spent, the
        // next wait lasts at most 3800. The test before it also keeps the unsigned ms - spent from
        // wrapping.
        const DWORD spent = comm::Elapsed(start);
        if (spent >= ms)
            return comm::kReplyTimeout;
        plat::WaitFd wait{fd, plat::kFdWritable};
        // Only a failed wait ends the loop here. After one that ran out, the write is tried once
        // more and then the time test returns kReplyTimeout.
        if (plat::WaitForAny({}, {&wait, 1}, ms - spent) == WAIT_FAILED)
            return comm::kSerialIoFailure;
    }
    return comm::kOk;
}

// Drains what a send queued for the record onto the socket, for at most ms;
// the record's result.
DWORD AwaitQueuedSend(CPort& owner, COverlapped& ov, int fd, DWORD ms)
{
    const DWORD start = comm::Now();
    DWORD bytes = 0;
    DWORD result = 0;
    // GetResult is asked with a wait of 0, so it only polls; the progress comes from the Drain
    // calls in this loop.
    while ((result = ov.GetResult(bytes, 0)) == comm::kIoPending) {
        const DWORD spent = comm::Elapsed(start);
        if (spent >= ms) {
            owner.WriteQueue().Cancel();  // the record and its data go before the port
            return comm::kReplyTimeout;
        }
        plat::WaitFd wait{fd, plat::kFdWritable};
        if (plat::WaitForAny({}, {&wait, 1}, ms - spent) == WAIT_OBJECT_0) {
            if (int err = owner.WriteQueue().Drain(fd)) {
                // The record and the data belong to the caller and may be gone after the return,
                // so a failed drain must leave nothing queued either.
                owner.WriteQueue().Cancel();
                return DWORD(err);
            }
        }
    }
    return result;
}

// A connect under way ends within ms.
DWORD Connect(CDLSocket& socket, DWORD ms)
{
    const int err = socket.connect(kTestPort, kTestHost);
    // A connect that finishes at once, well or badly, is returned as it is; only one still under
    // way is waited for.
    if (err != plat::net::kWouldBlock)
        return DWORD(err);
    plat::WaitFd wait{socket.Handle(), plat::kFdWritable};
    if (plat::WaitForAny({}, {&wait, 1}, ms) != WAIT_OBJECT_0)
        return DWORD(plat::net::kTimedOut);
    // A refused connect can end the wait as well, so the wake alone does not prove success and the
    // flags decide.
    return (wait.ready & (plat::kFdError | plat::kFdHangup)) ? DWORD(plat::net::kConnRefused) : comm::kOk;
}

}  // namespace

void COMAsyncTest()
{
    std::unique_ptr<plat::SerialLine> line = plat::MakePosixSerialLine();
    if (line->Open(CSysSerialPort::SystemDeviceName("COM2")) != 0) {
        Failed(comm::kSerialPortNotFound);
        return;
    }
    // The platform's line has no settings to read back; it is written as opened.
    Failed(WriteBlocking(line->Fd(), std::vector<BYTE>(1000), kWriteMs));
    line->Close();
}

void TCPAsyncTest()
{
    CDLSocket socket;
    if (Failed(socket.Init(1)) || Failed(Connect(socket, kWriteMs)))
        return;
    // Declared before the record and the port because a queued send may still refer to these
    // bytes; locals are destroyed in reverse order, so the data outlives both.
    const std::vector<BYTE> data(kSocketBytes);
    // Records complete through a port's write queue; this one serves the socket.
    CTCPPort owner;
    // The record holds a pointer to owner, so it must come after it and be destroyed first.
    COverlapped ov(&owner);
    if (Failed(DWORD(socket.EventSelect(&ov.Event(), FD_WRITE | FD_CLOSE))))
        return;
    int sent = 0;
    Failed(DWORD(socket.send(data.data(), kSocketBytes, sent)));
    // The send above has no record. This one brings ov, so bytes the socket does not take at once
    // can be queued, which kIoPending reports; any other code is the final result, and 0 traces
    // nothing.
    const int queued = socket.send(data.data(), kSocketBytes, sent, &ov);
    if (queued == plat::net::kIoPending)
        Failed(AwaitQueuedSend(owner, ov, socket.Handle(), kWriteMs));
    else
        Failed(DWORD(queued));
}

void SetSizeTest()
{
    CSysSerialPort serial;
    // The && chain opens the port only after a successful InitSerial, and sizes and closes it only
    // after a successful Open. The TCP port below is sized after InitTCP alone, without being
    // opened.
    if (!Failed(serial.InitSerial("COM1:", 9600, NoParity, 8, 1, NoHandshake, false, false, false, false, false,
                                  false)) &&
        !Failed(serial.Open("."))) {
        serial.SetBufferSizes(kQueueSize, kQueueSize);
        Failed(serial.Close());
    }
    CTCPPort tcp;
    if (!Failed(tcp.InitTCP(kTestPort, 0, false)))
        tcp.SetBufferSizes(kQueueSize, kQueueSize);
}

}  // namespace commselftest

// The ports are destroyed through CPort when the vector goes at the end. The redirector connection
// is not held by a smart pointer and is ended through Destroy instead.
void ConstructEveryPort()
{
    std::vector<std::unique_ptr<CPort>> ports;
    ports.push_back(std::make_unique<CTCPPort>());
    ports.push_back(std::make_unique<CProfiBusDPV1Port>());
    ports.push_back(std::make_unique<CProfiBusDPPort>());
    ports.push_back(std::make_unique<CSysSerialPort>());
    ports.push_back(std::make_unique<CRedirPort>());
    ports.push_back(std::make_unique<CTAPIPort>());
    // The nothrow form yields null when memory runs out, and the connection is then skipped.
    if (CRedirConnection* conn = new (std::nothrow) CRedirConnection)
        conn->Destroy();
}
