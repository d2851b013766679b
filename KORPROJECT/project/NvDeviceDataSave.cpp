// The device node's data saving while the master's transfer runs: its file
// pair in the data folder and one channel receiver per active channel; the
// values of one delivery go to the file together.
#include "KORPROJECT/project/NvDevice.h"

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/project/DeviceDataFiles.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectResults.h"
#include "KORPROJECT/results/ChnReceiver.h"
#include "KORPROJECT/results/DeliveryValues.h"
#include "Lib/device/DeviceChannels.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "WVS/log/Log.h"

#include <mutex>
#include <system_error>

using namespace nvproject;

namespace {

// The master's modes of StartDataSave.
constexpr int kModeAppend = 2;

// A delivery whose values the file refused fails the fetch that brought
// them: the recorder keeps them for the next run, and the run's failure is
// reported as any other.
uint32_t AppendDelivery(DeliveryValues& delivery) { return delivery.Append() ? 0 : kMeasDataFileError; }

void LogRefused(const std::string& deviceName, const DeliveryValues& delivery)
{
    zebutil::LogErr("Ger\xE4t %s: Messwerte nicht geschrieben: %s", deviceName.c_str(),
                    std::system_category().message(delivery.WriteError()).c_str());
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
    // The log hears when the file begins to refuse values, also of a device
    // whose deliveries have no fetch to fail (Profibus).
    device->SetDeliveryEnd([delivery = m_delivery.get(), name = GetName(), refusing = false]() mutable {
        const uint32_t result = AppendDelivery(*delivery);
        if (result != 0 && !refusing)
            LogRefused(name, *delivery);
        refusing = result != 0;
        return result;
    });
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
        // Values that came outside a delivery.
        if (m_delivery && AppendDelivery(*m_delivery) != 0)
            LogRefused(GetName(), *m_delivery);
        m_delivery.reset();
    }
    m_receivers.clear();
    m_pFilePair.reset();
    NvComponent::StopDataSave();
}

std::string NvDevice::GetStoreFailure() const
{
    const std::lock_guard deliveries(korqdev::DeliveryLock());
    const int error = m_delivery ? m_delivery->WriteError() : 0;
    return error ? std::system_category().message(error) : std::string();
}

// Records the recording's data end before the files go; a file that fails
// on the way (a full disk) still goes.
void NvDevice::PairRelease::operator()(MeasDataFilePair* pair) const
{
    try {
        pair->Close();
        pair->CloseFiles();
    } catch (const CFileException& failure) {
        zebutil::LogErr("%s nicht geschlossen: %s", failure.m_strFileName.c_str(),
                        std::system_category().message(failure.m_lOsError).c_str());
    }
    delete pair;
}
