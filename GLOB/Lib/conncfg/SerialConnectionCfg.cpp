/*
 * Connects a device over a local serial line, either with adjustable settings or in the fixed
 * variant, which changes rate, address and page but inherits import, export and transfer.
 * GetConnection first takes the page's values, then turns them into a port definition and passes
 * it to MakeConnection with the telegram address. Both classes keep their settings in m_Line. The
 * transfer thread has to end before the connection is released, and both destructors keep that
 * order.
 */
#include "Lib/conncfg/SerialConnectionCfg.h"

#include "COMM/ports/Port.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/ini/TypedIni.h"

namespace {

// Used in the port definition only; m_Line.Baudrate of a fixed connection may hold another value.
constexpr int kFixedBaudrate = 9600;

void ImportLine(const std::string& file, SerialLineSettings& line, int& address)
{
    const char* section = CConnectionCfg::kSection;
    IniImport(file.c_str(), section, "Address", address, 3);
    IniImport(file.c_str(), section, "PortNr", line.PortNr, 1);
    IniImport(file.c_str(), section, "BaudRate", line.Baudrate, 9600);
    IniImport(file.c_str(), section, "OutputCopiedToInput", line.OutputCopiedToInput, 0);
}

std::string SerialDefinition(int port, int baud, int flag)
{
    // Port 1 at 9600 baud without echo gives: PortID = "COM1:", Baudrate = 9600,
    // OutputCopiedToInput = 0.
    return korqdev::Format("PortID = \"COM%d:\", Baudrate = %d, OutputCopiedToInput = %d", port, baud, flag);
}

}  // namespace

CSerialConnectionCfg::~CSerialConnectionCfg()
{
    // The thread works with the connection, so it has to be finished before the release.
    EndTransferThread();
    ReleaseConnection();
}

void CSerialConnectionCfg::Import(const std::string& file) { ImportLine(file, m_Line, m_Address); }

int CSerialConnectionCfg::Export(const std::string& file)
{
    // Virtual: for a fixed connection this takes port and echo flag only, and the baud rate
    // written below is the one held in m_Line.
    TakeDlgValues();
    if (!ExportConnectionKey(file, ConnTypeSerial))  // fixed serial too: it reloads as serial
        return 0;
    return korqdev::KeyWriter(file, kSection)
        .Put("Address", int32_t(m_Address))
        .Put("PortNr", int32_t(m_Line.PortNr))
        .Put("BaudRate", int32_t(m_Line.Baudrate))
        .Put("OutputCopiedToInput", int32_t(m_Line.OutputCopiedToInput))
        .Ok();
}

CConnectionDlg* CSerialConnectionCfg::CreateDlg(void* parent)
{
    return CreateDlgOnce<CSerialConnectionDlg>(parent, [&](CSerialConnectionDlg& dlg) { dlg.m_Values = m_Line; });
}

void CSerialConnectionCfg::TakeDlgValues()
{
    if (auto* dlg = dynamic_cast<CSerialConnectionDlg*>(m_pDlg.get()))
        m_Line = dlg->m_Values;
}

std::string CSerialConnectionCfg::GetTypeName() { return korqdev::LoadResString(korqdev::kStrSerialConnection); }

std::string CSerialConnectionCfg::GetPortDefinition()
{
    return SerialDefinition(m_Line.PortNr, m_Line.Baudrate, m_Line.OutputCopiedToInput);
}

CKorQDevConnection* CSerialConnectionCfg::GetConnection()
{
    TakeDlgValues();
    return MakeConnection(GetPortDefinition(), PortTypSerial, kAsciiProtocol, m_Address);
}

void CSerialConnectionCfg::ReleaseConnection() { ReleaseConnectionAndPort(); }

void CSerialConnectionCfg::FollowBaudrate(int baud)
{
    // The rate is part of the port definition, so the old port is released and the next
    // GetConnection builds a definition with the new rate.
    ReleaseConnection();
    SetBaudrate(baud);
}

