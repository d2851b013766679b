#pragma once

#include "KORPROJECT/displays/DsplCpst.h"
#include "KORPROJECT/displays/grfx/ValueSlot.h"
#include "PLATFORM/sync/Event.h"
#include "VASKO32/value/VkRange.h"
#include "VASKO32/value/VkValue.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ActionManager;
class QSocketNotifier;
class DsplElemProxy;
class GrfxDlg;
class RbUnit;
class TextCtrl;
class TnAnaCtrl;
class TnButCtrl;
class TnEnergyValCtrl;
class TnHarmonicCtrl;
class TnTxtValCtrl;
class TnUpdateEvaluator;
class TnUpdateInfo;
class VkChnGroup;
class VkDeviceMgr;

// Display types of an indicator.
constexpr int kDisplayValues = 1;
constexpr int kDisplayHarmonics = 3;
constexpr int kDisplayEnergy = 5;

// The default rectangle of a new indicator, in thousandths of the display,
// at its top left corner; false for a type without one.
bool DefaultIndicatorRect(int displayType, CRect& rect);

// One indicator of the display dialog: a caption and the controls of its
// display type, fed with the values of one channel group of one device.
// Values arrive on the delivery threads and are stored there; the controls
// get them on the GUI thread, in order.
class GrfxElem : public DsplCpst {
public:
    explicit GrfxElem(GrfxDlg* dialog);
    ~GrfxElem() override;

    // Builds the controls for the group and links its channels; takes the
    // description. isNew: the rectangle becomes the type's default size.
    void BindChannel(VkChnGroup* group, std::unique_ptr<DsplElemProxy> proxy, bool isNew);
    int Insert(DsplCpst* manager, const CRect& rect);
    void SetProperties(VkChnGroup* group, const VkRange& range, RbUnit* unit);
    // On the thread that reports the channel's value.
    void OnUpdate(TnUpdateInfo* info);
    int Destroy(DsplCpst* manager);
    using DsplCpst::Destroy;

    // The layout file's section of index n.
    bool Import(const std::string& path, int n, VkDeviceMgr* deviceMgr);
    bool Export(DsplCpst* manager, const std::string& path, int n);

    void SetSelected(int on);
    VkChnGroup* GetChnGroup() const { return m_group; }
    DsplElemProxy* GetProxy() const { return m_proxy.get(); }
    // The last value stored in the slot; a default value outside the slots.
    VkValue GetSlotValue(int slot) const;

    int NotifyAction(DsplComp* sender) override;
    int OnElemLButtonDown(int x, int y, DsplComp* source) override;
    int OnElemRButtonDown(int x, int y, DsplComp* source) override;
    int OnElemLButtonDblClk(int x, int y, DsplComp* source) override;

    TextCtrl* Label() const { return m_label.get(); }
    TnAnaCtrl* Meter() const { return m_meter.get(); }
    TnTxtValCtrl* Digital() const { return m_digital.get(); }
    TnHarmonicCtrl* Harmonics() const { return m_harmonics.get(); }
    TnEnergyValCtrl* Energy() const { return m_energy.get(); }
    TnButCtrl* Button() const { return m_button.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    using PendingValue = std::pair<int, VkValue>;
    using ManagerAction = void (ActionManager::*)(int x, int y, DsplComp* elem);

    // The point from the source's client coordinates into this element's,
    // to the action manager above, with this element as subject.
    int PassToManager(int x, int y, DsplComp* source, ManagerAction action);

    int DisplayType() const;
    std::string DeviceName() const;
    // On the GUI thread: hands the values stored since the last call to
    // the controls.
    void ShowPending();
    void ShowValue(int slot, const VkValue& value);

    mutable std::mutex m_valuesMutex;  // the slots and the pending values
    std::array<VkValue, kLastValueSlot + 1> m_values{};
    std::vector<PendingValue> m_pending;
    CEvent m_valuesPending{false, true};  // set while m_pending holds values
    // Watches m_valuesPending on the GUI thread, so the delivery thread hands
    // no Qt object over to it.
    std::unique_ptr<QSocketNotifier> m_valuesNotifier;

    std::unique_ptr<TextCtrl> m_label;
    std::unique_ptr<TnAnaCtrl> m_meter;
    std::unique_ptr<TnHarmonicCtrl> m_harmonics;
    std::unique_ptr<TnTxtValCtrl> m_digital;
    std::unique_ptr<TnEnergyValCtrl> m_energy;
    std::unique_ptr<TnButCtrl> m_button;
    VkChnGroup* m_group = nullptr;
    std::unique_ptr<DsplElemProxy> m_proxy;
    GrfxDlg* m_dialog;
    std::unique_ptr<TnUpdateEvaluator> m_evaluator;
};
