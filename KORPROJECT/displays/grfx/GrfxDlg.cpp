/*
 * Runs the indicator display: it owns the indicators, loads and saves their layout, and carries
 * out the context menu's commands. Indicators are read in the constructor but join the action
 * manager only at the first show, when OnInitDialog inserts them and creates its window. Commands
 * arrive through OnCommand and work on the manager's selection or on m_elements, whose order is
 * also that of arranging and saving. m_changed tracks unsaved edits. OnCancel takes everything
 * down, and a null m_actionManager then marks the dialog as closed.
 */
#include "KORPROJECT/displays/grfx/GrfxDlg.h"

#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/SysColors.h"
#include "KORPROJECT/displays/grfx/Arrangement.h"
#include "KORPROJECT/displays/grfx/DialogControls.h"
#include "KORPROJECT/displays/grfx/DisplayDevice.h"
#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "KORPROJECT/displays/grfx/DisplayUnit.h"
#include "KORPROJECT/displays/grfx/DlgChooseMeasQuant.h"
#include "KORPROJECT/displays/grfx/DlgIndicatorProperties.h"
#include "KORPROJECT/displays/grfx/GrfxElem.h"
#include "KORPROJECT/displays/grfx/IndicatorSettings.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/device/VkDevice.h"
#include "VASKO32/device/VkDeviceList.h"
#include "VASKO32/device/VkDeviceMgr.h"
#include "VASKO32/ini/TypedIni.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "VASKO32/ui/status/StatusWnd.h"

#include <QFontMetrics>
#include <QFrame>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kTitle = "Messdaten anzeigen";
constexpr const char* kUnknownDevice = "Unknown device";
constexpr const char* kIndicators = "Indicators";
constexpr const char* kCount = "NbOfIndicators";
constexpr int kManagerInset = 3;
constexpr double kUnitLimit = 9999.0;

// Applied once at construction, so a later change of the working directory does not move the
// layout file. An empty path stays empty, and a failed conversion keeps the path as given.
std::string Absolute(const std::string& path)
{
    if (path.empty()) return path;
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(path, failed);
    return failed ? path : full.string();
}

std::unique_ptr<CFont> PaneFont()
{
    LOGFONT description;
    description.lfHeight = -8;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = 1;
    description.lfPitchAndFamily = 0x24;
    std::strcpy(description.lfFaceName, "MS Sans Serif");
    auto font = std::make_unique<CFont>();
    font->CreateFontIndirect(&description);
    return font;
}

}  // namespace

GrfxDlg::GrfxDlg(VkDeviceMgr* deviceMgr, VkDeviceList* devices, bool transferRunning, QWidget* parent,
                 const std::string& layoutPath)
    : CDialog(parent),
      m_actionManager(std::make_unique<ActionManager>(this, this)),
      m_deviceMgr(deviceMgr),
      m_deviceList(devices),
      m_layoutPath(Absolute(layoutPath)),
      m_statusBar(this),
      m_displayArea(new QFrame(this)),
      m_transferRunning(transferRunning)
{
    setWindowTitle(plat::Cp1252ToQString(kTitle));
    resize(400, 300);
    NameControl(m_displayArea, kIdDisplayArea);
    m_displayArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    load();
}

// Elements first: their links go, and their windows leave the manager.
GrfxDlg::~GrfxDlg()
{
    m_statusReceiver.reset();
    m_elements.clear();
    m_actionManager.reset();
}

std::string GrfxDlg::GetDeviceName(uint32_t deviceId) const
{
    // An id the device manager does not know yields the placeholder name.
    const VkDevice* device = m_deviceMgr->GetDevice(deviceId);
    return device ? device->GetName() : kUnknownDevice;
}

void GrfxDlg::OnElemAction(GrfxElem* elem)
{
    if (m_actionManager) m_actionManager->SetCurrentSel(elem);
}

void GrfxDlg::OnDeviceStatus(const std::string& /*first*/, const std::string& /*second*/) {}

