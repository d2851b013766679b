// The device node's data saving while the master's transfer runs: its file
// pair in the data folder and one channel receiver per active channel.
#include "KORPROJECT/project/NvDevice.h"

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/results/ChnReceiver.h"
#include "Lib/device/DeviceChannels.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/sync/CriticalSection.h"

#include <mutex>

using namespace nvproject;

namespace {

// The master's modes of StartDataSave.
constexpr int kModeAppend = 2;

}  // namespace

bool NvDevice::StartDataSave(int mode)
{
    auto* master = dynamic_cast<NvMaster*>(GetRoot());
    KorDevice* device = GetDevice();
    if (!master || !device)
        return false;
    m_pFilePair.reset(OpenRecording(*device, GetId(), GetName(), master->GetCurrentDataFolder(),
                                    mode == kModeAppend ? RecordingFiles::kAppend : RecordingFiles::kNew)
                          .release());
    // Receivers only write through a usable pair.
    if (!m_pFilePair)
        return false;
    if (std::vector<VkChannel*>* channels = device->GetActiveChannelList()) {
        for (VkChannel* channel : *channels) {
            auto* receiver = new ChnReceiver(channel);  // goes with its channel
            m_receivers.push_back(receiver);
            receiver->SetDataSave(1, m_pFilePair.get());
        }
    }
    return NvComponent::StartDataSave(mode);
}

void NvDevice::StopDataSave()
{
    {
        // No delivery is inside a receiver while they are switched off, so
        // none writes through the pair once it is closed.
        const std::lock_guard deliveries(korqdev::DeliveryLock());
        for (ChnReceiver* receiver : m_receivers)
            receiver->SetDataSave(0, nullptr);
    }
    m_receivers.clear();
    m_pFilePair.reset();
    NvComponent::StopDataSave();
}

// Records the recording's data end before the files go.
void NvDevice::PairRelease::operator()(MeasDataFilePair* pair) const
{
    pair->Close();
    pair->CloseFiles();
    delete pair;
}
