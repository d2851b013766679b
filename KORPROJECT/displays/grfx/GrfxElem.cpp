/*
 * Shows the values of one channel group in a caption and the controls of its display type, and
 * carries them from the delivery threads to the GUI thread. BindChannel must come first: it
 * creates the controls and links the evaluator, and Insert then places the controls that the type
 * needs. OnUpdate stores a value under the mutex and sets an event; the notifier on that event
 * calls ShowPending, which empties the queue into the controls. Mouse actions travel the other
 * way, up to the action manager or the dialog.
 */
#include "KORPROJECT/displays/grfx/GrfxElem.h"

#include "KORPROJECT/displays/DsplElemProxy.h"
#include "KORPROJECT/displays/grfx/ActionManager.h"
#include "KORPROJECT/displays/grfx/ClientPoints.h"
#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "KORPROJECT/displays/grfx/GrfxDlg.h"
#include "KORPROJECT/displays/grfx/TnUpdateEvaluator.h"
#include "KORPROJECT/indicators/TextCtrl.h"
#include "KORPROJECT/indicators/TnAnaCtrl.h"
#include "KORPROJECT/indicators/TnButCtrl.h"
#include "KORPROJECT/indicators/TnEnergyValCtrl.h"
#include "KORPROJECT/indicators/TnHarmonicCtrl.h"
#include "KORPROJECT/indicators/TnTxtValCtrl.h"
#include "VASKO32/channel/MeasurementId.h"
#include "VASKO32/channel/VkChnGroup.h"
#include "VASKO32/quantity/VkQuantity.h"
#include "WVS/log/Log.h"

#include <QSocketNotifier>

namespace {

constexpr uint32_t kCurrentType = 401;
constexpr uint32_t kPowerFactorType = 406;

// The child rectangles share a grid with edges from 1 to 999. Controls shown together below the
// caption do not overlap: the meter ends at 666 and the digits start at 667, the energy value ends
// at 800 and its button starts at 801.
const CRect kLabelRect(1, 1, 999, 100);
const CRect kMeterRect(1, 100, 999, 666);
const CRect kDigitalRect(1, 667, 999, 999);
const CRect kHarmonicsRect(1, 100, 999, 999);
const CRect kEnergyRect(1, 100, 999, 800);
const CRect kButtonRect(1, 801, 999, 999);

bool IsPowerFactor(VkChnGroup* group)
{
    const VkQuantity* quantity = group->GetQuantity();
    return quantity && quantity->IsPowerFactor();
}

}  // namespace

bool DefaultIndicatorRect(int displayType, CRect& rect)
{
    switch (displayType) {
    case 1:
    case 2: rect = {0, 0, 160, 320}; return true;
    case 3:
    case 4: rect = {0, 0, 200, 160}; return true;
    case 5:
    case 6: rect = {0, 0, 180, 180}; return true;
    default: return false;
    }
}

GrfxElem::GrfxElem(GrfxDlg* dialog) : m_dialog(dialog), m_evaluator(std::make_unique<TnUpdateEvaluator>(this))
{
    // The notifier reports to the thread that creates it, so the element must be built on the GUI
    // thread for ShowPending to run there.
    m_valuesNotifier = std::make_unique<QSocketNotifier>(m_valuesPending.Fd(), QSocketNotifier::Read);
    QObject::connect(m_valuesNotifier.get(), &QSocketNotifier::activated, this, [this] { ShowPending(); });
}

// The evaluator goes first: unlinking waits for a delivery in flight, which
// touches the slots.
GrfxElem::~GrfxElem()
{
    m_evaluator.reset();
    m_label.reset();
    m_meter.reset();
    m_digital.reset();
    m_harmonics.reset();
    m_energy.reset();
    m_button.reset();
    m_proxy.reset();
}

int GrfxElem::DisplayType() const
{
    return m_proxy ? m_proxy->GetDisplayKind() : 0;
}

