#pragma once

#include "KORPROJECT/app/document/DocumentView.h"
#include "PLATFORM/command/CmdTarget.h"

#include <QWidget>

#include <memory>

class CXTreeCtrl;
class CXTreeDocument;

// The view of a tree document: the tree control filling it. Commands go to
// the tree control (and so to the selected component) first, then the
// view's own map, then the document's.
class CXTreeView : public QWidget, public CCmdTarget, public CDocumentView {
public:
    CXTreeView(CXTreeDocument& document, QWidget* parent = nullptr);
    ~CXTreeView() override;

    // Makes the tree control and shows the document; once, after construction.
    virtual void Create();
    // Image lists and tree anew.
    void OnUpdate() override;
    // The tree control empties, its editor dropped unwritten.
    void OnContentsGoing() override;
    bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info) override;

    CXTreeCtrl* GetTreeCtrl() const { return m_tree; }
    CXTreeDocument& GetDocument() const { return m_document; }

protected:
    virtual CXTreeCtrl* CreateTreeCtrl();

private:
    CXTreeDocument& m_document;
    CXTreeCtrl* m_tree = nullptr;  // a child of the view
};
