// The device node's data saving while the master's transfer runs: its file
// pair in the data folder and one channel receiver per active channel; the
// values of one delivery go to the file together.
#include "KORPROJECT/project/NvDevice.h"

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/results/ChnReceiver.h"
#include "KORPROJECT/results/DeliveryValues.h"
#include "Lib/device/DeviceChannels.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "WVS/log/Log.h"

#include <mutex>

using namespace nvproject;

namespace {

// The master's modes of StartDataSave.
constexpr int kModeAppend = 2;

void AppendDelivery(DeliveryValues& delivery, const std::string& deviceName)
{
    if (!delivery.Append())
        zebutil::LogErr("Ger\xE4t %s: Messwerte nicht geschrieben", deviceName.c_str());
}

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
    m_delivery = std::make_unique<DeliveryValues>(*m_pFilePair);
    if (std::vector<VkChannel*>* channels = device->GetActiveChannelList()) {
        for (VkChannel* channel : *channels) {
            auto* receiver = new ChnReceiver(channel);  // goes with its channel
            m_receivers.push_back(receiver);
            receiver->SetDataSave(1, m_pFilePair.get(), m_delivery.get());
        }
    }
    device->SetDeliveryEnd([delivery = m_delivery.get(), name = GetName()] { AppendDelivery(*delivery, name); });
    return NvComponent::StartDataSave(mode);
}

void NvDevice::StopDataSave()
{
    {
        // No delivery is inside a receiver while they are switched off, so
        // none writes through the pair once it is closed.
        const std::lock_guard deliveries(korqdev::DeliveryLock());
        if (KorDevice* device = GetDevice())
            device->SetDeliveryEnd({});
        for (ChnReceiver* receiver : m_receivers)
            receiver->SetDataSave(0, nullptr);
        if (m_delivery)
            AppendDelivery(*m_delivery, GetName());  // values that came outside a delivery
    }
    m_receivers.clear();
    m_delivery.reset();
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
