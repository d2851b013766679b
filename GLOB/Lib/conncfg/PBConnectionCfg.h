#pragma once

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/ConnectionDlg.h"

class CKorQPBAutoMode;

// The device as a slave on a Profibus DP master board of the PC. Its
// automatic transfer lets the board collect the values continuously into an
// auto mode and hands them over at each due time.
class ZEB_EXPORT CPBConnectionCfg : public CConnectionCfg {
public:
    CPBConnectionCfg() = default;
    ~CPBConnectionCfg() override;

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    CConnectionDlg* CreateDlg(void* parent) override;
    void TakeDlgValues() override;
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeProfibusDP; }
    std::string GetTypeName() override;
    CKorQDevConnection* GetConnection() override;
    void ReleaseConnection() override;
    std::string GetDisplayText() override;
    DWORD StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info) override;
    DWORD StopAutoTransfer() override;
    DWORD StartTransferThread() override;

    std::string GetPortDefinition() const;
    bool HasAutoMode() const { return m_pAutoMode != nullptr; }

    int m_BoardNr = 1;

protected:
    CKorQDevConnection* NewDeviceConnection() override;

private:
    // Disables the auto mode's transfer and waits for a request in flight,
    // at most the stop wait; true when it ended.
    bool StopCollecting(DWORD& disabled);

    // Ended through CAutoMode::Destroy, which deletes it.
    CKorQPBAutoMode* m_pAutoMode = nullptr;
    // Set by the port thread when a stop completes; lives as long as a stop may.
    CEvent m_StopEvent{false, true};
};

// The Profibus page: template 14001, the board number in an edit with a spin control.
class ZEB_EXPORT CPBConnectionDlg : public CConnectionDlg {
public:
    static constexpr int kIdBoard = 11006;
    static constexpr int kIdSpin = 11009;
    static constexpr int kFirstBoard = 1;
    static constexpr int kLastBoard = 4;

    int TemplateId() const override { return 14001; }
    void UpdateData(bool save) override;

    int m_BoardNr = 1;
    std::string m_BoardEdit;
    int m_SpinPos = 1;
};
