#pragma once

#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/conncfg/ConnectionDlg.h"

// Settings of a local serial line: port number (1 = COM1), baud rate and the
// echo flag of an RS485 adapter that copies every sent byte back.
struct SerialLineSettings {
    int PortNr = 1;
    int Baudrate = 9600;
    int OutputCopiedToInput = 0;
};

// The direct connection over a serial line with the recorder's ASCII telegrams.
class ZEB_EXPORT CSerialConnectionCfg : public CConnectionCfg {
public:
    CSerialConnectionCfg() = default;
    ~CSerialConnectionCfg() override;

    void Import(const std::string& file) override;
    int Export(const std::string& file) override;
    CConnectionDlg* CreateDlg(void* parent) override;
    void TakeDlgValues() override;
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeSerial; }
    std::string GetTypeName() override;
    CKorQDevConnection* GetConnection() override;
    void ReleaseConnection() override;
    std::string GetDisplayText() override;
    DWORD StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info) override;
    DWORD StopAutoTransfer() override;

    SerialLineSettings& Settings() { return m_Line; }
    void SetBaudrate(int baud) { m_Line.Baudrate = baud; }
    // Released: the next open talks at the new rate.
    void FollowBaudrate(int baud) override;
    // The port's definition for the connection manager.
    virtual std::string GetPortDefinition();

protected:
    SerialLineSettings m_Line;
};

// The direct connection for complete parametrisation: always 9600 baud and
// telegram address 255; it is stored as a serial connection.
class ZEB_EXPORT CFixedSerialConnectionCfg : public CSerialConnectionCfg {
public:
    static constexpr int kTelegramAddress = 255;

    CFixedSerialConnectionCfg() = default;
    ~CFixedSerialConnectionCfg() override;

    CConnectionDlg* CreateDlg(void* parent) override;
    void TakeDlgValues() override;
    KorQConnectionTypeTp GetConnectionType() override { return ConnTypeFixedSerial; }
    std::string GetTypeName() override;
    CKorQDevConnection* GetConnection() override;
    DWORD Open() override;
    DWORD Close() override;
    // Always 9600 baud.
    void FollowBaudrate(int) override {}
    std::string GetPortDefinition() override;
};

// The serial settings page: template 14002.
class ZEB_EXPORT CSerialConnectionDlg : public CConnectionDlg {
public:
    static constexpr int kIdPort = 11010;
    static constexpr int kIdBaud = 11011;
    static constexpr int kIdEcho = 11070;

    int TemplateId() const override { return 14002; }
    void UpdateData(bool save) override;

    SerialLineSettings m_Values;
    CComboList m_Port;
    CComboList m_Baud;
    int m_EchoCheck = 0;

protected:
    void OnInitDialog() override;
};

// The fixed serial settings page: template 14006, no baud rate.
class ZEB_EXPORT CFixedSerialConnectionDlg : public CConnectionDlg {
public:
    int TemplateId() const override { return 14006; }
    void UpdateData(bool save) override;

    SerialLineSettings m_Values;  // the baud rate is not shown
    CComboList m_Port;
    int m_EchoCheck = 0;

protected:
    void OnInitDialog() override;
};
