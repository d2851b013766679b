/*
 * Fills a widget with one tree control showing a document's components. Create makes the control,
 * registers the view with the document and loads the tree through OnUpdate, the same way later
 * updates rebuild it. Before Create, m_tree is null: updates do nothing and commands start at the
 * view's own map.
 */
#include "KORPROJECT/app/ui/view/XTreeView.h"

#include "KORPROJECT/app/document/XTreeDocument.h"
#include "KORPROJECT/app/ui/view/XTreeCtrl.h"
#include "KORPROJECT/project/NvComponent.h"

#include <QVBoxLayout>

namespace {

constexpr int kNormalImages = 0;
constexpr int kStateImages = 2;

}  // namespace

CXTreeView::CXTreeView(CXTreeDocument& document, QWidget* parent) : QWidget(parent), m_document(document)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CXTreeView::~CXTreeView()
{
    // Runs for a view that never reached Create too; the document is held by reference and must
    // still exist here.
    m_document.RemoveView(this);
}

CXTreeCtrl* CXTreeView::CreateTreeCtrl()
{
    return new CXTreeCtrl;
}

void CXTreeView::Create()
{
    // A second call would put another control into the layout.
    if (m_tree) return;
    m_tree = CreateTreeCtrl();
    layout()->addWidget(m_tree);
    m_document.AddView(this);
    OnUpdate();
}

void CXTreeView::OnUpdate()
{
    if (!m_tree) return;
    m_tree->SetImageLists(TreeImages::From(NvComponent::BuildImageList(kNormalImages)),
                          TreeImages::From(NvComponent::BuildImageList(kStateImages)));
    m_tree->UpdateTree(CXTreeCtrl::kRebuild, m_document.GetRoot());
}

void CXTreeView::OnContentsGoing()
{
    if (m_tree) m_tree->UpdateTree(CXTreeCtrl::kRebuild, nullptr);
}

bool CXTreeView::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    if (m_tree && m_tree->OnCmdMsg(id, code, extra, info)) return true;
    if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return true;
    return m_document.OnCmdMsg(id, code, extra, info);
}
