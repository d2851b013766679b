/*
 * Supplies the default behaviour of a tree component, that of a leaf without children, which
 * containers override. Parent pointers are the path upwards: progress steps climb them and GetRoot
 * follows them to the top. The context menu is created on first request and then kept.
 */
#include "KORPROJECT/project/NvComponent.h"

#include "KORPROJECT/project/ImageLists.h"
#include "KORPROJECT/project/NvRoot.h"
#include "KORPROJECT/project/ProjectMenus.h"
#include "KORPROJECT/project/TreeCtrl.h"
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/command/Menu.h"

ZEB_IMPLEMENT_DYNAMIC(NvComponent, CCmdTarget)

NvComponent::NvComponent() = default;
NvComponent::~NvComponent() = default;

void NvComponent::StepProgress()
{
    // Passed up until an override handles it; at a component without a parent it ends with no
    // effect.
    if (m_pParent) m_pParent->StepProgress();
}

void NvComponent::CountComponents(int& count) { ++count; }

_BMPIDS* NvComponent::GetImage() { return nullptr; }

int NvComponent::GetCommType() { return 0; }

CMenu* NvComponent::LoadContextMenu(uint32_t menuId)
{
    // Replaces any menu loaded before, so pointers to the earlier one are no longer valid.
    m_pContextMenu = std::make_unique<CMenu>();
    LoadProjectMenu(*m_pContextMenu, menuId);
    return m_pContextMenu.get();
}

CMenu* NvComponent::CreateContextMenu() { return LoadContextMenu(kMenuComponent); }

CMenu* NvComponent::GetContextMenu()
{
    // The result of the virtual call is not used: an override must leave its menu in
    // m_pContextMenu, or null is returned here.
    if (!m_pContextMenu) CreateContextMenu();
    return m_pContextMenu.get();
}

bool NvComponent::CanDrag() { return true; }

bool NvComponent::IsContainer() { return false; }

void NvComponent::Expand(CTreeCtrl& tree) { tree.Expand(m_hTreeItem, TVE_EXPAND); }

uint32_t NvComponent::GetId() { return m_dwId; }

void NvComponent::SetName(const std::string& name) { m_strName = name; }

int NvComponent::GetChildCount() { return 0; }

NvComponent* NvComponent::GetFirstChild() { return nullptr; }

NvComponent* NvComponent::GetNextChild() { return nullptr; }

void NvComponent::CollectByClass(const CRuntimeClass* cls, std::vector<NvComponent*>& list)
{
    if (IsKindOf(cls)) list.push_back(this);
}

bool NvComponent::StartDataSave(int)
{
    m_nDataSaving = 1;
    return true;
}

void NvComponent::StopDataSave() { m_nDataSaving = 0; }

void NvComponent::Serialize(CArchive& ar)
{
    CCmdTarget::Serialize(ar);
    if (ar.IsStoring()) {
        // Name first, then parent: the reading branch depends on this order.
        ar << m_strName << static_cast<const CObject*>(m_pParent);
        StepProgress();
    } else {
        ar >> m_strName;
        // The parent was read before its children: a back reference.
        m_pParent = ar.ReadKnownObjectOf<NvComponent>();
    }
}

NvComponent* NvComponent::SetParent(NvComponent* parent)
{
    // Changes only this component's pointer; neither the old nor the new parent is told.
    NvComponent* const previous = m_pParent;
    m_pParent = parent;
    return previous;
}

NvRoot* NvComponent::GetRoot()
{
    NvComponent* component = this;
    while (component->m_pParent)
        component = component->m_pParent;
    // Null when the topmost component is not an NvRoot, as for a subtree not attached to a
    // project.
    return dynamic_cast<NvRoot*>(component);
}

NvComponent* NvComponent::IsNamed(const std::string& name) { return m_strName == name ? this : nullptr; }
