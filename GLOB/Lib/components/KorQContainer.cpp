/*
 * Supplies a container component and two data managers, for the container and for the device,
 * whose main task is to offer a dialog page. Their storages copy nothing, and each manager creates
 * its own kind of storage and finds its page by name.
 */
#include "Lib/components/KorQContainer.h"

#include "Lib/components/PageRegistry.h"

ZEB_IMPLEMENT_SERIAL(KorQCfgContainerDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorQCfgContainer, VkCfgDataMgr)
ZEB_IMPLEMENT_SERIAL(KorQContainer, VkCfgCtr, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_SERIAL(KorCfgDeviceDataStorage, VkCfgDataStorage, CRuntimeClass::kNoSchema)
ZEB_IMPLEMENT_DYNAMIC(KorCfgDevice, VkCfgDataMgr)

using korqdev::CfgManagerOf;
using korqdev::MakePage;

namespace {

constexpr uint32_t kContainerId = 18820;
constexpr uint32_t kDeviceId = 10131;

}  // namespace

// Does nothing with the source, so a field added to this storage would not be copied until this
// body handles it.
void KorQCfgContainerDataStorage::CopyFrom(VkCfgDataStorage*)
{
}

KorQCfgContainer::KorQCfgContainer(VkCfgComp* owner)
    : VkCfgDataMgr(kContainerId, "KorQCfgContainer", owner)
{
}

uint16_t KorQCfgContainer::Id()
{
    // The same id is passed to the base class in the constructor.
    return kContainerId;
}

XCfgPage* KorQCfgContainer::MakeDialog(int parent)
{
    return MakePage("KorQContainerDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorQCfgContainer::MakeCfgDataStorage()
{
    return new KorQCfgContainerDataStorage;
}

KorQContainer::KorQContainer(XCfgManager* manager) : VkCfgCtr(manager)
{
    m_name = "KorQContainer";
}

VkCfgDataMgr* KorQContainer::MakeCfgData()
{
    return new KorQCfgContainer(this);
}

// A fixed answer that does not depend on the storage.
int KorQContainer::HasConfigData()
{
    return 1;
}

void KorCfgDeviceDataStorage::CopyFrom(VkCfgDataStorage*)
{
}

KorCfgDevice::KorCfgDevice(VkCfgComp* owner) : VkCfgDataMgr(kDeviceId, "KorCfgDevice", owner)
{
}

uint16_t KorCfgDevice::Id()
{
    return kDeviceId;
}

XCfgPage* KorCfgDevice::MakeDialog(int parent)
{
    return MakePage("KorCfgDeviceDlg", parent, this, CfgManagerOf(GetOwner()));
}

VkCfgDataStorage* KorCfgDevice::MakeCfgDataStorage()
{
    return new KorCfgDeviceDataStorage;
}
