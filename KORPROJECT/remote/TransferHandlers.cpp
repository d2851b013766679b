#include "KORPROJECT/remote/TransferHandlers.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/CurrentProject.h"
#include "KORPROJECT/remote/DeviceHandlers.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "Lib/device/KorDevice.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace remote {

namespace {

// The transfer mode of 515 that starts the devices first.
constexpr int16_t kStartDevicesFirst = 2;
// The master's transfer mode: the current data folder, each device appending.
constexpr int kAppendToCurrentFolder = 3;

}  // namespace

NvMaster* TransferHandlers::StartableMaster(uint32_t& result)
{
    result = kErrWrongState;
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return nullptr;
    if (master->IsTransferRunning()) {
        zebutil::LogMsgLn("Datenübertragung läuft bereits");
        return nullptr;
    }
    // As the user's Start is greyed: its runs would wait for that exchange,
    // and the exchange's end for the transfer.
    for (NvDevice* node : CollectDevices(*master))
        if (node->InUse()) {
            zebutil::LogMsgLn("Device %u is in use: the transfer is not started.", unsigned(node->GetId()));
            result = DeviceHandlers::Busy(*node);
            return nullptr;
        }
    result = 0;
    return master;
}

void TransferHandlers::StartWaitingDevices(NvMaster& master, RequestDone then)
{
    std::vector<NvDevice*> nodes;
    for (NvDevice* node : CollectDevices(master)) {
        KorDevice* device = node->GetDevice();
        if (!device)
            continue;
        // Nothing waits for another exchange (a command of the user's, a
        // run): the caller may ask again.
        if (device->ExchangeRunning()) {
            zebutil::LogMsgLn("Device %u is in use: the devices are not started.", unsigned(node->GetId()));
            return then(kDeviceExchangeRuns);
        }
        nodes.push_back(node);
    }
    struct Ends {
        size_t left;
        bool programEnds = false;
        RequestDone then;
    };
    auto ends = std::make_shared<Ends>(Ends{nodes.size(), false, std::move(then)});
    if (nodes.empty())
        return ends->then(0);
    for (NvDevice* node : nodes)
        m_devices.StartIfNotStarted(*node, [ends](uint32_t result) {
            // Only a stop of the exchanges answers busy: the program ends.
            if (result == kProgramBusy)
                ends->programEnds = true;
            else
                zebutil::TrcEC(result);
            if (--ends->left == 0)
                ends->then(ends->programEnds ? kProgramBusy : 0);
        });
}

uint32_t TransferHandlers::StartTransfer()
{
    uint32_t result = 0;
    NvMaster* master = StartableMaster(result);
    if (!master)
        return result;
    std::string folder;
    return master->StartDataTransfer(kAppendToCurrentFolder, folder);
}

void TransferHandlers::F_StartDevTransmission(CGlbMem& request, CGlbMem&, RequestDone done)
{
    // The device library's peers send the head alone: mode 0.
    const auto mode = request.GetSize() >= 2 ? int16_t(ReadU16(request.GetPtr())) : int16_t(0);
    zebutil::LogMsgLn("F_StartDevTransmission (mode=%d)", int(mode));
    uint32_t result = 0;
    NvMaster* master = StartableMaster(result);
    if (!master)
        return done(result);
    if (mode != kStartDevicesFirst)
        return done(StartTransfer());
    StartWaitingDevices(*master, [this, done](uint32_t started) {
        if (started != 0)
            return done(started);
        // Neither inside this request's own handling (no device to start)
        // nor in a loop nested where the last start ended: from the
        // program's loop, once it may change the project.
        m_devices.WhenMayChange([this, done](bool may) {
            if (!may)
                return done(kProgramBusy);
            done(m_dispatcher ? m_dispatcher->RunChange([this] { return StartTransfer(); }) : StartTransfer());
        });
    });
}

uint32_t TransferHandlers::F_StopDevTransmission(CGlbMem&, CGlbMem&)
{
    zebutil::LogMsgLn("F_StopDevTransmission");
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return kErrWrongState;
    const uint32_t result = master->StopDataTransfer();
    return result == kNoTransferRunning ? 0 : result;
}

void TransferHandlers::Register(RequestDispatcher& dispatcher)
{
    using namespace std::placeholders;
    m_dispatcher = &dispatcher;
    dispatcher.RegisterDeferred(515, 0, std::bind(&TransferHandlers::F_StartDevTransmission, this, _1, _2, _3));
    dispatcher.Register(516, 0, std::bind(&TransferHandlers::F_StopDevTransmission, this, _1, _2));
}

}  // namespace remote