// Takes the element out of m_elements before destroying it, so code that runs during Destroy no
// longer finds it there. The selection is cleared because the next SetCurrentSel would otherwise
// unmark a deleted element. An element that is not in the list is ignored; after a removal the
// caller's pointer is dead.
void GrfxDlg::RemoveElement(GrfxElem* elem)
{
    const auto entry =
        std::find_if(m_elements.begin(), m_elements.end(), [elem](const auto& e) { return e.get() == elem; });
    if (entry == m_elements.end()) return;
    std::unique_ptr<GrfxElem> removed = std::move(*entry);
    m_elements.erase(entry);
    if (m_actionManager->GetCurrentSel() == elem) m_actionManager->ClearSelection();
    removed->Destroy(m_actionManager.get());
    removed.reset();
    m_changed = true;
}

void GrfxDlg::clearDspl()
{
    // Done while the elements exist, since it unmarks the selected one. Unlike RemoveElement, this
    // method leaves m_changed alone.
    m_actionManager->SetCurrentSel(nullptr);
    while (!m_elements.empty()) {
        std::unique_ptr<GrfxElem> first = std::move(m_elements.front());
        m_elements.erase(m_elements.begin());
        first->Destroy(m_actionManager.get());
    }
}

void GrfxDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        // Set before OnInitDialog, so a resize caused by FitToParent already passes the check in
        // resizeEvent, and later shows do not build the display again.
        m_initialised = true;
        OnInitDialog();
    }
    CDialog::showEvent(event);
}

void GrfxDlg::OnInitDialog()
{
    FitToParent();
    CreateStatusBar();
    // ManagerRect measures the display area, so the areas are placed before it is used. Elements
    // are inserted before Create, which makes the windows of the children it finds.
    PlaceAreas();
    for (const auto& elem : m_elements) elem->Insert(m_actionManager.get(), CRect());
    m_actionManager->Create(m_displayArea, ManagerRect());
    m_actionManager->Show();
    m_changed = false;

    // Only a single device is named in the title and followed by a status receiver; with several,
    // the title stays general.
    if (m_deviceList->GetCount() == 1) {
        const uint32_t id = m_deviceList->GetFirst()->GetID();
        if (VkDevice* device = m_deviceMgr->GetDevice(id)) {
            setWindowTitle(windowTitle() + " " + plat::Cp1252ToQString(device->GetName()));
            DisplayDevice* shown = DisplayDeviceOf(device);
            if (shown) m_statusReceiver = std::make_unique<StatusReceiver>(this, shown->GetStatusPublisher());
        }
    }
    const uint32_t transferText = m_transferRunning ? grfx::kStrTransferRunning : grfx::kStrTransferStopped;
    m_statusBar.SetPaneText(1, std::string());
    m_statusBar.SetPaneText(2, grfx::LoadString(transferText));
}

// Over the main window's client area, never smaller than the dialog.
void GrfxDlg::FitToParent()
{
    const QWidget* parent = parentWidget();
    if (!parent) return;
    const QRect area = parent->geometry();
    // A 400 × 300 dialog over a 1024 × 250 parent becomes 1024 × 300.
    setGeometry(area.left(), area.top(), std::max(area.width(), width()), std::max(area.height(), height()));
}

void GrfxDlg::CreateStatusBar()
{
    NameControl(&m_statusBar, kIdStatusBar);
    const uint32_t ids[] = {0, kPaneEmpty, kPaneTransfer};
    m_statusBar.SetIndicators(ids, 3);
    // The panes' strings are only there to give their widths.
    const QFontMetrics metrics(m_statusBar.font());
    const auto widthOf = [&metrics](uint32_t id) {
        return metrics.horizontalAdvance(plat::Cp1252ToQString(grfx::LoadString(id)));
    };
    m_statusBar.SetPaneInfo(0, 0, SBPS_STRETCH, 0);
    m_statusBar.SetPaneInfo(1, kPaneEmpty, SBPS_NORMAL, widthOf(kPaneEmpty));
    m_statusBar.SetPaneInfo(2, kPaneTransfer, SBPS_NORMAL, widthOf(kPaneTransfer));
    for (int i = 0; i < 3; ++i)
        m_statusBar.AddPaneDescription(std::make_unique<CStatusPaneInfo>(
            GetSysColor(COLOR_MENU), GetSysColor(COLOR_MENUTEXT), PaneFont(), false, true));
    m_statusBar.show();
}