std::string GrfxElem::DeviceName() const
{
    return m_dialog->GetDeviceName(m_proxy->GetDevId());
}

void GrfxElem::BindChannel(VkChnGroup* group, std::unique_ptr<DsplElemProxy> proxy, bool isNew)
{
    if (isNew) {
        CRect rect;
        if (DefaultIndicatorRect(proxy->GetDisplayKind(), rect))
            proxy->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    // Stored before the caption is built, because DeviceName reads the device id from m_proxy.
    m_group = group;
    m_proxy = std::move(proxy);

    RbUnit* unit = m_proxy->GetUnit();
    const VkRange range = m_proxy->GetShowRange();
    const bool powerFactor = IsPowerFactor(group);
    const uint32_t type = vasko32::TypeCode(group->GetID());
    const int decimals = (type == kCurrentType || type == kPowerFactorType) ? 3 : 2;

    // Every control is created whatever the display type, so SetProperties can set ranges without
    // null checks.
    m_label = std::make_unique<TextCtrl>(DeviceName() + ": " + group->Description());
    m_meter = std::make_unique<TnAnaCtrl>(range, VkValue(0.0f), unit, 0);  // needle at 0 until the first value
    m_digital = std::make_unique<TnTxtValCtrl>(range, VkValue(), unit, decimals);
    m_harmonics = std::make_unique<TnHarmonicCtrl>(range, unit);
    m_energy = std::make_unique<TnEnergyValCtrl>(range, VkValue(), unit);
    m_button = std::make_unique<TnButCtrl>(grfx::LoadString(grfx::kStrReset));
    m_label->SetBorder(0, 0);
    SetBorder(0, 0);
    m_meter->SetPowerFactorMode(powerFactor ? 1 : 0);
    // Linked last: values can arrive from here on, and ShowValue uses the controls without
    // checking them.
    group->AddAllSender(m_evaluator.get());
}

int GrfxElem::Insert(DsplCpst* manager, const CRect& rect)
{
    AddDspl(m_label.get(), "Text", kLabelRect);
    switch (DisplayType()) {
    case kDisplayHarmonics: AddDspl(m_harmonics.get(), "Harmonics", kHarmonicsRect); break;
    case kDisplayEnergy:
        AddDspl(m_energy.get(), "Energy", kEnergyRect);
        AddDspl(m_button.get(), "Button", kButtonRect);
        break;
    default:
        AddDspl(m_meter.get(), "Ana", kMeterRect);
        AddDspl(m_digital.get(), "Digi", kDigitalRect);
        break;
    }
    CRect placed = rect;
    // The description's rectangle wins; the one passed in counts only while no description is
    // bound.
    if (m_proxy) m_proxy->GetRect(placed);
    manager->AddDspl(this, "First_Element", placed);
    return 1;
}

void GrfxElem::SetProperties(VkChnGroup* group, const VkRange& range, RbUnit* unit)
{
    // A null group or unit leaves the indicator entirely as it was.
    if (!group || !unit) return;
    m_group = group;
    const bool powerFactor = IsPowerFactor(group);
    m_proxy->SetShowRange(range);
    m_meter->SetRange(range);
    m_harmonics->SetRange(range);
    m_energy->SetRange(range);
    m_proxy->SetUnitPtr(unit);
    SetUnit(unit);
    m_meter->SetPowerFactorMode(powerFactor ? 1 : 0);
    // The caption draws the label's text, not its name.
    const VkQuantity* quantity = group->GetQuantity();
    const std::string longName = quantity ? quantity->GetLongName() : std::string();
    m_label->SetText((DeviceName() + ": " + longName + " " + group->GetExtraQuantity()).c_str());
}

// The master must be a VkChannel. m_values keeps just the latest value of a slot, for
// GetSlotValue, while m_pending keeps each one in order of arrival: 2 and then 3 for slot 0 leave
// 3 in the slot and both in the queue.
void GrfxElem::OnUpdate(TnUpdateInfo* info)
{
    const auto* master = static_cast<const VkChannel*>(info->GetMaster());
    const int slot = ValueSlot(master->GetID(), info->GetLinkId());
    if (slot < 0 || slot > kLastValueSlot) return;
    const VkValue value = master->GetData();
    {
        const std::lock_guard lock(m_valuesMutex);
        m_values[static_cast<size_t>(slot)] = value;
        m_pending.emplace_back(slot, value);
        // Widgets belong to the GUI thread; its next turn takes every value
        // stored until then.
        m_valuesPending.SetEvent();
    }
}

void GrfxElem::ShowPending()
{
    std::vector<PendingValue> values;
    {
        // Emptying the queue and resetting the event must share one lock. Were the reset done
        // after unlocking, a value stored in between would have its signal wiped and would wait
        // until the next one arrived.
        const std::lock_guard lock(m_valuesMutex);
        values.swap(m_pending);
        m_valuesPending.ResetEvent();
    }
    // Works on the local batch with the mutex free, so slow drawing does not hold up the delivery
    // threads.
    for (const auto& [slot, value] : values) ShowValue(slot, value);
}

// The energy counter adds every value up, so none may be skipped.
void GrfxElem::ShowValue(int slot, const VkValue& value)
{
    zebutil::LogMsg("Update Indi %u , Wert: %f\n", static_cast<unsigned>(slot), static_cast<double>(value.GetValue()));
    switch (DisplayType()) {
    case kDisplayValues:
        m_digital->SetValue(value, slot, 1);
        m_meter->SetValue(value, slot, 1);
        break;
    case kDisplayHarmonics: m_harmonics->SetValue(value, slot, 1); break;
    case kDisplayEnergy: m_energy->AddValue(value, slot, 1); break;
    default: break;
    }
}

VkValue GrfxElem::GetSlotValue(int slot) const
{
    if (slot < 0 || slot > kLastValueSlot) return VkValue();
    // Copied out under the lock, since a delivery thread may be writing the same slot.
    const std::lock_guard lock(m_valuesMutex);
    return m_values[static_cast<size_t>(slot)];
}

int GrfxElem::Destroy(DsplCpst* /*manager*/)
{
    return DelDspl();
}

void GrfxElem::SetSelected(int on)
{
    if (m_label) m_label->SetHighlight(on);
}

int GrfxElem::NotifyAction(DsplComp* /*sender*/)
{
    m_dialog->OnElemAction(this);
    return 1;
}

int GrfxElem::PassToManager(int x, int y, DsplComp* source, ManagerAction action)
{
    // The cast yields null when the parent is absent or of another class; 0 then tells the caller
    // that the action went nowhere.
    auto* manager = dynamic_cast<ActionManager*>(GetParent());
    if (!manager) return 0;
    // A click at 5, 5 in a control placed at 10, 200 reaches the manager as 15, 205.
    const QPoint at = MapClientPoint(source, QPoint(x, y), this);
    (manager->*action)(at.x(), at.y(), this);
    return 1;
}

int GrfxElem::OnElemLButtonDown(int x, int y, DsplComp* source)
{
    return PassToManager(x, y, source, &ActionManager::OnActionLButtonDown);
}

int GrfxElem::OnElemRButtonDown(int x, int y, DsplComp* source)
{
    return PassToManager(x, y, source, &ActionManager::OnActionRButtonDown);
}

int GrfxElem::OnElemLButtonDblClk(int x, int y, DsplComp* source)
{
    return PassToManager(x, y, source, &ActionManager::OnActionLButtonDblClk);
}

void GrfxElem::resizeEvent(QResizeEvent* event)
{
    // Qt sends this event for size changes made by code too, so placing the element can also mark
    // the layout as changed.
    m_dialog->SetChanged();
    DsplCpst::resizeEvent(event);
}

void GrfxElem::moveEvent(QMoveEvent* event)
{
    m_dialog->SetChanged();
    DsplCpst::moveEvent(event);
}
