#pragma once

#include "KORPROJECT/project/NvComponent.h"

#include <list>

// A component with children, which it owns. GetFirstChild and GetNextChild
// share one cursor per container; the recursive walks leave it alone.
class NvContainer : public NvComponent {
    ZEB_DECLARE_CLASS(NvContainer)
public:
    ~NvContainer() override;

    void CountComponents(int& count) override;
    bool IsContainer() override { return true; }
    void Expand(CTreeCtrl& tree) override;
    uint32_t GetId() override;
    int GetChildCount() override;
    NvComponent* GetFirstChild() override;
    NvComponent* GetNextChild() override;
    void CollectByClass(const CRuntimeClass* cls, std::vector<NvComponent*>& list) override;
    bool StartDataSave(int mode) override;
    void StopDataSave() override;
    // Appends the child, marks the document modified, becomes its parent and
    // gives it the root's largest id plus 1. Takes ownership.
    virtual void AddChild(NvComponent* child);
    // Takes the child out of the list (no delete, parent kept); marks the
    // document modified. A pointer that is no child: nothing.
    virtual void RemoveChild(NvComponent* child);

    void Serialize(CArchive& ar) override;

    // Itself or a direct child of exactly that name, else null.
    NvComponent* FindByName(const std::string& name);

protected:
    NvContainer() = default;

private:
    void DeleteChildren();

    std::list<NvComponent*> m_children;  // owned
    std::list<NvComponent*>::iterator m_cursor = m_children.end();
};
