/*
 * Hands out connection configurations and ports to the devices of one process. Configurations are
 * made by type, from a document's stored type or through the dialog; Keep enters them in one list
 * and DeleteConnectionCfg takes them out. Ports are found by their definition string: GetPort
 * makes one or counts a further use, ReleasePort drops a use and destroys the port at 0, so the
 * two calls must pair up. Serial ports whose definitions differ but name one line also share a
 * DeviceTurn, found by a normalised line name.
 */
#include "Lib/conncfg/KorQDevConnectionmanager.h"

#include "COMM/config/PropertyMap.h"
#include "COMM/ports/ProfiBusDPPort.h"
#include "COMM/ports/SerialPortMap.h"
#include "COMM/ports/SysSerialPort.h"
#include "COMM/ports/TAPIPort.h"
#include "COMM/ports/TCPPort.h"
#include "Lib/conncfg/ConnectionFrameDlg.h"
#include "Lib/conncfg/ModemConnectionCfg.h"
#include "Lib/conncfg/PBConnectionCfg.h"
#include "Lib/conncfg/ReDirConnectionCfg.h"
#include "Lib/conncfg/SerialConnectionCfg.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/connection/DeviceTurn.h"
#include "VASKO32/ini/TypedIni.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecorderIdent = 0x1653;
constexpr int kRecorderIdentOld = 0x80B1;
constexpr DWORD kDPIdleDelay = 1000;
constexpr int kFirstBoard = 1;
constexpr int kLastBoard = 4;

bool IsSerialKind(KorQConnectionTypeTp type) { return type == ConnTypeSerial || type == ConnTypeFixedSerial; }

// The line a serial port definition talks on: its port whatever the rate or
// the other settings, "COMn" for any spelling of port n.
std::string LineOf(const std::string& definition)
{
    CPropertyMap properties;
    properties.Parse(definition.c_str());  // a bad entry after the port keeps it
    // PortID wins over Port. With neither, the whole definition counts as the line, so only
    // identical definitions share a turn.
    std::string port = properties.Get("PortID");
    if (port.empty())
        port = properties.Get("Port");
    // Any port text that ComNumber reads as 3 becomes "COM3"; at 0 the text is used as it stands.
    if (const unsigned number = comm::ComNumber(port))
        return "COM" + std::to_string(number);
    return port.empty() ? definition : port;
}

}  // namespace

CKorQDevConnectionmanager* CKorQDevConnectionmanager::m_pInst = nullptr;
DWORD CKorQDevConnectionmanager::m_RefCntr = 0;
std::mutex CKorQDevConnectionmanager::m_KorQDevConnManMtx;

CKorQDevConnectionmanager* CKorQDevConnectionmanager::GetInstance()
{
    std::lock_guard guard(m_KorQDevConnManMtx);
    if (!m_pInst) {
        m_RefCntr = 0;
        m_pInst = new CKorQDevConnectionmanager();
    }
    // Each call counts, even a repeated one by the same caller, so each needs its own
    // CleanUp(false).
    ++m_RefCntr;
    return m_pInst;
}

void CKorQDevConnectionmanager::CleanUp(bool all)
{
    // The lock is held during the delete and is not recursive: nothing reached from the destructor
    // may call GetInstance, CleanUp or ReferenceCount.
    std::lock_guard guard(m_KorQDevConnManMtx);
    // The count is unsigned, so a surplus call at 0 must not subtract: it would wrap to a huge
    // count.
    if (m_RefCntr > 0)
        --m_RefCntr;
    if (all)
        m_RefCntr = 0;
    if (m_RefCntr == 0 && m_pInst) {
        delete m_pInst;
        m_pInst = nullptr;
    }
}

DWORD CKorQDevConnectionmanager::ReferenceCount()
{
    std::lock_guard guard(m_KorQDevConnManMtx);
    return m_RefCntr;
}

