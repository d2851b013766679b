#pragma once

#include "Lib/conncfg/ConnectionDlg.h"
#include "Lib/dialogs/ModalDialog.h"
#include "PLATFORM/geometry/Geometry.h"

#include <memory>
#include <vector>

class CConnectionCfg;
class CKorQDevConnectionmanager;

// "Geräteverbindung einstellen": the user chooses a device's connection type
// and its settings. One candidate configuration per type the manager's filter
// offers (the initial configuration for its own type, new ones for the
// others); the selected candidate's settings page is shown in the frame.
class ZEB_EXPORT CConnectionFrameDlg : public CModalDialog {
public:
    static constexpr int kTemplate = 10140;
    static constexpr int kIdType = 11003;
    static constexpr int kIdFrame = 11004;
    static constexpr int kIdAddress = 11007;
    static constexpr int kIdSpin = 11008;
    static constexpr int kIdAddressLabel = 11034;
    static constexpr int kIdTypeLabel = 11035;
    static constexpr int kMinAddress = 1, kMaxAddress = 125;

    CConnectionFrameDlg(CKorQDevConnectionmanager* manager, void* parent);
    ~CConnectionFrameDlg() override;

    void SetConnectionCfg(CConnectionCfg* cfg) { m_pInitialCfg = cfg; }
    // The result: after OK the selected candidate, after cancel the initial one.
    CConnectionCfg* GetConnectionCfg() const { return m_pChosenCfg; }

    // The window the pages are made in; the view sets it before the first
    // selection change.
    void SetWindow(void* window) { m_pWindow = window; }
    // Selection change of 11003 (the view runs the first one once its window
    // stands): the selected candidate's page, made once, becomes the shown one.
    void OnSelChange();
    void OnOK();
    void OnCancel();

    // Where a page of that size goes over the frame, both in the dialog's
    // client coordinates.
    static CRect PagePlace(const CRect& frame, const CSize& page);

    const std::vector<CConnectionCfg*>& Candidates() const { return m_Candidates; }
    CConnectionCfg* ShownCfg() const { return m_pShownCfg; }
    CConnectionDlg* ShownDlg() const { return m_pShownDlg; }
    // Whether 11007, 11034 and 11008 are shown: not for no connection and fixed serial.
    bool AddressShown() const { return m_AddressShown; }

    int m_Address = 3;
    CComboList m_Types;  // type names, item data the candidate's index

protected:
    void OnInitDialog() override;

private:
    CConnectionCfg* SelectedCfg() const;

    CKorQDevConnectionmanager* m_pManager;
    void* m_pWindow = nullptr;
    std::vector<CConnectionCfg*> m_Candidates;              // in combo order
    std::vector<std::unique_ptr<CConnectionCfg>> m_Made;   // the new candidates
    CConnectionCfg* m_pShownCfg = nullptr;
    CConnectionCfg* m_pInitialCfg = nullptr;
    CConnectionCfg* m_pChosenCfg = nullptr;
    CConnectionDlg* m_pShownDlg = nullptr;
    bool m_AddressShown = false;
};
