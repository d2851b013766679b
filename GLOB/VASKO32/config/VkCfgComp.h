#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <functional>
#include <memory>
#include <string>

class Connection;
class LinePrinter;
class VkCfgDataMgr;
class XCfgManager;

// A configurable component of a device. One with parameters owns a data
// manager, made by Initialize, which the configuration manager shows as a
// page. The owner of a tree builds it, calls Initialize on the root, then any
// of the other operations.
class ZEB_EXPORT VkCfgComp : public CObject {
    ZEB_DECLARE_CLASS(VkCfgComp)
public:
    explicit VkCfgComp(XCfgManager* manager);
    // Unregisters and deletes the data managers.
    ~VkCfgComp() override;
    VkCfgComp(const VkCfgComp&) = delete;
    VkCfgComp& operator=(const VkCfgComp&) = delete;

    virtual void Import(const std::string& file);
    // 1 on success.
    virtual int Export(const std::string& file);
    virtual int IsComposite();
    // The component of that name (exact), this one first.
    virtual VkCfgComp* GetComp(const std::string& name);
    // A new data manager with the default parameters; null: nothing to configure.
    virtual VkCfgDataMgr* MakeCfgData();
    virtual VkCfgDataMgr* GetCfgData();
    // Makes the data manager and its storage once.
    virtual void Initialize();
    // Registers the data manager once; with show set, opens a frame on it
    // titled with the file name.
    virtual void Configure(const std::string& file, int show);
    virtual int IsConfigurable();
    virtual int HasConfigData();
    virtual int SendCfgPar(Connection* connection);
    virtual int ReceiveCfgPar(Connection* connection);
    virtual VkCfgDataMgr* MakeCaliData();
    virtual VkCfgDataMgr* GetCaliData();
    virtual void Calibrate(int mode);
    virtual void GetPrintLines(LinePrinter* printer);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    VkCfgComp* GetParent() const { return m_parent; }
    void SetParent(VkCfgComp* parent) { m_parent = parent; }
    VkCfgComp* GetRoot();
    XCfgManager* GetCfgManager() const { return m_cfgManager; }
    // Runs when a frame that Configure opens closes with OK; not on cancel.
    void SetFrameAcceptedHandler(std::function<void()> accepted) { m_frameAccepted = std::move(accepted); }

protected:
    int m_initialised = 0;
    int m_registered = 0;
    std::string m_name = "VkCfgComp";
    VkCfgComp* m_parent = nullptr;
    std::unique_ptr<VkCfgDataMgr> m_cfgData;
    std::unique_ptr<VkCfgDataMgr> m_caliData;  // set by components that calibrate
    XCfgManager* m_cfgManager;

private:
    std::function<void()> m_frameAccepted;
};
