#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/ui/treelist/TreeLBInfo.h"

class XCfgData;

// Shows a configuration node as a line of a TreeListBox.
class ZEB_EXPORT XCfgDataInfo : public TreeLBInfo {
    ZEB_DECLARE_CLASS(XCfgDataInfo)
public:
    explicit XCfgDataInfo(XCfgData* node);

    std::string GetText() const override;
    uint16_t GetBitmapId() const override;
    int HasChildren() const override;
    int IsEqual(const TreeLBInfo* other) const override;

    XCfgData* GetNode() const { return m_node; }

private:
    XCfgData* m_node;
};
