// A device's answer from outside: a job on a serial port over the fake line
// sends its request, and the device answers with the input's bytes. The
// first byte chooses the protocol, the framing (with parity the line marks
// errors in-band, as the driver does) and the device address.

#include "../CommTestSupport.h"
#include "../FakeSerialLine.h"

#include "COMM/jobs/CommRes.h"
#include "COMM/ports/SysSerialPort.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/testing/FdIo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Choice {
    DWORD protocol;
    const char* request;
};

// The protocols a job on a serial line checks answers with.
constexpr Choice kChoices[] = {{97, "G00000"}, {96, "G0000"}, {15, "any"}, {97, "P00003001"}};

// Short enough for many inputs a second; answers come at once, in one piece.
constexpr DWORD kJobTimeoutMs = 10;

// A serial port that waits 1 ms instead of 100 for the rest of a reply.
class QuickSerialPort : public CSysSerialPort {
public:
    using CSysSerialPort::CSysSerialPort;
    DWORD MaxIdleTime() override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Choice& choice = kChoices[data[0] & 3];
    const bool parity = data[0] & 4;
    const int address = (data[0] >> 3) & 0x1F;
    const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);

    auto owned = std::make_unique<commtest::FakeSerialLine>();
    const int peer = owned->PeerFd();
    QuickSerialPort port(std::move(owned));
    const char* config = parity ? "PortID=COM1,Baudrate=9600,Framing=8e1" : "PortID=COM1,Baudrate=9600";
    if (port.Init(config) != 0 || port.Open(nullptr) != 0)
        __builtin_trap();

    commtest::TestConnection* conn = commtest::TestConnection::Make(&port, choice.protocol, address);
    if (!conn)
        __builtin_trap();
    std::string request = choice.request;
    CEvent event(false, true);
    DWORD word = 0;
    CommResTp res(&event, &word);
    if (conn->StartJob(request.data(), DWORD(request.size()), nullptr, res, kJobTimeoutMs, nullptr, address, -1) == 0) {
        plat::testing::ReadFor(peer, 1, 1000);  // the request went out
        plat::testing::WriteAll(peer, answer);
        if (event.Wait(10000) != WAIT_OBJECT_0)
            __builtin_trap();  // a job must end in bounded time
    }
    conn->Destroy();
    port.Close();
    return 0;
}
