#include "Lib/conncfg/PBConnectionCfg.h"

#include "Lib/components/ComponentSupport.h"
#include "Lib/conncfg/ConnectionStrings.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/entry/Resources.h"
#include "VASKO32/ini/TypedIni.h"

#include <cstdlib>

CPBConnectionCfg::~CPBConnectionCfg() { ReleaseConnection(); }

void CPBConnectionCfg::Import(const std::string& file)
{
    IniImport(file.c_str(), kSection, "BoardNr", m_BoardNr, 1);
    IniImport(file.c_str(), kSection, "Address", m_Address, 3);
}

int CPBConnectionCfg::Export(const std::string& file)
{
    TakeDlgValues();
    if (!ExportConnectionKey(file, ConnTypeProfibusDP))
        return 0;
    return korqdev::KeyWriter(file, kSection)
        .Put("BoardNr", int32_t(m_BoardNr))
        .Put("Address", int32_t(m_Address))
        .Ok();
}

CConnectionDlg* CPBConnectionCfg::CreateDlg(void* parent)
{
    if (!m_pDlg) {
        auto dlg = std::make_unique<CPBConnectionDlg>();
        dlg->Create();
        dlg->m_BoardNr = m_BoardNr;
        dlg->UpdateData(false);
        dlg->ShowWindow(parent);
        m_pDlg = std::move(dlg);
    }
    return m_pDlg.get();
}

void CPBConnectionCfg::TakeDlgValues()
{
    if (auto* dlg = dynamic_cast<CPBConnectionDlg*>(m_pDlg.get()))
        m_BoardNr = dlg->m_BoardNr;
}

std::string CPBConnectionCfg::GetTypeName() { return korqdev::LoadResString(korqdev::kStrProfibusDP); }

std::string CPBConnectionCfg::GetPortDefinition() const { return korqdev::Format("Board%d", m_BoardNr); }

std::string CPBConnectionCfg::GetDisplayText() { return korqdev::Format("%d", m_Address); }

CKorQDevConnection* CPBConnectionCfg::GetConnection()
{
    TakeDlgValues();
    return MakeConnection(GetPortDefinition(), PortTypProfibusDP, kProfibusProtocol, m_Address);
}

void CPBConnectionCfg::ReleaseConnection() { ReleaseConnectionAndPort(); }

DWORD CPBConnectionCfg::StartAutoTransfer(CKorDeviceAccess*, DataTransferInfo&) { return korqdev::kNotSupported; }

DWORD CPBConnectionCfg::StopAutoTransfer() { return korqdev::kNotSupported; }

DWORD CPBConnectionCfg::StartTransferThread() { return korqdev::kNotSupported; }

void CPBConnectionDlg::UpdateData(bool save)
{
    if (save) {
        m_BoardNr = std::atoi(m_BoardEdit.c_str());
        return;
    }
    m_SpinPos = m_BoardNr;
    m_BoardEdit = std::to_string(m_BoardNr);
}
