/*
 * Runs the configuration dialog: a tree of nodes on the left and the selected node's page on the
 * right. Start fills the tree, disables the owner window and shows the frame without a nested
 * event loop. Each selection stops the shown page, which moves its input into the data, and starts
 * the next; the nodes visited collect in m_usedNodes. OK and cancel both go through
 * FinishUsedNodes, which updates or restores each of those nodes, deletes its page and ends the
 * frame.
 */
#include "VASKO32/ui/config/XCfgFrameDlg.h"

#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "PLATFORM/ui/window/MainWindowCommand.h"
#include "VASKO32/config/XCfgData.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/config/PageArea.h"
#include "VASKO32/ui/config/XCfgDataInfo.h"
#include "VASKO32/ui/config/XCfgDlg.h"
#include "VASKO32/ui/images/FrameworkImages.h"
#include "VASKO32/ui/window/Transient.h"

#include <QAbstractItemDelegate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <utility>

namespace {

constexpr int kNodeRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kImageSize = 16;
const QRgb kImageMaskColour = qRgb(255, 0, 0);

constexpr int kMargin = 7;
// Fits the widest and the tallest of the recorder's pages beside the tree;
// a larger page grows the frame.
constexpr QSize kDefaultSize(1140, 520);

// InitTree stores the pointer as void* made from an XCfgData*, so the cast back has to name that
// same type.
XCfgData* NodeOf(const QTreeWidgetItem* item)
{
    return static_cast<XCfgData*>(item->data(0, kNodeRole).value<void*>());
}

// The widest row below parent, indentation included, as the tree's
// delegate draws it.
int WidestRow(const QTreeWidget* tree, const QStyleOptionViewItem& option, const QModelIndex& parent, int depth)
{
    const QAbstractItemModel* model = tree->model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // A row at depth 2 with an indentation of 20 and a drawn width of 90 needs 130. Going
        // through the model reaches the children of collapsed items too.
        const int width = depth * tree->indentation() + tree->itemDelegate()->sizeHint(option, index).width();
        widest = std::max({widest, width, WidestRow(tree, option, index, depth + 1)});
    }
    return widest;
}

// Wide enough for every label, however deep, beside a vertical scroll bar.
int TreeWidth(const QTreeWidget* tree)
{
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.decorationSize = tree->iconSize();
    option.font = tree->font();
    const int rows = WidestRow(tree, option, QModelIndex(), tree->rootIsDecorated() ? 1 : 0);
    return rows + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
}

// The item itself or one below it.
bool Contains(const QTreeWidgetItem* item, const QTreeWidgetItem* other)
{
    for (; other; other = other->parent()) {
        if (other == item) return true;
    }
    return false;
}

}  // namespace

XCfgFrameDlg::XCfgFrameDlg(XCfgManager* manager, XCfgData* root, QWidget* parent)
    : CDialog(nullptr), m_manager(manager), m_root(root), m_owner(parent ? parent : plat::GetMainWindow())
{
    setObjectName("3000");
    BuildControls();
    InitImageList();
}

XCfgFrameDlg::~XCfgFrameDlg()
{
    // A page still shown goes back to its node without its controls.
    if (m_shownPage) m_shownPage->DiscardModeless();
}

void XCfgFrameDlg::BuildControls()
{
    setWindowTitle(plat::Cp1252ToQString("Konfiguration \xE4ndern"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(kImageSize, kImageSize));
    m_pageArea = new PageArea(this);
    m_pageArea->setObjectName(QString::number(kPageAreaId));
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(kStaticId));
    QPushButton* ok = AddButton(kOkId, "OK", QRect());
    QPushButton* cancel = AddButton(kCancelId, "Abbruch", QRect());
    QPushButton* help = AddButton(kHelpId, "Hilfe", QRect());
    ok->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(help);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setSpacing(kMargin);
    grid->addWidget(m_tree, 0, 0);
    grid->addWidget(m_pageArea, 0, 1);
    grid->addWidget(label, 1, 0);
    grid->addLayout(buttons, 1, 1);
    // The tree's width is fixed later, so all extra width goes to the page area; GrowToShowPage
    // relies on that when it adds the missing room to the frame's size.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    setSizeGripEnabled(true);
    resize(kDefaultSize);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { OnHelp(); });

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemexpandingClasses(item, true); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemexpandingClasses(item, false); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelchangedClasses(); });
}

void XCfgFrameDlg::InitImageList()
{
    VkDIBitmap strip;
    if (!strip.LoadPaletteBitmap(vasko32::kBmpFrameTreeImages)) return;
    for (int image = 0; image < kImageCount; ++image) {
        // Image 2, for example, is cut from x 32 to 47; pixels of the mask colour become
        // transparent.
        QPixmap pixmap = QPixmap::fromImage(strip.GetImage().copy(image * kImageSize, 0, kImageSize, kImageSize));
        pixmap.setMask(pixmap.createMaskFromColor(QColor(kImageMaskColour), Qt::MaskInColor));
        m_images[image] = QIcon(pixmap);
    }
}