// Without the release, destroying the map would delete ports that configurations still point to.
// The configurations in the list are not deleted here either.
CKorQDevConnectionmanager::~CKorQDevConnectionmanager()
{
    // Ports still in use stay with the configurations that hold them.
    for (auto& [name, info] : m_Ports) {
        zebutil::LogErr("CKorQDevConnectionmanager: port %s still in use", name.c_str());
        (void)info->port.release();
    }
}

void CKorQDevConnectionmanager::SetApplicationFilter(ApplicationTp app)
{
    // A second call replaces the first one's list. No connection comes first in every set and is
    // the only offer for an unlisted app.
    ClearFilterList();
    AddFilter(ConnTypeNone);
    switch (app) {
    case ApplicationSerialModemRedir:
        m_Filter.insert(m_Filter.end(), {ConnTypeSerial, ConnTypeModem, ConnTypeRedirector});
        break;
    case ApplicationDevices:
        m_Filter.insert(m_Filter.end(), {ConnTypeSerial, ConnTypeModem, ConnTypeProfibusDP});
        break;
    case ApplicationParametrisation:
        m_Filter.push_back(ConnTypeFixedSerial);
        break;
    }
}

void CKorQDevConnectionmanager::AddFilter(KorQConnectionTypeTp type) { m_Filter.push_back(type); }

void CKorQDevConnectionmanager::ClearFilterList() { m_Filter.clear(); }

CConnectionCfg* CKorQDevConnectionmanager::Keep(CConnectionCfg* cfg)
{
    // Duplicates are not checked: DeleteConnectionCfg erases one entry, so a configuration kept
    // twice would leave a dangling pointer in the list.
    m_Configurations.push_back(cfg);
    return cfg;
}

std::unique_ptr<CConnectionCfg> CKorQDevConnectionmanager::NewConnectionCfg(KorQConnectionTypeTp type)
{
    switch (type) {
    case ConnTypeProfibusDP:
        return std::make_unique<CPBConnectionCfg>();
    case ConnTypeSerial:
        return std::make_unique<CSerialConnectionCfg>();
    case ConnTypeModem:
        return std::make_unique<CModemConnectionCfg>();
    case ConnTypeRedirector:
        return std::make_unique<CReDirConnectionCfg>();
    case ConnTypeFixedSerial:
        return std::make_unique<CFixedSerialConnectionCfg>();
    default:
        // ConnTypeNone ends here together with unknown values, so callers get an object for every
        // type.
        return std::make_unique<CNoConnectionCfg>();
    }
}

CConnectionCfg* CKorQDevConnectionmanager::GetConnectionCfg(KorQConnectionTypeTp type)
{
    return Keep(NewConnectionCfg(type).release());
}

CConnectionCfg* CKorQDevConnectionmanager::GetConnectionCfg() { return Configure(nullptr); }

CConnectionCfg* CKorQDevConnectionmanager::Configure(CConnectionCfg* cfg)
{
    auto dlg = std::make_unique<CConnectionFrameDlg>(this, nullptr);
    if (cfg) {
        dlg->SetConnectionCfg(cfg);
        cfg->ReleaseConnection();
    }
    const bool ok = dlg->DoModal() == CModalDialog::kIdOk;
    CConnectionCfg* chosen = dlg->GetConnectionCfg();
    // The dialog lets go of the candidates before cfg may go.
    dlg.reset();
    // Nothing is replaced on these ways out: cancel returns cfg, or null if there was none, and OK
    // with cfg chosen again returns cfg. Its connection was released above all the same, so it has
    // to be requested anew.
    if (!ok || !chosen || chosen == cfg)
        return ok ? chosen : cfg;
    if (cfg)
        DeleteConnectionCfg(cfg);
    return Keep(chosen);
}

CConnectionCfg* CKorQDevConnectionmanager::Imported(CConnectionCfg* cfg, const std::string& file)
{
    cfg->Import(file);
    return Keep(cfg);
}

