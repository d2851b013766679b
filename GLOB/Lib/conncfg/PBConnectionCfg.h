#pragma once

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/ConnectionDlg.h"

// The device as a slave on a Profibus DP master board of the PC.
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

    int m_BoardNr = 1;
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
