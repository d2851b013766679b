/*
 * Guards the parameter record of a node while it is edited. XCfgManager::Dialog calls Update(0)
 * for a new page, which copies the record into the backup, and Canceled puts that backup in place
 * of the record.
 */
#include "VASKO32/config/VkCfgDataMgr.h"

#include "VASKO32/config/VkCfgDataCheck.h"
#include "VASKO32/config/VkCfgDataStorage.h"
#include "VASKO32/log/Log.h"

#include <typeinfo>

ZEB_IMPLEMENT_DYNAMIC(VkCfgDataMgr, XCfgData)

VkCfgDataMgr::VkCfgDataMgr(uint32_t id, const char* name, VkCfgComp* owner)
    : XCfgData(id, name), m_owner(owner)
{
}

// Defined here because deleting the storages needs their complete type, which the header only
// declares.
VkCfgDataMgr::~VkCfgDataMgr() = default;

void VkCfgDataMgr::SetStorage(std::unique_ptr<VkCfgDataStorage> storage)
{
    m_storage = std::move(storage);
}

void VkCfgDataMgr::Update(int mode)
{
    if (mode == 0 && m_storage) {
        if (!m_backup) {
            std::unique_ptr<CObject> made(m_storage->GetRuntimeClass()->CreateObject());
            // A storage class without its own run-time class would give a
            // backup of its base class, which cannot hold its parameters.
            if (made && typeid(*made) == typeid(*m_storage)) {
                m_backup.reset(static_cast<VkCfgDataStorage*>(made.release()));
            } else {
                vasko32::LogMsgLn("VkCfgDataMgr::Update - storage class %s cannot be made, "
                                  "no backup",
                                  m_storage->GetRuntimeClass()->m_name);
            }
        }
        if (m_backup)
            m_backup->Clone(m_storage.get());
    }
    XCfgData::Update(mode);
}

// With 10 stored when the page was made and 20 entered since, the object holding 10 becomes the
// record and the one holding 20 is deleted. Pointers taken earlier from GetStorage are then
// invalid.
void VkCfgDataMgr::Canceled()
{
    // Without a backup there is nothing to go back to: the record stays.
    if (m_backup)
        m_storage = std::move(m_backup);
    XCfgData::Canceled();
}

VkCfgDataStorage* VkCfgDataMgr::MakeCfgDataStorage()
{
    return nullptr;
}

void VkCfgDataMgr::TmpUpdate()
{
}

std::unique_ptr<VkCfgDataCheck> VkCfgDataMgr::CheckParams()
{
    return nullptr;
}

std::unique_ptr<VkCfgDataCheck> VkCfgDataMgr::CheckParamsAndPropagate()
{
    if (auto check = CheckParams())
        return check;
    // A child of another class is skipped together with its subtree.
    for (XCfgData* child : GetChildren())
        if (auto* data = dynamic_cast<VkCfgDataMgr*>(child))
            if (auto check = data->CheckParamsAndPropagate())
                return check;
    return nullptr;
}