std::string CSerialConnectionCfg::GetDisplayText()
{
    // Port 1 and address 3 give "COM 1 / 3".
    return korqdev::Format("COM %d / %d", m_Line.PortNr, m_Address);
}

DWORD CSerialConnectionCfg::StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info)
{
    return StartTimedTransfer(device, info);
}

DWORD CSerialConnectionCfg::StopAutoTransfer() { return StopTimedTransfer(); }

void CSerialConnectionDlg::OnInitDialog()
{
    // The lists are filled here so that UpdateData has entries to select from.
    korqdev::FillPortList(m_Port);
    korqdev::FillBaudList(m_Baud);
}

void CSerialConnectionDlg::UpdateData(bool save)
{
    if (save) {
        m_Values.PortNr = int(m_Port.SelectedData());
        m_Values.Baudrate = int(m_Baud.SelectedData());
        m_Values.OutputCopiedToInput = m_EchoCheck;
        return;
    }
    korqdev::SelectBaud(m_Baud, m_Values.Baudrate);
    korqdev::SelectPort(m_Port, m_Values.PortNr);
    m_EchoCheck = m_Values.OutputCopiedToInput;
}

CFixedSerialConnectionCfg::~CFixedSerialConnectionCfg()
{
    // Ended here: the thread and the release use this kind's operations.
    EndTransferThread();
    // The base destructor makes both calls once more, so they have to bear being repeated.
    ReleaseConnection();
}

CConnectionDlg* CFixedSerialConnectionCfg::CreateDlg(void* parent)
{
    return CreateDlgOnce<CFixedSerialConnectionDlg>(parent, [&](CFixedSerialConnectionDlg& dlg) { dlg.m_Values = m_Line; });
}

void CFixedSerialConnectionCfg::TakeDlgValues()
{
    // The fixed page is not derived from CSerialConnectionDlg, so the inherited cast would give
    // null and the page's values would be lost.
    if (auto* dlg = dynamic_cast<CFixedSerialConnectionDlg*>(m_pDlg.get())) {
        // Taken one by one: copying the whole structure would also bring back the baud rate the
        // page received when it was created.
        m_Line.PortNr = dlg->m_Values.PortNr;
        m_Line.OutputCopiedToInput = dlg->m_Values.OutputCopiedToInput;
    }
}

std::string CFixedSerialConnectionCfg::GetTypeName()
{
    return korqdev::LoadResString(korqdev::kStrFixedSerialConnection);
}

std::string CFixedSerialConnectionCfg::GetPortDefinition()
{
    // With 19200 in m_Line.Baudrate the definition still says 9600.
    return SerialDefinition(m_Line.PortNr, kFixedBaudrate, m_Line.OutputCopiedToInput);
}

CKorQDevConnection* CFixedSerialConnectionCfg::GetConnection()
{
    TakeDlgValues();
    // Passes 255 in place of m_Address, which remains as it was for display and export.
    return MakeConnection(GetPortDefinition(), PortTypSerial, kAsciiProtocol, kTelegramAddress);
}

DWORD CFixedSerialConnectionCfg::Open()
{
    // Called for its effect, not its result: whether there is a port to open is tested afterwards.
    Connection();
    return m_pPort ? m_pPort->Open(nullptr) : DWORD(korqdev::kNotSupported);
}

DWORD CFixedSerialConnectionCfg::Close() { return m_pPort ? m_pPort->Close() : 0; }

void CFixedSerialConnectionDlg::OnInitDialog() { korqdev::FillPortList(m_Port); }

void CFixedSerialConnectionDlg::UpdateData(bool save)
{
    // The baud rate in m_Values is neither shown nor changed by this page.
    if (save) {
        m_Values.PortNr = int(m_Port.SelectedData());
        m_Values.OutputCopiedToInput = m_EchoCheck;
        return;
    }
    korqdev::SelectPort(m_Port, m_Values.PortNr);
    m_EchoCheck = m_Values.OutputCopiedToInput;
}
