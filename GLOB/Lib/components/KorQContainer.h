/*
 * Declares two sets of configuration classes: one for tree nodes that hold other components, and
 * one for the device's own page. In each set a data manager, built with the component that owns
 * it, makes both the page and the storage object. The storages add no fields and just override
 * copying.
 */
#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/VkCfgCtr.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"

#include <string>

// A node that groups components in the tree; it has no settings of its own.

class ZEB_EXPORT KorQCfgContainerDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorQCfgContainerDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;
};

class ZEB_EXPORT KorQCfgContainer : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorQCfgContainer)
public:
    explicit KorQCfgContainer(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    VkCfgDataStorage* MakeCfgDataStorage() override;
};

// As a VkCfgCtr it can take children through Add; AddRecorderComponents makes one for each of its
// three groups.
class ZEB_EXPORT KorQContainer : public VkCfgCtr {
    ZEB_DECLARE_CLASS(KorQContainer)
public:
    explicit KorQContainer(XCfgManager* manager = nullptr);

    VkCfgDataMgr* MakeCfgData() override;
    int HasConfigData() override;
};

// The data of the device itself, shown as the root page.

class ZEB_EXPORT KorCfgDeviceDataStorage : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(KorCfgDeviceDataStorage)
public:
    void CopyFrom(VkCfgDataStorage* source) override;
};

class ZEB_EXPORT KorCfgDevice : public VkCfgDataMgr {
    ZEB_DECLARE_CLASS(KorCfgDevice)
public:
    explicit KorCfgDevice(VkCfgComp* owner);
    uint16_t Id() override;
    XCfgPage* MakeDialog(int parent) override;
    VkCfgDataStorage* MakeCfgDataStorage() override;
};