CConnectionCfg* CKorQDevConnectionmanager::GetPBConnectionCfg(const std::string& file)
{
    return Imported(new CPBConnectionCfg(), file);
}

CConnectionCfg* CKorQDevConnectionmanager::GetSerialConnectionCfg(const std::string& file)
{
    return Imported(new CSerialConnectionCfg(), file);
}

CConnectionCfg* CKorQDevConnectionmanager::GetModemConnectionCfg(const std::string& file)
{
    return Imported(new CModemConnectionCfg(), file);
}

CConnectionCfg* CKorQDevConnectionmanager::GetRedirConnectionCfg(const std::string& file)
{
    return Imported(new CReDirConnectionCfg(), file);
}

CConnectionCfg* CKorQDevConnectionmanager::GetFixedSerialConnectionCfg(const std::string& file)
{
    return Imported(new CFixedSerialConnectionCfg(), file);
}

CConnectionCfg* CKorQDevConnectionmanager::GetConnectionCfg(const std::string& file)
{
    int32_t type = -1;
    IniImport(file.c_str(), CConnectionCfg::kSection, "Connection", type, -1);
    switch (type) {
    case ConnTypeProfibusDP:
        return GetPBConnectionCfg(file);
    case ConnTypeSerial:
        return GetSerialConnectionCfg(file);
    case ConnTypeModem:
        return GetModemConnectionCfg(file);
    case ConnTypeRedirector:
        return GetRedirConnectionCfg(file);
    case ConnTypeFixedSerial:
        return GetFixedSerialConnectionCfg(file);
    case ConnTypeNone:
        // Its address is stored too, so it is read like the others.
        return Imported(new CNoConnectionCfg(), file);
    default:
        // An unknown type keeps the default address, since nothing more is read from the file.
        return Keep(new CNoConnectionCfg());
    }
}

DWORD CKorQDevConnectionmanager::DeleteConnectionCfg(CConnectionCfg* cfg)
{
    // A null or foreign pointer is not in the list, so it is answered with 2 and neither
    // dereferenced nor freed.
    const auto found = std::find(m_Configurations.begin(), m_Configurations.end(), cfg);
    if (found == m_Configurations.end())
        return 2;
    m_Configurations.erase(found);
    delete cfg;
    return 0;
}

CConnectionCfg* CKorQDevConnectionmanager::ChangeConnectionCfg(CConnectionCfg* cfg, KorQConnectionTypeTp type)
{
    // The replacement is made while cfg still exists, because address and settings are copied
    // across. Afterwards the caller may use only the returned pointer.
    CConnectionCfg* made = GetConnectionCfg(type);
    if (!cfg)
        return made;
    made->SetAddress(cfg->GetAddress());
    if (IsSerialKind(type) && IsSerialKind(cfg->GetConnectionType())) {
        // Entries still on cfg's settings page are fetched first, or the copy would miss them. The
        // casts rely on both serial types being CSerialConnectionCfg or derived from it.
        cfg->TakeDlgValues();
        static_cast<CSerialConnectionCfg*>(made)->Settings() = static_cast<CSerialConnectionCfg*>(cfg)->Settings();
    }
    DeleteConnectionCfg(cfg);
    return made;
}

CPort* CKorQDevConnectionmanager::GetPort(const std::string& name, PortTypTp type)
{
    // The name alone is the key: type is not looked at when the name is known. Two definitions of
    // one COM port make two entries, each with its own count.
    if (const auto found = m_Ports.find(name); found != m_Ports.end()) {
        ++found->second->count;
        return found->second->port.get();
    }
    auto info = std::make_unique<PortInfoTp>();
    // A failure leaves no entry behind, so the next call for this name tries again.
    if (!CreateNewPort(name, type, info.get()))
        return nullptr;
    info->count = 1;
    if (type == PortTypSerial)
        info->line = SharedLineTurn(LineOf(name));
    CPort* port = info->port.get();
    m_Ports.emplace(name, std::move(info));
    return port;
}

