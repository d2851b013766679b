#pragma once

#include "KORPROJECT/displays/ColorStatusBar.h"
#include "KORPROJECT/displays/StatusReceiver.h"
#include "KORPROJECT/displays/grfx/ActionManager.h"
#include "KORPROJECT/displays/grfx/DisplayStrings.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GrfxElem;
class QFrame;
class RbQuantity;
class RbUnit;
class VkDeviceList;
class VkDeviceMgr;
class VkRange;

// The modal dialog "Messdaten anzeigen": live values of a device (or of all
// devices of a project) in indicators that the user adds, arranges, edits,
// drags and deletes, kept in a layout file.
class GrfxDlg : public CDialog, public CommandReceiver, public DeviceStatusOwner {
public:
    static constexpr int kIdDisplayArea = 1010;
    static constexpr int kIdStatusBar = 0xE801;
    // Pane ids, also the strings that give the panes' widths.
    static constexpr uint32_t kPaneTransfer = grfx::kStrPaneTransfer;
    static constexpr uint32_t kPaneEmpty = grfx::kStrPaneEmpty;

    // Loads the layout at once: its indicators take values from then on.
    GrfxDlg(VkDeviceMgr* deviceMgr, VkDeviceList* devices, bool transferRunning, QWidget* parent,
            const std::string& layoutPath);
    ~GrfxDlg() override;

    std::string GetDeviceName(uint32_t deviceId) const;
    void SetChanged() { m_changed = true; }
    bool IsChanged() const { return m_changed; }
    void OnElemAction(GrfxElem* elem);
    void OnDeviceStatus(const std::string& first, const std::string& second) override;
    void RemoveElement(GrfxElem* elem);

    // Every command of the context menu.
    void OnCommand(int id) override;
    void reject() override;

    bool load();
    bool save();

    const std::string& GetLayoutPath() const { return m_layoutPath; }
    const std::vector<std::unique_ptr<GrfxElem>>& Elements() const { return m_elements; }
    ActionManager* GetActionManager() const { return m_actionManager.get(); }
    CColorStatusBar* GetStatusBar() { return &m_statusBar; }
    bool HasStatusReceiver() const { return m_statusReceiver != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void FitToParent();
    void CreateStatusBar();
    void PlaceAreas();
    CRect ManagerRect() const;
    void clearDspl();
    void OnCancel();
    void OnAddIndicator();
    void OnProperty();
    void OnDeleteIndicator();
    void OnArrange();
    void OnSaveLayout();
    void OnStatusWindow();
    GrfxElem* Selected() const;

    std::unique_ptr<ActionManager> m_actionManager;
    VkDeviceMgr* m_deviceMgr;
    VkDeviceList* m_deviceList;
    std::vector<std::unique_ptr<GrfxElem>> m_elements;
    std::string m_layoutPath;
    bool m_changed = false;
    CColorStatusBar m_statusBar;
    QFrame* m_displayArea;
    bool m_transferRunning;
    std::unique_ptr<StatusReceiver> m_statusReceiver;
    bool m_initialised = false;
};