void GrfxDlg::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    // Resizes before the first show are skipped; OnInitDialog calls PlaceAreas itself.
    if (m_initialised) PlaceAreas();
}

// The display area fills the dialog above the status bar, and the manager
// the area; the manager lays its indicators out anew at every resize.
void GrfxDlg::PlaceAreas()
{
    const int barHeight = m_statusBar.sizeHint().height();
    m_statusBar.setGeometry(0, height() - barHeight, width(), barHeight);
    m_displayArea->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
    // At the first call the manager has no window yet, and after closing it is gone.
    if (m_actionManager && m_actionManager->IsCreated()) {
        const CRect place = ManagerRect();
        m_actionManager->setGeometry(place.left, place.top, place.Width(), place.Height());
    }
}

CRect GrfxDlg::ManagerRect() const
{
    const QRect area = m_displayArea->rect();
    // QRect's right and bottom name the last pixel inside, CRect's lie one beyond, hence the + 1.
    // An area 400 wide gives 3 to 397.
    return {area.left() + kManagerInset, area.top() + kManagerInset, area.right() + 1 - kManagerInset,
            area.bottom() + 1 - kManagerInset};
}

void GrfxDlg::OnCommand(int id)
{
    if (!m_actionManager) return;  // closed already
    switch (id) {
    case kCmdAddIndicator: OnAddIndicator(); break;
    case kCmdProperties: OnProperty(); break;
    case kCmdDeleteIndicator: OnDeleteIndicator(); break;
    case kCmdArrange: OnArrange(); break;
    case kCmdClose: OnCancel(); break;
    case kCmdSaveLayout: OnSaveLayout(); break;
    case kCmdStatusWindow: OnStatusWindow(); break;
    default: break;
    }
}

// Qt also comes here for Escape and the window's close button, so these ask about saving too.
void GrfxDlg::reject()
{
    OnCancel();
}

// The order matters. Disabling the dialog keeps input out while the question is open, and saving
// comes before clearDspl, which empties m_elements. The manager goes last, because Export and
// Destroy are given it. CDialog::reject is called by name, as the override would lead back here.
// The layout path is remembered whatever the answer about saving was.
void GrfxDlg::OnCancel()
{
    if (!m_actionManager) return;  // closed already
    setEnabled(false);
    m_statusReceiver.reset();
    if (m_changed && AfxMessageBox(grfx::LoadString(grfx::kStrSaveChanges), MB_YESNO) == IDYES) save();
    clearDspl();
    CDialog::reject();
    m_actionManager.reset();
    WriteRecentlyUsedLayout(m_layoutPath);
    setEnabled(true);
}

GrfxElem* GrfxDlg::Selected() const
{
    // Null when nothing is selected or the selected component is not a GrfxElem.
    return dynamic_cast<GrfxElem*>(m_actionManager->GetCurrentSel());
}