void XCfgFrameDlg::SetItemImage(QTreeWidgetItem* item, Image image)
{
    item->setIcon(0, m_images[image]);
    // The icon cannot be asked which image it shows, so the number is kept beside it for
    // OnItemexpandingClasses.
    item->setData(0, kImageRole, image);
}

void XCfgFrameDlg::Start(const std::string& title)
{
    vasko32::MakeTransientFor(this, m_owner);
    OnInitDialog();
    resize(FitOnScreen(size()));
    // From here on the owner takes no input, which makes the frame modal to it; End gives it back,
    // so every way of closing has to reach End.
    if (m_owner) m_owner->setEnabled(false);
    setEnabled(true);
    setWindowTitle(plat::Cp1252ToQString(title));
    show();
    plat::SendMainWindowCommand(kStartCommand);
    m_manager->SetHDlg(this);
}

int XCfgFrameDlg::OnInitDialog()
{
    {
        // Clearing drops the selection, and the signal would otherwise run OnSelchangedClasses in
        // the middle of it.
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
    }
    const auto& roots = m_manager->GetDynList();
    // The root is looked up by pointer alone, so one that has left the manager's list is not
    // dereferenced here; the tree then stays empty.
    if (m_root && std::find(roots.begin(), roots.end(), m_root) != roots.end()) InitTree(m_root, nullptr);
    m_tree->setFixedWidth(TreeWidth(m_tree));
    m_usedNodes.clear();
    if (m_tree->topLevelItemCount() > 0) {
        m_tree->clearSelection();
        m_tree->topLevelItem(0)->setExpanded(true);
    }
    m_tree->setFocus();
    return 0;
}

void XCfgFrameDlg::InitTree(XCfgData* node, QTreeWidgetItem* parentItem)
{
    if (!node) return;
    const QString text = plat::Cp1252ToQString(node->GetName());
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
    SetItemImage(item, node->HasChildren() ? kClosedFolder : kLeaf);

    // Siblings stand in the order of their names, case ignored; equal names
    // keep the order in which they came.
    const int siblings = parentItem ? parentItem->childCount() : m_tree->topLevelItemCount();
    int place = 0;
    while (place < siblings) {
        const QTreeWidgetItem* sibling = parentItem ? parentItem->child(place) : m_tree->topLevelItem(place);
        // With "alpha" and "Gamma" present, "beta" stops at "Gamma" and gets place 1.
        if (sibling->text(0).compare(text, Qt::CaseInsensitive) > 0) break;
        ++place;
    }
    if (parentItem) {
        parentItem->insertChild(place, item);
    } else {
        m_tree->insertTopLevelItem(place, item);
    }
    for (XCfgData* child : node->GetChildren()) InitTree(child, item);
}

void XCfgFrameDlg::OnItemexpandingClasses(QTreeWidgetItem* item, bool expanding)
{
    const bool closedFolder = item->data(0, kImageRole).toInt() == kClosedFolder;
    SetItemImage(item, expanding && closedFolder ? kOpenFolder : kClosedFolder);
}

void XCfgFrameDlg::OnSelchangedClasses()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* item = selected.first();
    XCfgData* node = NodeOf(item);
    // Read before Dialog, after which the node may have a page it lacked.
    const bool newPage = node->GetDialog() == nullptr;
    auto* page = dynamic_cast<XCfgDlg*>(m_manager->Dialog(node));
    if (!page) return;

    // A page whose input does not pass keeps the frame on it. A page made
    // just now goes again: no OK or cancel would ever finish it.
    if (m_shownPage && !m_shownPage->StopModeless()) {
        if (newPage) node->DeleteDialog();
        // Setting the selection back would otherwise call this handler again.
        const QSignalBlocker quiet(m_tree);
        m_tree->clearSelection();
        if (m_shownItem) m_shownItem->setSelected(true);
        m_tree->setCurrentItem(m_shownItem);
        return;
    }
    // Listed once however often it is visited, and before the page starts, so a page whose
    // controls cannot be built is still finished and deleted.
    if (std::find(m_usedNodes.begin(), m_usedNodes.end(), node) == m_usedNodes.end()) m_usedNodes.push_back(node);
    m_helpId = page->GetHelpId();
    m_shownPage = page;
    m_shownItem = item;
    if (page->StartModeless(this)) PlacePage(page);
}

void XCfgFrameDlg::PlacePage(XCfgDlg* page)
{
    m_pageArea->Show(page);
    page->raise();
    GrowToShowPage();
}

