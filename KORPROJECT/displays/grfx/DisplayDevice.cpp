#include "KORPROJECT/displays/grfx/DisplayDevice.h"

#include "Lib/device/KorDevice.h"
#include "VASKO32/device/VkDevice.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// A recorder of the device library as the displays see it.
class RecorderDisplay : public DisplayDevice {
public:
    explicit RecorderDisplay(KorDevice* device) : m_device(device) {}

    std::string GetDescription() override { return m_device->GetDescription(); }
    std::vector<VkChnGroup*> GetChannelList() override
    {
        std::vector<VkChnGroup*> groups;
        for (const auto& [key, group] : *m_device->GetChannelList())
            groups.push_back(group);
        return groups;
    }
    RbUpdateSender* GetStatusPublisher() override { return m_device->GetStatusPublisher(); }

private:
    KorDevice* m_device;
};

// One view per device address, made on first demand. A view only forwards to
// the recorder at its address, and is handed out only while one lives there.
RecorderDisplay* ViewOf(KorDevice* device)
{
    static std::mutex lock;
    static std::map<KorDevice*, std::unique_ptr<RecorderDisplay>> views;
    std::lock_guard guard(lock);
    std::unique_ptr<RecorderDisplay>& view = views[device];
    if (!view)
        view = std::make_unique<RecorderDisplay>(device);
    return view.get();
}

}  // namespace

DisplayDevice* DisplayDeviceOf(VkDevice* device)
{
    if (auto* shown = dynamic_cast<DisplayDevice*>(device))
        return shown;
    if (auto* recorder = dynamic_cast<KorDevice*>(device))
        return ViewOf(recorder);
    return nullptr;
}
