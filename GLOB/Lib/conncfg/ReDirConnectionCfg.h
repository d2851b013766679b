#pragma once

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/ConnectionDlg.h"

#include <mutex>

class CRedirConnection;

// The redirector's settings: how the line is reached and which remote device.
struct RedirSettings {
    int RedirTyp = 0;  // 0 LAN, 1 serial line, 2 modem
    std::string IPAddress;
    std::string LineName;
    std::string PhoneNr;
    int PortNr = 1;
    int Baudrate = 9600;
    std::string DeviceName;
    int DeviceID = -1;
};

// A device of a remote main program, reached through a redirector port over
// the network, a serial line or a modem; it has no device connection, only a
// redirector connection.
class ZEB_EXPORT CReDirConnectionCfg : public CConnectionCfg {
public:
    static constexpr int kRedirShareId = -26;  // the remote main program's application
    static constexpr DWORD kDeviceListTimeoutMs = 20000;

    CReDirConnectionCfg() = default;
    ~CReDirConnectionCfg() override;

    // The network service in the definition ("ZebRedir"); tests name another.
    static void SetServiceName(const std::string& service);

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    CConnectionDlg* CreateDlg(void* parent) override;
    void TakeDlgValues() override;
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeRedirector; }
    std::string GetTypeName() override;
    CKorQDevConnection* GetConnection() override { return nullptr; }
    void ReleaseConnection() override;
    DWORD Open() override;
    DWORD Close() override;
    // Also the requests to the remote program, made or made later.
    void CancelForEnd() override;
    std::string GetDisplayText() override;
    DWORD StartAutoTransfer(CKorDeviceAccess*, DataTransferInfo&) override { return 0; }
    DWORD StopAutoTransfer() override { return 0; }
    DWORD StartTransferThread() override { return 0; }

    // The redirector connection, made with its port on first use; null without a port.
    CRedirConnection* GetRedirConnection();
    // The port definition and port type of the kind; false for an unknown kind.
    bool GetPortDefinition(std::string& definition, int& portType) const;

    RedirSettings& Settings() { return m_Redir; }

private:
    RedirSettings m_Redir;
    // Made on a device exchange's thread, cancelled from the GUI thread:
    // set and cancelled under m_EndLock.
    CRedirConnection* m_pRedirConnection = nullptr;  // ended with StopDataTransfer and Destroy
    std::mutex m_EndLock;
    bool m_Ending = false;  // guarded by m_EndLock: CancelForEnd came
};

// The redirector page: template 14005.
class ZEB_EXPORT CReDirConnectionDlg : public CConnectionDlg {
public:
    static constexpr int kIdLan = 11058;
    static constexpr int kIdSerial = 11059;
    static constexpr int kIdModem = 11066;
    static constexpr int kIdIPAddress = 11062;
    static constexpr int kIdIPLabel = 11069;
    static constexpr int kIdPort = 11010;
    static constexpr int kIdPortLabel = 11032;
    static constexpr int kIdBaud = 11011;
    static constexpr int kIdBaudLabel = 11033;
    static constexpr int kIdLine = 11013;
    static constexpr int kIdLineLabel = 11029;
    static constexpr int kIdConfigure = 11014;
    static constexpr int kIdPhone = 11012;
    static constexpr int kIdPhoneLabel = 11030;
    static constexpr int kIdDevices = 11067;
    static constexpr int kIdLoadDevices = 11068;

    int TemplateId() const override { return 14005; }
    void UpdateData(bool save) override;

    // Radio buttons 11058, 11059, 11066: the kind chosen.
    void OnKind(int kind);
    // Button 11014: the selected modem line's settings.
    DWORD OnConfigure(void* window);
    // Button 11068: the remote program's devices into 11067.
    void LoadDeviceList();

    RedirSettings m_Values;
    int m_KindRadio = 0;
    std::string m_IPEdit;
    CComboList m_Port;
    CComboList m_Baud;
    CComboList m_Line;
    std::string m_PhoneEdit;
    CComboList m_Devices;

protected:
    void OnInitDialog() override;

private:
    void EnableByKind(int kind);

    bool m_Initialised = false;
};
