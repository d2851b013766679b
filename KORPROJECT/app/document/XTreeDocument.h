#pragma once

#include "KORPROJECT/project/ProjectDocument.h"

#include <memory>
#include <string>
#include <vector>

class CDocumentView;
class NvComponent;

// A document that owns a tree of components, its root, and shows it in its
// views. The tree's file format is the project file's.
class CXTreeDocument : public ProjectDocument {
    ZEB_DECLARE_CLASS(CXTreeDocument)
public:
    CXTreeDocument();
    ~CXTreeDocument() override;

    // The document owns the root from now on; the one before is deleted once the views let go of it.
    void SetRoot(NvComponent* root);
    NvComponent* GetRoot() const { return m_pRoot.get(); }

    // Empties the document; true when it succeeded.
    virtual bool OnNewDocument();
    // Deletes the tree; the views let go of it first.
    virtual void DeleteContents();

    void SetModifiedFlag(bool modified = true) override { m_modified = modified; }
    bool IsModified() const override { return m_modified; }
    std::string GetPathName() const override { return m_pathName; }
    // The title becomes the file's name without its extension.
    void SetPathName(const std::string& path);
    // Tells the views.
    void SetTitle(const std::string& title) override;
    void UpdateAllViews() override;
    NvMaster* GetMaster() override;

    void AddView(CDocumentView* view);
    void RemoveView(CDocumentView* view);

private:
    void TellViews(void (CDocumentView::*tell)());

    std::unique_ptr<NvComponent> m_pRoot;
    std::string m_pathName;
    bool m_modified = false;
    std::vector<CDocumentView*> m_views;
};
