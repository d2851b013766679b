/*
 * Answers the tree list's questions about a line by asking the configuration node behind it, which
 * it does not own.
 */
#include "VASKO32/ui/config/XCfgDataInfo.h"

#include "VASKO32/config/XCfgData.h"

ZEB_IMPLEMENT_DYNAMIC(XCfgDataInfo, TreeLBInfo)

XCfgDataInfo::XCfgDataInfo(XCfgData* node) : m_node(node) {}

std::string XCfgDataInfo::GetText() const
{
    return m_node->GetName();
}

uint16_t XCfgDataInfo::GetBitmapId() const
{
    return m_node->Id();
}

int XCfgDataInfo::HasChildren() const
{
    return m_node->HasChildren();
}

int XCfgDataInfo::IsEqual(const TreeLBInfo* other) const
{
    // Null and other kinds of line fail the cast and count as unequal.
    const auto* info = dynamic_cast<const XCfgDataInfo*>(other);
    return info && info->m_node == m_node;
}
