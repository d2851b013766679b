#pragma once

#include "VASKO32/config/XCfgData.h"

#include <memory>

class VkCfgComp;
class VkCfgDataCheck;
class VkCfgDataStorage;

// The configuration node of one component: holds its parameter record and,
// from the first display of its page on, a backup that cancelling restores.
// Not copyable: it owns its storages.
class ZEB_EXPORT VkCfgDataMgr : public XCfgData {
    ZEB_DECLARE_CLASS(VkCfgDataMgr)
public:
    VkCfgDataMgr(uint32_t id, const char* name, VkCfgComp* owner);
    ~VkCfgDataMgr() override;
    VkCfgDataMgr(const VkCfgDataMgr&) = delete;
    VkCfgDataMgr& operator=(const VkCfgDataMgr&) = delete;

    // Mode 0 (the page was made): the backup takes the present parameters.
    void Update(int mode) override;
    // The backup becomes the present record again.
    void Canceled() override;

    // A new storage with the default parameters; null: none.
    virtual VkCfgDataStorage* MakeCfgDataStorage();
    virtual void TmpUpdate();
    // The first parameter outside its range; null when all are fine.
    virtual std::unique_ptr<VkCfgDataCheck> CheckParams();

    VkCfgDataStorage* GetStorage() const { return m_storage.get(); }
    VkCfgComp* GetOwner() const { return m_owner; }
    // This node's check, else the first of its children's subtrees, depth first.
    std::unique_ptr<VkCfgDataCheck> CheckParamsAndPropagate();

private:
    friend class VkCfgComp;
    void SetStorage(std::unique_ptr<VkCfgDataStorage> storage);

    std::unique_ptr<VkCfgDataStorage> m_storage;
    std::unique_ptr<VkCfgDataStorage> m_backup;
    VkCfgComp* m_owner;
};
