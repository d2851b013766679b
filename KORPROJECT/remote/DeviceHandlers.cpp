#include "KORPROJECT/remote/DeviceHandlers.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "Lib/device/KorDevice.h"
#include "KORPROJECT/remote/ChannelRecords.h"
#include "KORPROJECT/remote/CurrentProject.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/connection/DeviceResults.h"
#include "VASKO32/num/CNumString.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace remote {

namespace {

constexpr uint32_t kNameField = 32;
constexpr uint32_t kVoltageField = 16;
constexpr uint32_t kStateRecordSize = 1069;  // id, name, number, state code, 1028 reserved
constexpr uint32_t kIdentNumberAt = 45;
constexpr uint32_t kIdentNumberDigits = 9;

// Modes of 513.
enum StartMode : uint16_t { kStartNow = 1, kStartAt = 2, kStartInInterval = 3 };

// The number that stands at 45-53 of the identification text, as far as the
// text reaches; 0 when none does.
uint32_t IdentNumber(const CGlbMem& text)
{
    const char* bytes = reinterpret_cast<const char*>(text.GetPtr());
    if (!bytes || text.GetSize() <= kIdentNumberAt)
        return 0;
    const std::string field(bytes + kIdentNumberAt,
                            strnlen(bytes + kIdentNumberAt, std::min(text.GetSize() - kIdentNumberAt, kIdentNumberDigits)));
    return uint32_t(std::atol(field.c_str()));
}

}  // namespace

KorDevice* DeviceHandlers::FindDevice(const CGlbMem& request, uint32_t notFound, uint32_t& result)
{
    NvMaster* master = CurrentMaster(m_documents);
    if (!master) {
        result = kErrWrongState;
        return nullptr;
    }
    NvDevice* node = FindDeviceNode(*master, ReadU32(request.GetPtr()));
    KorDevice* device = node ? node->GetDevice() : nullptr;
    result = device ? 0 : notFound;
    return device;
}

uint32_t RunExchangeHere(const std::function<uint32_t()>& exchange) { return exchange(); }

uint32_t DeviceHandlers::Exchange(KorDevice& device, const std::function<uint32_t()>& work)
{
    struct Exchanging {
        std::set<const KorDevice*>& devices;
        const KorDevice* device;
        ~Exchanging() { devices.erase(device); }
    } exchanging{m_exchanging, &device};
    m_exchanging.insert(&device);
    return m_runner(work);
}

uint32_t DeviceHandlers::Run(KorDevice& device, CommCmdTp code, CGlbMem* text)
{
    return Exchange(device, [&] { return m_command(device, code, true, text); });
}

uint32_t DeviceHandlers::RunWithText(KorDevice& device, CommCmdTp code, const std::string& text)
{
    CGlbMem block;
    if (!block.AddTail(text.data(), uint32_t(text.size())))
        return kErrOutOfMemory;
    return Run(device, code, &block);
}

uint32_t DeviceHandlers::F_GetDevices(CGlbMem&, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevices");
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return kErrWrongState;
    zebutil::LogMsgLn("Query device list");
    for (NvDevice* node : CollectDevices(*master)) {
        KorDevice* device = node->GetDevice();
        zebutil::LogMsgLn("device id.%d", int(node->GetId()));
        const std::string voltage = device ? CNumString(device->GetNominalVoltage(), false) + " V" : std::string();
        if (!AppendU32(reply, node->GetId()) || !AppendTextField(reply, node->GetName().c_str(), kNameField) ||
            !AppendTextField(reply, voltage.c_str(), kVoltageField) ||
            !AppendU16(reply, device ? uint16_t(device->GetNominalFrequency()) : 0))
            return kErrOutOfMemory;
    }
    zebutil::LogMsgLn("F_GetDevices return");
    return 0;
}

uint32_t DeviceHandlers::F_GetDevChannels(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevChannels");
    uint32_t result = 0;
    KorDevice* device = FindDevice(request, kNoDeviceWithId, result);
    if (!device)
        return result;
    const std::vector<VkChannel*>* channels = device->GetActiveChannelList();
    if (!channels)
        return kNoActiveChannelList;
    for (const VkChannel* channel : *channels)
        if (!AppendChannelRecord(reply, *channel))
            return kErrOutOfMemory;
    zebutil::LogMsgLn("F_GetDevChannels return");
    return 0;
}

uint32_t DeviceHandlers::F_StartDevMeasurement(CGlbMem& request, CGlbMem&)
{
    zebutil::LogMsgLn("F_StartDevMeasurement");
    uint32_t result = 0;
    KorDevice* device = FindDevice(request, kErrWrongState, result);
    if (!device)
        return result;
    const unsigned char* data = request.GetPtr();
    const auto timeText = [data](const char* label, uint32_t at) {
        return korqdev::TimeText(label, std::time_t(ReadU32(data + at)));
    };
    const uint16_t mode = ReadU16(data + 4);
    switch (mode) {
    case kStartNow:
        return Run(*device, cmdStartMeasuring);
    case kStartAt:
        return RunWithText(*device, cmdStartMeasuring, timeText(korqdev::kTimeToStartInterval, 6));
    case kStartInInterval:
        // Start and stop text back to back, without a separator or a zero.
        return RunWithText(*device, cmdStartInInterval,
                           timeText(korqdev::kTimeToStartInterval, 6) + timeText(korqdev::kTimeToStopInterval, 10));
    default:
        zebutil::LogMsgLn("Illegaler Anfragemodus %d", int(mode));
        return kErrWrongState;
    }
}

