// The master's data transfer: the data folders counted in CONFIG.INI, the
// data saving of every device and the device library's transfers.
#include "KORPROJECT/project/NvMaster.h"

#include "KORPROJECT/project/DataFolders.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/device/VkDeviceMgr.h"
#include "WVS/memory/GlbMem.h"

using namespace nvproject;

namespace {

// Deliveries that came before the library's stop have reached the receivers.
constexpr uint32_t kStopPauseMs = 2000;

VkDeviceMgr* FirstDeviceManager() { return DeviceMgr::Instance()->GetDeviceMgr(0); }

// The devices' mode of StartDataSave for a transfer mode that stores data;
// -1 for one that does not.
int DataSaveMode(int mode) { return mode >= 1 && mode <= 3 ? mode - 1 : -1; }

}  // namespace

bool NvMaster::GetDataFolder(std::string& folder, int mode)
{
    const std::string project = GetProjectFolder();
    std::optional<std::string> taken = project.empty() ? std::nullopt : TakeDataFolder(project, mode == 1);
    if (!taken)
        return false;
    folder = *taken;
    return true;
}

std::unique_ptr<VkDeviceList> NvMaster::BuildDeviceList()
{
    auto list = std::make_unique<VkDeviceList>();
    for (NvDevice* node : CollectDevices(*this)) {
        auto* entry = new VkDeviceInfo;
        entry->m_type = 0;
        entry->m_id = node->GetDeviceHandle();
        list->Add(entry);
    }
    return list;
}

uint32_t NvMaster::StartDataTransfer(int mode, std::string& folder)
{
    VkDeviceMgr* manager = FirstDeviceManager();
    // A second start would reopen the files the running receivers write to.
    if (!manager || m_bTransferRunning)
        return zebutil::kErrWrongState;
    // Its runs would wait for the exchange, and the exchange's end for them:
    // checked here, after the user's questions, as the greyed Start is a hint.
    if (DeviceInUse(*this))
        return kDeviceExchangeRuns;
    const int saveMode = DataSaveMode(mode);
    if (saveMode >= 0) {
        // No device file is touched unless the folder is there.
        if (folder.empty()) {
            const std::string project = GetProjectFolder();
            std::optional<std::string> prepared =
                project.empty() ? std::nullopt : PrepareDataFolder(project, mode == 1);
            if (!prepared)
                return kMeasDataFileError;
            folder = *prepared;
        }
        m_strDataFolder = folder;
        if (!NvRoot::StartDataSave(saveMode)) {
            NvRoot::StopDataSave();
            return kMeasDataFileError;
        }
    }
    // Heard from before the first run can end.
    m_transferWatch.Watch(CollectDevices(*this));
    const uint32_t result = manager->StartDataTransfer(BuildDeviceList().get());
    if (result == 0) {
        m_bTransferRunning = 1;
        return 0;
    }
    m_transferWatch.Stop();
    if (IsDataSaving())
        NvRoot::StopDataSave();
    return result;
}

uint32_t NvMaster::StopDataTransfer()
{
    if (!m_bTransferRunning)
        return kNoTransferRunning;
    VkDeviceMgr* manager = FirstDeviceManager();
    if (!manager)
        return zebutil::kErrWrongState;
    uint32_t result = 0;
    // The stop waits for the runs' ends, the program busy with their exchange.
    GetProjectUi().WaitOnExchange([&] {
        result = manager->StopDataTransfer(BuildDeviceList().get());
        if (result == 0)
            Pause(kStopPauseMs);
    });
    if (result != 0)
        return result;  // still running: the devices go on delivering
    if (IsDataSaving())
        NvRoot::StopDataSave();
    m_transferWatch.Stop();
    m_bTransferRunning = 0;
    return 0;
}

void NvMaster::CancelDeviceExchangesForEnd()
{
    for (NvDevice* node : CollectDevices(*this))
        if (KorDevice* device = node->GetDevice())
            device->CancelForEnd();
}

uint32_t NvMaster::ExecuteOnAllDevices(const DeviceCommand& command, CommCmdTp code, bool continueOnError,
                                       std::vector<std::string>* failed)
{
    CWaitCursor wait;
    CGlbMem text;
    bool silent = false;
    for (NvDevice* node : CollectDevices(*this)) {
        KorDevice* device = node->GetDevice();
        const uint32_t result = device ? command(*device, code, silent, &text) : zebutil::kErrWrongState;
        // The first device asks the user; the others take the answer from the text.
        silent = true;
        if (result != 0 && failed)
            failed->push_back(node->GetName());
        if (!continueOnError && result != 0)
            return result;
    }
    return 0;
}
