#include "SIM/remotemain/RemoteMainPeer.h"

#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>

namespace sim {
namespace {

constexpr size_t kRequestHead = 8;
constexpr size_t kNameBytes = 32;
constexpr size_t kVoltageBytes = 16;

void PutLE(std::vector<uint8_t>& out, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t bytes)
{
    const size_t n = std::min(text.size(), bytes);
    out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(n));
    out.insert(out.end(), bytes - n, 0);
}

uint32_t GetLE(const uint8_t* in, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = bytes; i-- > 0;)
        value = value << 8 | in[i];
    return value;
}

}  // namespace

RemoteMainPeer::RemoteMainPeer(RemoteMainOptions options) : m_options(std::move(options)) {}

RemoteMainPeer::~RemoteMainPeer() { Stop(); }

std::vector<uint8_t> RemoteMainPeer::Answer(const RemoteMainOptions& options, const uint8_t* request, size_t size,
                                            bool& reply)
{
    reply = true;
    std::vector<uint8_t> out;
    if (size < kRequestHead || GetLE(request, 2) != kGetDevices)
        return out;
    if (options.fault == DeviceListFault::NoReply) {
        reply = false;
        return out;
    }
    std::vector<uint8_t> body;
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

void RemoteMainPeer::Stop()
{
    m_stop = true;
    m_event.SetEvent();
    if (m_thread.joinable())
        m_thread.join();
    if (m_conn)
        m_conn->StopDataTransfer();
    m_conn = nullptr;
    m_port.reset();
}

void RemoteMainPeer::Serve()
{
    while (!m_stop) {
        m_event.Wait(INFINITE);
        for (;;) {
            WORD id = 0;
            std::unique_ptr<CGlbMem> data;
            if (m_conn->GetRequestToProcess(id, data) != 0 || id == 0)
                break;
            ++m_requests;
            bool reply = true;
            const std::vector<uint8_t> answer =
                Answer(m_options, data ? data->GetPtr() : nullptr, data ? data->GetSize() : 0, reply);
            if (!reply)
                continue;
            auto out = std::make_unique<CGlbMem>();
            out->AddTail(answer.data(), uint32_t(answer.size()));
            m_conn->SendReply(id, 0, std::move(out));
        }
    }
}

}  // namespace sim
