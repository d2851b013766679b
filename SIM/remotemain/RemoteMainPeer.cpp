/*
 * Plays the serving end of a redirector connection and answers requests for the device list, for
 * starting and stopping transmission and for device commands. Start opens the port, shares the
 * application and launches a thread in Serve, which takes requests when m_event is set, lets
 * Answer build the bytes and sends them back. Answer depends only on its arguments, so it also
 * works without a connection. The log of requests is guarded by m_lock, and Stop ends the thread
 * before it takes down connection and port.
 */
#include "SIM/remotemain/RemoteMainPeer.h"

#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <chrono>

namespace sim {
namespace {

constexpr size_t kRequestHead = 8;
constexpr size_t kNameBytes = 32;
constexpr size_t kVoltageBytes = 16;

// Lowest byte first: 0x1234 in two bytes becomes 0x34, 0x12.
void PutLE(std::vector<uint8_t>& out, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Longer text is cut and shorter text filled with zeros; text that fills the field exactly has no
// closing zero.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t bytes)
{
    const size_t n = std::min(text.size(), bytes);
    out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(n));
    out.insert(out.end(), bytes - n, 0);
}

// Starts at the highest byte and shifts down to the first. The caller checks that the bytes are
// there, four at most.
uint32_t GetLE(const uint8_t* in, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = bytes; i-- > 0;)
        value = value << 8 | in[i];
    return value;
}

// Twelve bytes: code, a zero word, the length of what follows the head, and the result.
std::vector<uint8_t> ReplyHead(uint16_t code, uint32_t length, uint32_t result)
{
    std::vector<uint8_t> out;
    PutLE(out, code, 2);
    PutLE(out, 0, 2);
    PutLE(out, length, 4);
    PutLE(out, result, 4);
    return out;
}

// Request 551: {id, command, n, n bytes} runs through the callback.
std::vector<uint8_t> CommandAnswer(const RemoteMainOptions& options, const uint8_t* request, size_t size)
{
    constexpr size_t kBodyHead = 12;
    uint32_t result = 0;
    std::string out;
    if (size < kRequestHead + kBodyHead)
        return ReplyHead(RemoteMainPeer::kExecDevCmdReply, 0, RemoteMainPeer::kUnknownDevice);
    const uint8_t* body = request + kRequestHead;
    const uint32_t id = GetLE(body, 4);
    // The announced length is cut to what arrived: a request of 25 bytes has 25 - 8 - 12 = 5 bytes
    // of text, even if it claims 10.
    const size_t n = std::min<size_t>(GetLE(body + 8, 4), size - kRequestHead - kBodyHead);
    const std::string text(reinterpret_cast<const char*>(body + kBodyHead), n);
    // A missing callback and one that returns false give the same answer as a request that is too
    // short.
    if (!options.runCommand || !options.runCommand(id, GetLE(body + 4, 4), text, result, out))
        return ReplyHead(RemoteMainPeer::kExecDevCmdReply, 0, RemoteMainPeer::kUnknownDevice);
    std::vector<uint8_t> payload;
    PutLE(payload, id, 4);
    PutLE(payload, result, 4);
    // The fault announces one byte more text than follows, while the length in the reply head
    // stays true to the payload.
    PutLE(payload, uint32_t(out.size()) + (options.commandFault == CommandFault::TextBeyondData ? 1 : 0), 4);
    payload.insert(payload.end(), out.begin(), out.end());
    // Leaves 11 bytes, one too few for id, result and text length; the reply head announces these
    // 11.
    if (options.commandFault == CommandFault::ShortPayload)
        payload.resize(kBodyHead - 1);
    std::vector<uint8_t> reply = ReplyHead(RemoteMainPeer::kExecDevCmdReply, uint32_t(payload.size()), 0);
    reply.insert(reply.end(), payload.begin(), payload.end());
    return reply;
}

}  // namespace

RemoteMainOptions DeviceListing(std::vector<RemoteMainDevice> devices, DeviceListFault fault)
{
    RemoteMainOptions options;
    options.devices = std::move(devices);
    options.fault = fault;
    return options;
}

RemoteMainPeer::RemoteMainPeer(RemoteMainOptions options) : m_options(std::move(options)) {}

RemoteMainPeer::~RemoteMainPeer() { Stop(); }

