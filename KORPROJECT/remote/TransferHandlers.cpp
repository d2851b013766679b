#include "KORPROJECT/remote/TransferHandlers.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/remote/CurrentProject.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <functional>
#include <string>

namespace remote {

namespace {

// The transfer mode of 515 that starts the devices first.
constexpr int16_t kStartDevicesFirst = 2;
// The master's transfer mode: the current data folder, each device appending.
constexpr int kAppendToCurrentFolder = 3;

}  // namespace

void TransferHandlers::StartWaitingDevices(NvMaster& master)
{
    for (NvDevice* node : CollectDevices(master)) {
        KorDevice* device = node->GetDevice();
        if (device && LastMeasState(*device) == msNotStarted)
            zebutil::TrcEC(m_command(*device, cmdStartMeasuring, true, nullptr));
    }
}

uint32_t TransferHandlers::F_StartDevTransmission(CGlbMem& request, CGlbMem&)
{
    // The device library's peers send the head alone: mode 0.
    const auto mode = request.GetSize() >= 2 ? int16_t(ReadU16(request.GetPtr())) : int16_t(0);
    zebutil::LogMsgLn("F_StartDevTransmission (mode=%d)", int(mode));
    NvMaster* master = CurrentMaster(m_documents);
    if (!master)
        return kErrWrongState;
    if (master->IsTransferRunning()) {
        zebutil::LogMsgLn("Datenübertragung läuft bereits");
        return kErrWrongState;
    }
    if (mode == kStartDevicesFirst)
        StartWaitingDevices(*master);
    std::string folder;
    return master->StartDataTransfer(kAppendToCurrentFolder, folder);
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
    dispatcher.Register(515, 0, std::bind(&TransferHandlers::F_StartDevTransmission, this, _1, _2));
    dispatcher.Register(516, 0, std::bind(&TransferHandlers::F_StopDevTransmission, this, _1, _2));
}

}  // namespace remote
