#pragma once

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/ConnectionDlg.h"
#include "WVS/memory/GlbMem.h"

class CConnection;

// The connection over a modem line, which several devices share one after
// another: the one whose connection is active holds the call, and the line
// is hung up when it is idle between automatic transfers.
class ZEB_EXPORT CModemConnectionCfg : public CConnectionCfg {
public:
    static constexpr const char* kPortBusyLog = "Port belegt , Adresse %d";

    CModemConnectionCfg();
    ~CModemConnectionCfg() override;

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    CConnectionDlg* CreateDlg(void* parent) override;
    void TakeDlgValues() override;
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeModem; }
    std::string GetTypeName() override;
    CKorQDevConnection* GetConnection() override;
    void ReleaseConnection() override;
    DWORD Open() override;
    DWORD Close() override;
    std::string GetDisplayText() override;
    DWORD StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info) override;
    DWORD StopAutoTransfer() override;
    void CheckLine() override;

    std::string m_LineName;
    std::string m_PhoneNr;

private:
    // The configuration that activated a connection, from its active information.
    static CModemConnectionCfg* ActiveOwner(CConnection* active);
    // Opens while another device's connection holds the line.
    DWORD TakeOver(CConnection* active);
    void Activate();

    uint32_t m_ObjectId;   // names this configuration in the active information
    CGlbMem m_ActiveInfo;  // 4 bytes: m_ObjectId
};

// The modem settings page: template 14003.
class ZEB_EXPORT CModemConnectionDlg : public CConnectionDlg {
public:
    static constexpr int kIdLine = 11013;
    static constexpr int kIdPhone = 11012;
    static constexpr int kIdConfigure = 11014;

    int TemplateId() const override { return 14003; }
    void UpdateData(bool save) override;
    // Button 11014: the selected line's modem settings.
    DWORD OnConfigure(void* window);

    std::string m_LineName;
    std::string m_PhoneNr;
    CComboList m_Line;
    std::string m_PhoneEdit;

protected:
    void OnInitDialog() override;
};

// The configuration of a device without a PC connection, and the fallback
// for unknown kinds.
class ZEB_EXPORT CNoConnectionCfg : public CConnectionCfg {
public:
    CNoConnectionCfg() = default;
    ~CNoConnectionCfg() override;

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    CConnectionDlg* CreateDlg(void* parent) override;
    void TakeDlgValues() override {}
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeNone; }
    std::string GetTypeName() override;
    // A plain connection on no port, made once.
    CKorQDevConnection* GetConnection() override;
    void ReleaseConnection() override;
    DWORD Open() override;
    DWORD Close() override;
    std::string GetDisplayText() override;
    DWORD StartAutoTransfer(CKorDeviceAccess*, DataTransferInfo&) override { return 0; }
    DWORD StopAutoTransfer() override { return 0; }
    DWORD StartTransferThread() override { return 0; }
};

// The empty page of no connection: template 10142.
class ZEB_EXPORT CNoConnectionDlg : public CConnectionDlg {
public:
    int TemplateId() const override { return 10142; }
    void UpdateData(bool) override {}
};
