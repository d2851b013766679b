/*
 * Keeps a node's children in an owned list and hands counting, expanding, id search, collecting,
 * data saving and archiving down to them, so a call on an upper node runs through its subtree.
 * Adding or removing a child marks the root's document modified, if there is one. Loading fills
 * the list directly instead of through AddChild, so it gives out no new ids.
 */
#include "KORPROJECT/project/NvContainer.h"

#include "KORPROJECT/project/NvRoot.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/TreeCtrl.h"
#include "PLATFORM/archive/Archive.h"

#include <algorithm>

ZEB_IMPLEMENT_DYNAMIC(NvContainer, NvComponent)

namespace {

void MarkModified(NvComponent& component)
{
    NvRoot* root = component.GetRoot();
    if (root && root->GetDocument()) root->GetDocument()->SetModifiedFlag(true);
}

}  // namespace

NvContainer::~NvContainer() { DeleteChildren(); }

void NvContainer::DeleteChildren()
{
    for (NvComponent* child : m_children)
        delete child;
    m_children.clear();
    m_cursor = m_children.end();
}

void NvContainer::CountComponents(int& count)
{
    ++count;
    for (NvComponent* child : m_children)
        child->CountComponents(count);
}

void NvContainer::Expand(CTreeCtrl& tree)
{
    NvComponent::Expand(tree);
    for (NvComponent* child : m_children)
        child->Expand(tree);
}

uint32_t NvContainer::GetId()
{
    // Answers with the largest id of the subtree, not the container's own: own id 2 with children
    // 5 and 3 gives 5. AddChild builds on this.
    uint32_t largest = NvComponent::GetId();
    for (NvComponent* child : m_children)
        largest = std::max(largest, child->GetId());
    return largest;
}

int NvContainer::GetChildCount() { return static_cast<int>(m_children.size()); }

NvComponent* NvContainer::GetFirstChild()
{
    m_cursor = m_children.begin();
    return m_cursor == m_children.end() ? nullptr : *m_cursor;
}

NvComponent* NvContainer::GetNextChild()
{
    if (m_cursor == m_children.end()) return nullptr;
    ++m_cursor;
    return m_cursor == m_children.end() ? nullptr : *m_cursor;
}

void NvContainer::CollectByClass(const CRuntimeClass* cls, std::vector<NvComponent*>& list)
{
    for (NvComponent* child : m_children)
        child->CollectByClass(cls, list);
    NvComponent::CollectByClass(cls, list);
}

bool NvContainer::StartDataSave(int mode)
{
    // The first child that fails ends the start: later siblings and the container itself are not
    // started, while earlier ones stay started until StopDataSave.
    for (NvComponent* child : m_children)
        if (!child->StartDataSave(mode)) return false;
    return NvComponent::StartDataSave(mode);
}

void NvContainer::StopDataSave()
{
    for (NvComponent* child : m_children)
        child->StopDataSave();
    NvComponent::StopDataSave();
}

void NvContainer::AddChild(NvComponent* child)
{
    m_children.push_back(child);
    MarkModified(*this);
    child->SetParent(this);
    NvRoot* root = GetRoot();
    // The child is in the list by now, so an id it brought along counts too: largest 4 elsewhere
    // and a child with 9 gives 10.
    child->SetId((root ? root->GetId() : GetId()) + 1);
}

void NvContainer::RemoveChild(NvComponent* child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) return;
    // Erasing from a list invalidates only the erased element's iterator, so just a cursor on this
    // child must move; a walk in progress then ends at its next GetNextChild.
    if (m_cursor == found) m_cursor = m_children.end();
    m_children.erase(found);
    MarkModified(*this);
}

void NvContainer::Serialize(CArchive& ar)
{
    NvComponent::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(m_children.size()));
        for (NvComponent* child : m_children)
            ar << child;
        return;
    }
    DeleteChildren();
    for (uint32_t count = ar.ReadCount(); count > 0; --count) {
        NvComponent* child = ar.ReadNewObjectOf<NvComponent>();
        if (!child) throw CArchiveException(CArchiveException::generic, "a null child in a project container");
        // Listed before the parent check, so the container owns the child and deletes it even when
        // the check throws.
        m_children.push_back(child);
        if (child->GetParent() != this)
            throw CArchiveException(CArchiveException::generic, "a project component under a foreign parent");
    }
}

NvComponent* NvContainer::FindByName(const std::string& name)
{
    if (IsNamed(name)) return this;
    for (NvComponent* child : m_children)
        if (child->IsNamed(name)) return child;
    return nullptr;
}
