#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/ui/config/XCfgDlg.h"
#include "VASKO32/ui/dialog/Dialog.h"
#include "VASKO32/ui/treelist/TreeLBInfo.h"

#include <QIcon>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PageArea;
class QTreeWidget;
class QTreeWidgetItem;

// The configuration frame: the node tree beside a page area. Every page shown
// since the frame opened stays alive until OK or cancel, which accept or roll
// back all of them together. The frame disables its owner while it is open
// and deletes itself when it has ended.
class ZEB_EXPORT XCfgFrameDlg : public CDialog, public XCfgFrame {
public:
    static constexpr int kTreeId = 101;
    static constexpr int kPageAreaId = 103;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kHelpId = 200;
    static constexpr int kStaticId = 119;
    // Commands to the main window at the start and the end of a frame.
    static constexpr int kStartCommand = 3001;
    static constexpr int kEndCommand = 3002;

    // Without a parent the application's main window is the owner.
    XCfgFrameDlg(XCfgManager* manager, XCfgData* root, QWidget* parent);
    ~XCfgFrameDlg() override;

    void Start(const std::string& title) override;
    void End() override;
    void Expand(XCfgData* node) override;
    void Notify(XCfgData* node) override;
    void RemoveNode(XCfgData* node) override;
    void SetHelpFile(const std::string& file) override;
    void SetHelpID(uint32_t id) override;
    void SetAcceptedHandler(std::function<void()> accepted) override;

    void InitImageList();
    void InitTree(XCfgData* node, QTreeWidgetItem* parentItem);
    // One tree-list item per node; the caller owns them.
    static std::vector<std::unique_ptr<TreeLBInfo>> MakeChildrenInfos(const std::vector<XCfgData*>& nodes);

    XCfgDlg* GetShownPage() const { return m_shownPage.data(); }
    const std::vector<XCfgData*>& GetUsedNodes() const { return m_usedNodes; }
    uint32_t GetCurrentHelpId() const { return m_helpId; }

    // Enter is OK; Escape and the close button are cancel.
    void accept() override;
    void reject() override;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    int OnInitDialog();
    void OnItemexpandingClasses(QTreeWidgetItem* item, bool expanding);
    void OnSelchangedClasses();
    void OnHelp();
    // Shows the page in the page area, centred where it is smaller; the
    // frame grows, as far as the screen allows, to show it whole.
    void PlacePage(XCfgDlg* page);

    QPointer<XCfgDlg> m_shownPage;  // cleared when its node deletes it
    XCfgManager* m_manager;

private:
    enum Image { kClosedFolder, kOpenFolder, kLeaf, kImageCount };

    void BuildControls();
    void GrowToShowPage();
    QSize FitOnScreen(QSize wanted) const;
    void SetItemImage(QTreeWidgetItem* item, Image image);
    // Every used node, from the head of the list, is finished and loses its page; then End.
    void FinishUsedNodes(const std::function<void(XCfgData*)>& finish);

    QTreeWidget* m_tree;
    PageArea* m_pageArea;
    QIcon m_images[kImageCount];
    std::string m_helpFile;
    uint32_t m_helpId = 0;
    XCfgData* m_root;
    std::function<void()> m_accepted;
    std::vector<XCfgData*> m_usedNodes;
    QPointer<QWidget> m_owner;
    QTreeWidgetItem* m_shownItem = nullptr;
};