void XCfgFrameDlg::GrowToShowPage()
{
    // The layout is brought up to date first, since MissingRoom measures the page area as it
    // stands.
    layout()->activate();
    // A frame of 1140 by 520 whose page lacks 60 in width asks for 1200 by 520. The screen limits
    // that, and expandedTo keeps a frame already larger than the limit from shrinking.
    resize(FitOnScreen(size() + m_pageArea->MissingRoom()).expandedTo(size()));
}

QSize XCfgFrameDlg::FitOnScreen(QSize wanted) const
{
    const QScreen* shown = screen();
    if (!shown) return wanted;
    // The wanted size excludes title bar and borders, so they come off the screen's room: 1280
    // less 16 leaves 1264.
    const QSize decoration = frameGeometry().size() - size();
    return wanted.boundedTo(shown->availableGeometry().size() - decoration);
}

void XCfgFrameDlg::accept()
{
    OnOK();
}

// Escape arrives here through QDialog; taking the path of the cancel button makes sure the used
// nodes are restored and the owner is enabled again.
void XCfgFrameDlg::reject()
{
    OnCancel();
}

void XCfgFrameDlg::OnOK()
{
    if (m_shownPage && !m_shownPage->StopModeless()) return;
    FinishUsedNodes([](XCfgData* node) { node->Update(1); });
    // Emptied before the call, so the handler runs once at most. The frame still exists after End,
    // as deleteLater waits for the event loop.
    if (m_accepted) std::exchange(m_accepted, nullptr)();
}

void XCfgFrameDlg::OnCancel()
{
    // The backups restore every page's data, so the shown page's input is
    // dropped rather than checked: invalid input never blocks a cancel.
    if (m_shownPage) m_shownPage->DiscardModeless();
    FinishUsedNodes([](XCfgData* node) { node->Canceled(); });
}

void XCfgFrameDlg::FinishUsedNodes(const std::function<void(XCfgData*)>& finish)
{
    m_shownPage = nullptr;
    m_shownItem = nullptr;
    m_tree->setUpdatesEnabled(false);
    while (!m_usedNodes.empty()) {
        // The node leaves the list before finish sees it, and the front is read anew each round,
        // so the loop holds even when finish leads back to RemoveNode, which changes the list.
        XCfgData* node = m_usedNodes.front();
        m_usedNodes.erase(m_usedNodes.begin());
        finish(node);
        node->DeleteDialog();
    }
    m_tree->setUpdatesEnabled(true);
    End();
}

void XCfgFrameDlg::End()
{
    m_manager->SetHDlg(nullptr);
    m_manager->RemoveFrame(this);
    // Enabled before the frame hides, so that the window system can hand the activation back to
    // the owner.
    if (m_owner) m_owner->setEnabled(true);
    hide();
    plat::SendMainWindowCommand(kEndCommand);
    // Deferred, because End may run inside a signal of one of the frame's own buttons.
    deleteLater();
}

void XCfgFrameDlg::Expand(XCfgData*) {}

void XCfgFrameDlg::Notify(XCfgData*) {}

void XCfgFrameDlg::RemoveNode(XCfgData* node)
{
    if (node == m_root) m_accepted = nullptr;  // its owner may go next
    m_usedNodes.erase(std::remove(m_usedNodes.begin(), m_usedNodes.end(), node), m_usedNodes.end());
    if (m_shownPage && static_cast<XCfgPage*>(m_shownPage.data()) == node->GetDialog()) {
        m_shownPage->DiscardModeless();
        m_shownPage = nullptr;
        m_shownItem = nullptr;
    }
    // Quiet: losing the selected item must not show another page meanwhile.
    const QSignalBlocker quiet(m_tree);
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (NodeOf(*it) == node) items.push_back(*it);
    }
    for (QTreeWidgetItem* item : items) {
        // A shown item inside the subtree would dangle, so it is forgotten before the delete.
        if (Contains(item, m_shownItem)) m_shownItem = nullptr;
        delete item;  // with the items below it
    }
}

void XCfgFrameDlg::SetHelpFile(const std::string& file)
{
    m_helpFile = file;
}

void XCfgFrameDlg::SetAcceptedHandler(std::function<void()> accepted)
{
    m_accepted = std::move(accepted);
}

void XCfgFrameDlg::SetHelpID(uint32_t id)
{
    m_helpId = id;
}

void XCfgFrameDlg::OnHelp()
{
    // The id is that of the page selected last, unless SetHelpID has changed it since.
    plat::ShowHelp(m_helpFile.empty() ? plat::GetAppHelpFile() : m_helpFile, m_helpId);
}

// Makes one line per node in the order given, repeats included; the infos hold bare pointers, so
// the nodes have to outlive them.
std::vector<std::unique_ptr<TreeLBInfo>> XCfgFrameDlg::MakeChildrenInfos(const std::vector<XCfgData*>& nodes)
{
    std::vector<std::unique_ptr<TreeLBInfo>> infos;
    for (XCfgData* node : nodes) infos.push_back(std::make_unique<XCfgDataInfo>(node));
    return infos;
}