uint32_t DeviceHandlers::F_StopDevMeasurement(CGlbMem& request, CGlbMem&)
{
    zebutil::LogMsgLn("F_StopDevMeasurement");
    uint32_t result = 0;
    KorDevice* device = FindDevice(request, kErrWrongState, result);
    if (!device)
        return result;
    return Run(*device, ReadU16(request.GetPtr() + 4) != 0 ? cmdStopAndClear : cmdStopMeasuring);
}

uint32_t DeviceHandlers::ReadIdentNumber(KorDevice& device, uint32_t& number)
{
    number = 0;
    CGlbMem text;
    const uint32_t result = m_command(device, cmdIdentification, true, &text);
    if (result == korqdev::kNotSupported)
        return 0;  // a device without command interface has no number
    if (result != 0)
        return result;
    zebutil::LogMsgLn("Result from device: Device State");
    const char zero = 0;
    if (!text.AddTail(&zero, 1))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("%s", reinterpret_cast<const char*>(text.GetPtr()));
    number = IdentNumber(text);
    return 0;
}

uint32_t DeviceHandlers::F_GetDevState(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetDevState");
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return kErrWrongState;
    const uint32_t id = ReadU32(request.GetPtr());
    NvDevice* node = FindDeviceNode(*master, id);
    if (!node)
        return kErrWrongState;
    unsigned char record[kStateRecordSize] = {};
    WriteU32(record, id);
    std::memcpy(record + 4, node->GetName().data(), std::min<size_t>(node->GetName().size(), kNameField - 1));
    uint32_t number = 0;
    uint32_t result = 0;
    KorDevice* device = node->GetDevice();
    // A device the running transfer has lost is not asked: its state stays 0
    // and the transfer's failure is the answer, whether its run has ended or
    // has only reported the failure so far.
    uint32_t lost = 0;
    if (device && master->IsTransferRunning()) {
        lost = device->GetTransferResult();
        if (lost == 0) lost = master->ReportedTransferFailure(id);
    }
    if (lost != 0) {
        result = lost;
        zebutil::LogMsgLn("Device %u lost by the data transfer: 0x%X", id, lost);
    } else if (device && m_exchanging.count(device) != 0) {
        // Another request's exchange talks to it now: what was read last.
        const KnownState known = m_known[id];
        record[4 + kNameField + 4] = known.state;
        number = known.number;
    } else if (device) {
        KnownState read;
        result = Exchange(*device, [&] {
            // States 0-4 as 1-5, any other as 1; 0 when the status cannot be had.
            if (const auto state = LastMeasState(*device))
                read.state = *state >= msUnknown && *state <= msStopped ? uint8_t(*state + 1) : 1;
            return ReadIdentNumber(*device, read.number);
        });
        record[4 + kNameField + 4] = read.state;
        number = read.number;
        if (result == 0) m_known[id] = read;
    }
    WriteU32(record + 4 + kNameField, number);
    if (!reply.AddTail(record, sizeof record))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_GetDevState return");
    return result;
}

uint32_t DeviceHandlers::F_DevRestart(CGlbMem& request, CGlbMem&)
{
    zebutil::LogMsgLn("F_DevRestart");
    uint32_t result = 0;
    KorDevice* device = FindDevice(request, kErrWrongState, result);
    return device ? Run(*device, cmdRestart) : result;
}

uint32_t DeviceHandlers::F_QueryDevCmd(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_QueryDevCmd");
    uint32_t result = 0;
    KorDevice* device = FindDevice(request, kNoDeviceWithId, result);
    if (!device)
        return result;
    const bool can = device->CanExecuteCommand(CommCmdTp(ReadU32(request.GetPtr() + 4)));
    if (!AppendU32(reply, ReadU32(request.GetPtr())) || !AppendU16(reply, can ? 1 : 0))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_QueryDevCmd return");
    return 0;
}

uint32_t DeviceHandlers::F_ExecDevCmd(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_ExecDevCmd");
    uint32_t result = 0;
    KorDevice* device = FindDevice(request, kNoDeviceWithId, result);
    if (!device)
        return result;
    constexpr uint32_t kHead = 12;  // id, command, n (not checked against the bytes)
    const uint32_t id = ReadU32(request.GetPtr());
    const auto code = CommCmdTp(ReadU32(request.GetPtr() + 4));
    CGlbMem text;
    if (!text.AddTail(request.GetPtr() + kHead, request.GetSize() - kHead))
        return kErrOutOfMemory;
    const uint32_t commandResult = Run(*device, code, &text);
    if (!AppendU32(reply, id) || !AppendU32(reply, commandResult) || !AppendU32(reply, text.GetSize()) ||
        !reply.AddTail(&text))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_ExecDevCmd return");
    return 0;
}

void DeviceHandlers::Register(RequestDispatcher& dispatcher)
{
    using namespace std::placeholders;
    dispatcher.Register(511, 0, std::bind(&DeviceHandlers::F_GetDevices, this, _1, _2));
    dispatcher.Register(512, 4, std::bind(&DeviceHandlers::F_GetDevChannels, this, _1, _2));
    dispatcher.Register(513, 14, std::bind(&DeviceHandlers::F_StartDevMeasurement, this, _1, _2));
    dispatcher.Register(514, 6, std::bind(&DeviceHandlers::F_StopDevMeasurement, this, _1, _2));
    dispatcher.Register(522, 4, std::bind(&DeviceHandlers::F_GetDevState, this, _1, _2));
    dispatcher.Register(523, 4, std::bind(&DeviceHandlers::F_DevRestart, this, _1, _2));
    dispatcher.Register(550, 8, std::bind(&DeviceHandlers::F_QueryDevCmd, this, _1, _2));
    dispatcher.Register(551, 12, std::bind(&DeviceHandlers::F_ExecDevCmd, this, _1, _2));
}

}  // namespace remote
