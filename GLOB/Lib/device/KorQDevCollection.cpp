/*
 * Creates the recorders, all on one shared configuration manager, and starts or stops data
 * transfer for a list of them. List entries carry only ids, which Device turns into recorders
 * before a transfer call. Starting logs failures and goes on, while stopping remembers the last
 * failure code. The destructor takes things down in a fixed order: devices, then the manager, then
 * the connections.
 */
#include "Lib/device/KorQDevCollection.h"

#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/DeviceStrings.h"
#include "Lib/device/KorDevice.h"
#include "Lib/entry/KorQDevEntry.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/log/Log.h"

#include <vector>

using namespace korqdev;

ZEB_IMPLEMENT_DYNAMIC(KorQDevCollection, VkDeviceMgr)

namespace {

constexpr uint32_t kHelpId = 3024;

// Splits at each line feed and keeps empty fields, so "a\n\nb" gives three and a text without a
// line feed gives one.
std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    fields.push_back(text.substr(start));
    return fields;
}

}  // namespace

KorQDevCollection::KorQDevCollection() : m_pCfgManager(std::make_unique<XCfgManager>())
{
    m_pCfgManager->SetHelpFile(HelpFilePath());
    m_pCfgManager->SetHelpID(kHelpId);
    // This reference is dropped with all the others by the destructor.
    CKorQDevConnectionmanager::GetInstance()->SetApplicationFilter(ApplicationDevices);
}

KorQDevCollection::~KorQDevCollection()
{
    VkDevice* device = nullptr;
    uint32_t id = 0;
    // Each pass asks for the first device again, because the one just found has been destroyed.
    for (GetFirstDevice(device, id); device; GetFirstDevice(device, id))
        DestroyDevice(id);
    // Only now, as each device was given this manager's raw pointer when it was created.
    m_pCfgManager.reset();
    CKorQDevConnectionmanager::CleanUp(true);
}

KorDevice* KorQDevCollection::Device(uint32_t id) const
{
    // Null both for an unknown id and for a device of another class, so callers test one result.
    return dynamic_cast<KorDevice*>(GetDevice(id));
}

uint32_t KorQDevCollection::CreateDevice(uint32_t id)
{
    return AddDevice(new KorDevice(m_pCfgManager.get()), id);
}

std::string KorQDevCollection::GetFileFilter()
{
    const std::vector<std::string> fields = Fields(LoadResString(kStrDocument));
    // Fields 3 and 4 are read below, so a shorter resource text gives an empty filter.
    if (fields.size() < 5)
        return {};
    return fields[3] + "|*" + fields[4] + "||";
}

uint32_t KorQDevCollection::StartDataTransfer(VkDeviceList* devices)
{
    for (VkDeviceInfo* info = devices->GetFirst(); info; info = devices->GetNext()) {
        KorDevice* device = Device(info->GetID());
        if (!device) {
            vasko32::LogMsgLn("StartDataTransfer: no device %u.", info->GetID());
            continue;
        }
        if (const uint32_t result = device->StartDataTransfer())
            vasko32::LogMsgLn("StartDataTransfer of %s: 0x%X.", device->GetDescription().c_str(), result);
    }
    return 0;
}

uint32_t KorQDevCollection::StopDataTransfer(VkDeviceList* devices)
{
    uint32_t last = 0;
    for (VkDeviceInfo* info = devices->GetFirst(); info; info = devices->GetNext())
        if (KorDevice* device = Device(info->GetID()))
            if (const uint32_t result = device->StopDataTransfer())
                last = result;
    return last;
}