void CKorQDevConnectionmanager::ReleasePort(const std::string& name)
{
    const auto found = m_Ports.find(name);
    if (found == m_Ports.end())
        return;
    // After two GetPort calls the count is 2: the first release leaves 1, the second reaches 0 and
    // erases the entry. That destroys the port, so pointers to it and to its slave list end there.
    if (found->second->count > 0)
        --found->second->count;
    if (found->second->count == 0)
        m_Ports.erase(found);
}

std::shared_ptr<DeviceTurn> CKorQDevConnectionmanager::SharedLineTurn(const std::string& line)
{
    // Ports hold a turn strongly and this map only weakly, so a turn ends with its last holder and
    // its expired entry is swept here. For a new line, operator[] adds an empty weak_ptr whose
    // lock gives null, which leads to a fresh turn; a second port on the line then locks that same
    // one.
    std::erase_if(m_Lines, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<DeviceTurn>& kept = m_Lines[line];
    std::shared_ptr<DeviceTurn> turn = kept.lock();
    if (!turn) {
        turn = std::make_shared<DeviceTurn>();
        kept = turn;
    }
    return turn;
}

std::shared_ptr<DeviceTurn> CKorQDevConnectionmanager::LineTurn(const std::string& name) const
{
    const auto found = m_Ports.find(name);
    return found == m_Ports.end() ? nullptr : found->second->line;
}

const std::vector<BYTE>* CKorQDevConnectionmanager::GetSlaves(const std::string& name) const
{
    const auto found = m_Ports.find(name);
    return found == m_Ports.end() ? nullptr : &found->second->slaves;
}

bool CKorQDevConnectionmanager::CreateNewPort(const std::string& name, PortTypTp type, PortInfoTp* info)
{
    info->port.reset();
    info->count = 0;
    info->slaves.clear();
    DWORD result = 0;
    std::unique_ptr<CPort> port;
    switch (type) {
    case PortTypProfibusDP: {
        int board = 0;
        // "Board2" gives board 2, while "Board5" and "COM1" are refused without an error box.
        if (std::sscanf(name.c_str(), "Board%d", &board) != 1 || board < kFirstBoard || board > kLastBoard)
            return false;
        auto dp = std::make_unique<CProfiBusDPPort>();
        std::vector<BYTE> second;
        // The board is scanned once per ident, and slaves answering to either end up in one list,
        // those of kRecorderIdent first. InitDP needs the merged list, so it comes last, and it is
        // skipped when a scan failed.
        result = dp->GetSlaveAddresses(info->slaves, kRecorderIdent, BYTE(board));
        if (result == 0)
            result = dp->GetSlaveAddresses(second, kRecorderIdentOld, BYTE(board));
        info->slaves.insert(info->slaves.end(), second.begin(), second.end());
        if (result == 0)
            result = dp->InitDP(nullptr, &info->slaves, BYTE(board), kDPIdleDelay);
        port = std::move(dp);
        break;
    }
    case PortTypSerial:
        port = std::make_unique<CSysSerialPort>();
        result = port->Init(name.c_str());
        break;
    case PortTypTAPI:
        port = std::make_unique<CTAPIPort>();
        // Only this kind wraps the name in a setting; the map key in GetPort stays the bare line
        // name.
        result = port->Init(("Linename = " + name).c_str());
        break;
    case PortTypTCP:
        port = std::make_unique<CTCPPort>();
        result = port->Init(name.c_str());
        break;
    default:
        return false;
    }
    // One exit for a failed scan or initialisation of any kind: the user sees the error, and the
    // half-made port dies with the local pointer because info receives it only on success.
    if (result != 0) {
        korqdev::ShowErrorBox(result);
        info->slaves.clear();
        return false;
    }
    info->port = std::move(port);
    return true;
}