std::vector<uint8_t> RemoteMainPeer::Answer(const RemoteMainOptions& options, const uint8_t* request, size_t size,
                                            bool& reply)
{
    // A request that is too short or has an unknown code leaves reply true with no bytes, so Serve
    // sends an empty reply. Only the NoReply fault suppresses it.
    reply = true;
    std::vector<uint8_t> out;
    if (size < kRequestHead)
        return out;
    switch (GetLE(request, 2)) {
    case kGetDevices: break;
    case kStartTransmission:
    case kStopTransmission: return ReplyHead(kDoneReply, 0, 0);
    case kExecDevCmd: return CommandAnswer(options, request, size);
    default: return out;
    }
    if (options.fault == DeviceListFault::NoReply) {
        reply = false;
        return out;
    }
    std::vector<uint8_t> body;
    // A device takes 4 + 32 + 16 + 2 = 54 bytes, so two devices give a length of 108, or 109 with
    // the WrongLengthField fault.
    for (const RemoteMainDevice& device : options.devices) {
        PutLE(body, device.id, 4);
        PutText(body, device.name, kNameBytes);
        PutText(body, device.voltage, kVoltageBytes);
        PutLE(body, device.frequency, 2);
    }
    const uint16_t code = options.fault == DeviceListFault::OtherReplyCode ? kDeviceListReply + 1 : kDeviceListReply;
    const uint32_t length = uint32_t(body.size()) + (options.fault == DeviceListFault::WrongLengthField ? 1 : 0);
    PutLE(out, code, 2);
    PutLE(out, 0, 2);
    PutLE(out, length, 4);
    PutLE(out, 0, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

DWORD RemoteMainPeer::Start(const std::string& host)
{
    CPort* made = nullptr;
    if (DWORD err = CPort::CreateAndInitPort("CREDIRPORT", "UseRemoteRedirSrv=1", made))
        return err;
    m_port.reset(made);
    // Each step needs the one before, so the first error skips the rest and Stop takes down what
    // was already set up.
    DWORD err = m_port->Open(host.c_str());
    if (err == 0)
        err = m_port->CreateRedirConn(m_conn, 0, 0, -1);
    if (err == 0)
        err = m_conn->StartDataTransfer(0);
    if (err == 0)
        err = m_conn->ShareApp(kShareId, 0, &m_event);
    if (err != 0) {
        Stop();
        return err;
    }
    m_thread = std::thread([this] { Serve(); });
    return 0;
}

std::vector<std::vector<uint8_t>> RemoteMainPeer::Received()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

void RemoteMainPeer::Stop()
{
    {
        // Set under the lock so that Serve cannot miss the wake-up between testing the flag and
        // going to sleep in its delay.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_stopped.notify_all();
    // Wakes Serve from its endless wait on the event, where the condition variable does not reach
    // it.
    m_event.SetEvent();
    if (m_thread.joinable())
        m_thread.join();
    // Only after the join, as Serve uses the connection until it returns. The checks let Stop run
    // again, as after a failed Start followed by the destructor.
    if (m_conn)
        m_conn->StopDataTransfer();
    m_conn = nullptr;
    m_port.reset();
}

void RemoteMainPeer::Serve()
{
    while (!m_stop) {
        m_event.Wait(INFINITE);
        // An event does not count how often it was set, so the waiting requests are drained before
        // the next wait.
        for (;;) {
            WORD id = 0;
            std::unique_ptr<CGlbMem> data;
            if (m_conn->GetRequestToProcess(id, data) != 0 || id == 0)
                break;
            ++m_requests;
            const uint8_t* bytes = data ? data->GetPtr() : nullptr;
            const size_t size = bytes ? data->GetSize() : 0;
            // The mode is a signed 16-bit value right behind the head, so 0xFFFF is kept as -1.
            if (size >= kRequestHead + 2 && GetLE(bytes, 2) == kStartTransmission)
                m_lastMode = int16_t(GetLE(bytes + kRequestHead, 2));
            bool reply = true;
            // Runs without m_lock, so a command callback may call Received.
            const std::vector<uint8_t> answer = Answer(m_options, bytes, size, reply);
            std::unique_lock<std::mutex> lock(m_lock);
            // Logged before the delay and the reply, so whoever has the reply finds its request in
            // Received. The wait gives up the lock meanwhile, and Stop cuts it short.
            m_received.emplace_back(bytes, bytes + size);
            m_stopped.wait_for(lock, std::chrono::milliseconds(m_options.replyDelayMs),
                               [this] { return m_stop.load(); });
            lock.unlock();
            if (!reply)
                continue;
            auto out = std::make_unique<CGlbMem>();
            out->AddTail(answer.data(), uint32_t(answer.size()));
            m_conn->SendReply(id, 0, std::move(out));
        }
    }
}

}  // namespace sim
