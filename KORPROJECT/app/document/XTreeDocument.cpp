/*
 * Holds one component tree and a list of views it does not own, which hear of title changes,
 * updates and the end of the tree through TellViews. When a tree is replaced or deleted, the views
 * are told while its components still exist, and only then is it freed. A view has to be removed
 * before it dies, as only its pointer is kept.
 */
#include "KORPROJECT/app/document/XTreeDocument.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/DocumentView.h"
#include "KORPROJECT/project/NvMaster.h"

#include <algorithm>
#include <filesystem>

ZEB_IMPLEMENT_DYNAMIC(CXTreeDocument, CDocument)

CXTreeDocument::CXTreeDocument() = default;

CXTreeDocument::~CXTreeDocument() = default;

void CXTreeDocument::SetRoot(NvComponent* root)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the tree and leave the
    // member dangling.
    if (root == m_pRoot.get()) return;
    if (m_pRoot) TellViews(&CDocumentView::OnContentsGoing);
    m_pRoot.reset(root);
}

bool CXTreeDocument::OnNewDocument()
{
    DeleteContents();
    m_modified = false;
    m_pathName.clear();
    SetTitle(projectdoc::LoadString(projectdoc::kStrUntitled));
    return true;
}

void CXTreeDocument::DeleteContents()
{
    if (m_pRoot) TellViews(&CDocumentView::OnContentsGoing);
    m_pRoot.reset();
}

void CXTreeDocument::SetPathName(const std::string& path)
{
    m_pathName = path;
    // "/p/Netz.prj" gives the title "Netz".
    SetTitle(std::filesystem::path(path).stem().string());
}

void CXTreeDocument::SetTitle(const std::string& title)
{
    ProjectDocument::SetTitle(title);
    TellViews(&CDocumentView::OnTitleChanged);
}

void CXTreeDocument::UpdateAllViews()
{
    TellViews(&CDocumentView::OnUpdate);
}

void CXTreeDocument::TellViews(void (CDocumentView::*tell)())
{
    // A view may go away while the others are told.
    const std::vector<CDocumentView*> views = m_views;
    // The copy keeps the loop valid while m_views changes; a view added meanwhile is not told in
    // this round.
    for (CDocumentView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) (view->*tell)();
}

NvMaster* CXTreeDocument::GetMaster()
{
    // Null when the document is empty or its root is of another class.
    return dynamic_cast<NvMaster*>(m_pRoot.get());
}

void CXTreeDocument::AddView(CDocumentView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CXTreeDocument::RemoveView(CDocumentView* view)
{
    std::erase(m_views, view);
}