void GrfxDlg::OnAddIndicator()
{
    DlgChooseMeasQuant chooser(this, m_deviceMgr, m_deviceList);
    if (chooser.exec() != QDialog::Accepted) return;
    auto* group = dynamic_cast<VkChnGroup*>(chooser.GetChannel());
    if (!group) return;
    VkRange range = group->GetRange();
    VkQuantity* quantity = group->GetQuantity();
    // The search starts from the SI unit; without a quantity, unit stays null and
    // ChooseDisplayUnit changes nothing.
    RbUnit* unit = quantity ? quantity->GetSiUnit() : nullptr;
    ChooseDisplayUnit(range, unit, quantity, kUnitLimit);

    auto proxy = std::make_unique<DsplElemProxy>();
    proxy->SetRect(0, 0, 160, 320);
    proxy->SetShowRange(range);
    proxy->SetUnitPtr(unit);
    proxy->SetDevId(chooser.GetDeviceId());
    proxy->SetDisplayKind(static_cast<int32_t>(group->GetValueType()));
    auto elem = std::make_unique<GrfxElem>(this);
    elem->BindChannel(group, std::move(proxy), true);
    GrfxElem* added = elem.get();
    m_elements.push_back(std::move(elem));
    added->Insert(m_actionManager.get(), CRect());
    // The manager's window exists by now, so this call lays out the children and creates the new
    // indicator's window.
    m_actionManager->Create(m_displayArea, ManagerRect());
    m_actionManager->Show();
    added->raise();
    m_changed = true;
}

void GrfxDlg::OnProperty()
{
    GrfxElem* elem = Selected();
    if (!elem) return;
    DlgIndicatorProperties properties(elem, this);
    if (properties.exec() != QDialog::Accepted) return;
    VkRange range;
    properties.GetRange(range);
    elem->SetProperties(elem->GetChnGroup(), range, properties.GetUnit());
    DsplElemProxy* proxy = elem->GetProxy();
    // The proxy gets the same values, because the properties dialog reads range and unit from it
    // when it opens next.
    proxy->SetShowRange(range);
    proxy->SetUnitPtr(properties.GetUnit());
    proxy->SetDisplayKind(static_cast<int32_t>(elem->GetChnGroup()->GetValueType()));
    m_changed = true;
}

void GrfxDlg::OnDeleteIndicator()
{
    GrfxElem* elem = Selected();
    if (!elem) return;
    // Unmarks the element while it still exists; RemoveElement then destroys it and sets
    // m_changed.
    m_actionManager->SetCurrentSel(nullptr);
    RemoveElement(elem);
}

void GrfxDlg::OnArrange()
{
    const CRect client = m_actionManager->ClientRect();
    ArrangeGrid grid;
    // With no indicators or no room, nothing moves and m_changed stays as it was.
    if (!ChooseArrangeGrid(static_cast<int>(m_elements.size()), client.Width(), client.Height(), grid)) return;
    for (size_t i = 0; i < m_elements.size(); ++i) m_elements[i]->SetRelRect(ArrangedCell(grid, static_cast<int>(i)));
    m_actionManager->Layout();
    m_changed = true;
}

void GrfxDlg::OnSaveLayout()
{
    // save skips an unchanged layout; setting the flag makes an explicit request write in any
    // case.
    m_changed = true;
    save();
}

void GrfxDlg::OnStatusWindow()
{
    StatusWnd* window = StatusWnd::Instance();
    window->Create(this);
    window->ShowWindow(1);
}

bool GrfxDlg::load()
{
    int32_t count = 0;
    IniImport(m_layoutPath.c_str(), kIndicators, kCount, count, 0);
    for (int32_t i = 0; i < count; ++i) {
        auto elem = std::make_unique<GrfxElem>(this);
        // The first entry that cannot be imported ends the loading; those before it stay.
        if (!elem->Import(m_layoutPath, i, m_deviceMgr)) break;
        m_elements.push_back(std::move(elem));
    }
    m_changed = false;
    return true;
}

// Write failures are not reported; the flag is cleared all the same.
bool GrfxDlg::save()
{
    if (!m_changed) return true;
    const int32_t count = static_cast<int32_t>(m_elements.size());
    IniExport(m_layoutPath.c_str(), kIndicators, kCount, count);
    // load reads the entries by the same numbers, 0 to count - 1, so the order of m_elements
    // survives.
    for (int32_t i = 0; i < count; ++i) m_elements[static_cast<size_t>(i)]->Export(m_actionManager.get(), m_layoutPath, i);
    m_changed = false;
    return true;
}
