#include "VASKO32/ui/config/XCfgFrameDlg.h"

#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "PLATFORM/ui/window/MainWindowCommand.h"
#include "VASKO32/config/XCfgData.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/ui/bitmap/VkDIBitmap.h"
#include "VASKO32/ui/config/XCfgDataInfo.h"
#include "VASKO32/ui/config/XCfgDlg.h"
#include "VASKO32/ui/images/FrameworkImages.h"
#include "VASKO32/ui/window/Transient.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

constexpr int kNodeRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kImageSize = 16;
const QRgb kImageMaskColour = qRgb(255, 0, 0);

// The dialog's layout, in pixels.
constexpr int kMargin = 7;
constexpr QSize kFrameSize(540, 340);
constexpr QRect kTreeRect(kMargin, kMargin, 180, 290);
constexpr QRect kPageAreaRect(194, kMargin, 339, 290);
constexpr QSize kButtonSize(80, 25);
constexpr int kButtonTop = 304;

XCfgData* NodeOf(const QTreeWidgetItem* item)
{
    return static_cast<XCfgData*>(item->data(0, kNodeRole).value<void*>());
}

QRect ButtonPlace(int left)
{
    return QRect(QPoint(left, kButtonTop), kButtonSize);
}

// The item itself or one below it.
bool Contains(const QTreeWidgetItem* item, const QTreeWidgetItem* other)
{
    for (; other; other = other->parent()) {
        if (other == item) return true;
    }
    return false;
}

// Where a page of that size stands in the area, per direction: centred when
// smaller, else one unit inside both edges.
void PlaceSpan(int areaStart, int areaLength, int pageLength, int& start, int& length)
{
    if (pageLength < areaLength) {
        start = areaStart + (areaLength - pageLength) / 2;
        length = pageLength;
    } else {
        start = areaStart + 1;
        length = areaLength - 2;
    }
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
    setFixedSize(kFrameSize);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setGeometry(kTreeRect);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(kImageSize, kImageSize));
    auto* pageArea = new QFrame(this);
    pageArea->setObjectName(QString::number(kPageAreaId));
    pageArea->setFrameShape(QFrame::Box);
    pageArea->setGeometry(kPageAreaRect);
    auto* label = new QLabel(this);
    label->setObjectName(QString::number(kStaticId));
    label->setGeometry(kMargin, kButtonTop, kTreeRect.width(), kButtonSize.height());

    QPushButton* ok = AddButton(kOkId, "OK", ButtonPlace(kPageAreaRect.left()));
    QPushButton* cancel = AddButton(kCancelId, "Abbruch", ButtonPlace(kPageAreaRect.left() + kButtonSize.width() + kMargin));
    QPushButton* help = AddButton(kHelpId, "Hilfe", ButtonPlace(kPageAreaRect.right() + 1 - kButtonSize.width()));
    ok->setDefault(true);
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
        QPixmap pixmap = QPixmap::fromImage(strip.GetImage().copy(image * kImageSize, 0, kImageSize, kImageSize));
        pixmap.setMask(pixmap.createMaskFromColor(QColor(kImageMaskColour), Qt::MaskInColor));
        m_images[image] = QIcon(pixmap);
    }
}

void XCfgFrameDlg::SetItemImage(QTreeWidgetItem* item, Image image)
{
    item->setIcon(0, m_images[image]);
    item->setData(0, kImageRole, image);
}

void XCfgFrameDlg::Start(const std::string& title)
{
    vasko32::MakeTransientFor(this, m_owner);
    OnInitDialog();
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
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
    }
    const auto& roots = m_manager->GetDynList();
    if (m_root && std::find(roots.begin(), roots.end(), m_root) != roots.end()) InitTree(m_root, nullptr);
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
    const bool newPage = node->GetDialog() == nullptr;
    auto* page = dynamic_cast<XCfgDlg*>(m_manager->Dialog(node));
    if (!page) return;

    // A page whose input does not pass keeps the frame on it. A page made
    // just now goes again: no OK or cancel would ever finish it.
    if (m_shownPage && !m_shownPage->StopModeless()) {
        if (newPage) node->DeleteDialog();
        const QSignalBlocker quiet(m_tree);
        m_tree->clearSelection();
        if (m_shownItem) m_shownItem->setSelected(true);
        m_tree->setCurrentItem(m_shownItem);
        return;
    }
    if (std::find(m_usedNodes.begin(), m_usedNodes.end(), node) == m_usedNodes.end()) m_usedNodes.push_back(node);
    m_helpId = page->GetHelpId();
    m_shownPage = page;
    m_shownItem = item;
    if (page->StartModeless(this)) PlacePage(page);
}

void XCfgFrameDlg::PlacePage(XCfgDlg* page)
{
    const QRect area = GetDlgItem(kPageAreaId)->geometry();
    QRect place;
    int start = 0, length = 0;
    PlaceSpan(area.left(), area.width(), page->width(), start, length);
    place.setLeft(start);
    place.setWidth(length);
    PlaceSpan(area.top(), area.height(), page->height(), start, length);
    place.setTop(start);
    place.setHeight(length);
    page->setGeometry(place);
    page->raise();
    page->show();
}

void XCfgFrameDlg::accept()
{
    OnOK();
}

void XCfgFrameDlg::reject()
{
    OnCancel();
}

void XCfgFrameDlg::OnOK()
{
    if (m_shownPage && !m_shownPage->StopModeless()) return;
    FinishUsedNodes([](XCfgData* node) { node->Update(1); });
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
    if (m_owner) m_owner->setEnabled(true);
    hide();
    plat::SendMainWindowCommand(kEndCommand);
    deleteLater();
}

void XCfgFrameDlg::Expand(XCfgData*) {}

void XCfgFrameDlg::Notify(XCfgData*) {}

void XCfgFrameDlg::RemoveNode(XCfgData* node)
{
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
        if (Contains(item, m_shownItem)) m_shownItem = nullptr;
        delete item;  // with the items below it
    }
}

void XCfgFrameDlg::SetHelpFile(const std::string& file)
{
    m_helpFile = file;
}

void XCfgFrameDlg::SetHelpID(uint32_t id)
{
    m_helpId = id;
}

void XCfgFrameDlg::OnHelp()
{
    plat::ShowHelp(m_helpFile.empty() ? plat::GetAppHelpFile() : m_helpFile, m_helpId);
}

std::vector<std::unique_ptr<TreeLBInfo>> XCfgFrameDlg::MakeChildrenInfos(const std::vector<XCfgData*>& nodes)
{
    std::vector<std::unique_ptr<TreeLBInfo>> infos;
    for (XCfgData* node : nodes) infos.push_back(std::make_unique<XCfgDataInfo>(node));
    return infos;
}
