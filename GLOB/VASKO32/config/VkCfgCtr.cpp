/*
 * Spreads the component operations over a list of owned children. Initialize handles the container
 * before its children, Configure the children before the container, and the transfer operations
 * stop at the first child that returns 0.
 */
#include "VASKO32/config/VkCfgCtr.h"

ZEB_IMPLEMENT_DYNAMIC(VkCfgCtr, VkCfgComp)

VkCfgCtr::VkCfgCtr(XCfgManager* manager) : VkCfgComp(manager)
{
    m_name = "VkCfgCtr";
}

// Each child takes its node out of the parent's node while being deleted, and that node still
// exists here because the base destructor runs later.
VkCfgCtr::~VkCfgCtr()
{
    // In list order, before the component part goes.
    for (auto& child : m_children)
        child.reset();
    m_children.clear();
}

// The child must come from new and be added once, since two owners would delete it twice.
void VkCfgCtr::Add(VkCfgComp* child)
{
    if (!child)
        return;
    child->SetParent(this);
    m_children.emplace_back(child);
}

std::vector<VkCfgComp*> VkCfgCtr::GetChildren() const
{
    std::vector<VkCfgComp*> children;
    for (const auto& child : m_children)
        children.push_back(child.get());
    return children;
}

void VkCfgCtr::Import(const std::string& file)
{
    for (const auto& child : m_children)
        child->Import(file);
}

int VkCfgCtr::Export(const std::string& file)
{
    for (const auto& child : m_children)
        if (!child->Export(file))
            return 0;
    return 1;
}

int VkCfgCtr::IsComposite()
{
    return 1;
}

// Depth first: if the first child is a container holding "x" and the second child is itself named
// "x", the one inside the first is returned.
VkCfgComp* VkCfgCtr::GetComp(const std::string& name)
{
    if (VkCfgComp* own = VkCfgComp::GetComp(name))
        return own;
    for (const auto& child : m_children)
        if (VkCfgComp* found = child->GetComp(name))
            return found;
    return nullptr;
}

void VkCfgCtr::Initialize()
{
    VkCfgComp::Initialize();
    for (const auto& child : m_children)
        child->Initialize();
}

void VkCfgCtr::Configure(const std::string& file, int show)
{
    // The children's nodes hang under this node before the frame opens, so it starts on the full
    // tree.
    for (const auto& child : m_children)
        child->Configure(file, 0);
    VkCfgComp::Configure(file, show);
}

int VkCfgCtr::SendCfgPar(Connection* connection)
{
    for (const auto& child : m_children)
        if (child->HasConfigData() && !child->SendCfgPar(connection))
            return 0;
    return 1;
}

int VkCfgCtr::ReceiveCfgPar(Connection* connection)
{
    for (const auto& child : m_children)
        if (child->HasConfigData() && !child->ReceiveCfgPar(connection))
            return 0;
    return 1;
}

void VkCfgCtr::Calibrate(int mode)
{
    VkCfgComp::Calibrate(mode);
    for (const auto& child : m_children)
        child->Calibrate(0);
}

void VkCfgCtr::GetPrintLines(LinePrinter* printer)
{
    for (const auto& child : m_children)
        child->GetPrintLines(printer);
}
