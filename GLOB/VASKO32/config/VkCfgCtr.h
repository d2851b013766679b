#pragma once

#include "VASKO32/config/VkCfgComp.h"

#include <memory>
#include <vector>

// A component made of components: every operation runs over the children in
// the order they were added. The container owns its children.
class ZEB_EXPORT VkCfgCtr : public VkCfgComp {
    ZEB_DECLARE_CLASS(VkCfgCtr)
public:
    explicit VkCfgCtr(XCfgManager* manager);
    // Deletes the children in order before the component part goes.
    ~VkCfgCtr() override;

    // Takes the child and becomes its parent; null is ignored.
    void Add(VkCfgComp* child);
    std::vector<VkCfgComp*> GetChildren() const;

    void Import(const std::string& file) override;
    // Stops at the first child that fails.
    int Export(const std::string& file) override;
    int IsComposite() override;
    VkCfgComp* GetComp(const std::string& name) override;
    void Initialize() override;
    // The children register first, without frames.
    void Configure(const std::string& file, int show) override;
    // Only children with configuration data; stops at the first failure.
    int SendCfgPar(Connection* connection) override;
    int ReceiveCfgPar(Connection* connection) override;
    void Calibrate(int mode) override;
    void GetPrintLines(LinePrinter* printer) override;

private:
    std::vector<std::unique_ptr<VkCfgComp>> m_children;
};
