/*
 * Presents one recorder to the program: its connection configuration, the command interface that
 * works over it, the component tree with the settings, and the active channels. Commands run
 * through the interface, mostly within the device's turn, which keeps exchanges from overlapping.
 * When a configuration is replaced, TakeConfiguration gives the new one that turn and makes an
 * interface of the matching kind. During an automatic transfer the connection's reports come back
 * to SetValues, which fetches the values and delivers them to the channels, and TransferEnded
 * passes the result to the status sender.
 */
#include "Lib/device/KorDevice.h"

#include "Lib/commands/CongreteCommCmdInterface.h"
#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/components/KorDevConnection.h"
#include "Lib/components/KorQContainer.h"
#include "Lib/components/RecorderTree.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/conncfg/StatusLines.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/KorQDevConnection.h"
#include "Lib/connection/MeasValMem.h"
#include "Lib/device/DevicePrintOut.h"
#include "Lib/device/DeviceStrings.h"
#include "Lib/device/DeviceTexts.h"
#include "Lib/device/DeviceUpdates.h"
#include "Lib/device/NominalValues.h"
#include "Lib/device/TransferStartText.h"
#include "Lib/entry/Resources.h"
#include "COMM/core/CommResults.h"
#include "PLATFORM/document/Document.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/sync/CriticalSection.h"
#include "PLATFORM/time/Clock.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/ini/TypedIni.h"
#include "VASKO32/log/Log.h"

#include <atomic>
#include <filesystem>
#include <mutex>

using namespace korqdev;

ZEB_IMPLEMENT_SERIAL(KorDevice, VkCfgCtr, CRuntimeClass::kNoSchema)

namespace {

constexpr const char* kDefaultPassword = "30571946";
constexpr const char* kExtension = ".kqd";
constexpr const char* kTransferSection = "DataTransfer";

// The extension is appended unless the name ends in it exactly.
std::string WithExtension(const std::string& file)
{
    // The comparison is case-sensitive: "a" becomes "a.kqd", "a.kqd" stays, and "a.KQD" becomes
    // "a.KQD.kqd".
    return file.ends_with(kExtension) ? file : file + kExtension;
}

CommCmdInterfaceTp InterfaceKind(CConnectionCfg* cfg)
{
    // Without a configuration the kind is ConnTypeNone, which ends in the default branch like any
    // kind not listed.
    switch (cfg ? cfg->GetConnectionType() : ConnTypeNone) {
    case ConnTypeProfibusDP: return CommCmdInterfaceProfibusDP;
    case ConnTypeSerial: return CommCmdInterfaceSerial;
    case ConnTypeModem: return CommCmdInterfaceModem;
    case ConnTypeRedirector: return CommCmdInterfaceRedirector;
    case ConnTypeFixedSerial: return CommCmdInterfaceFixedSerial;
    default: return CommCmdInterfaceNone;
    }
}

// One use of the connection manager, for one call: the device keeps only
// the use its constructor took.
class ManagerUse {
public:
    // Used as a temporary, the object lives to the end of the whole statement, so in the calls
    // below the manager's use also covers TakeConfiguration.
    ManagerUse() : m_manager(CKorQDevConnectionmanager::GetInstance()) {}
    ~ManagerUse() { CKorQDevConnectionmanager::CleanUp(false); }
    ManagerUse(const ManagerUse&) = delete;
    ManagerUse& operator=(const ManagerUse&) = delete;
    CKorQDevConnectionmanager* operator->() const { return m_manager; }

private:
    CKorQDevConnectionmanager* m_manager;
};

// Runs the writes or reads of one operation on one parsed copy of the file
// and saves it once; false when it could not be saved.
template <typename Body>
bool InDocument(const std::string& file, Body body)
{
    // Must be open before the body runs, so that the body's access to the file by name meets this
    // one copy.
    plat::IniDocumentScope document(file);
    body();
    if (document.Flush())
        return true;
    vasko32::LogMsgLn("%s cannot be written.", file.c_str());
    return false;
}

}  // namespace

// Disposes of the configuration held by m_pConnectionCfg. A result of 0 means the manager has
// dealt with it, and deleting it here as well would free it twice.
void KorDevice::ConfigurationRelease::operator()(CConnectionCfg* cfg) const
{
    // The manager keeps the configurations it made in its list; one it does
    // not know is deleted here.
    if (ManagerUse()->DeleteConnectionCfg(cfg) != 0)
        delete cfg;
}

KorDevice::KorDevice(XCfgManager* manager)
    : VkDevice(manager), m_Password(kDefaultPassword), m_Channels(*this, &KorDevice::NewChannel)
{
    m_DataTransferInfo.Start = LocalDateTime(plat::Now());
    m_DataTransferInfo.Interval = 1;
    m_DataTransferInfo.SizeRingBuffer = 2;
    // The reference taken here stays with the device; the device manager drops them all.
    m_pConnectionCfg.reset(CKorQDevConnectionmanager::GetInstance()->GetConnectionCfg(ConnTypeNone));
    // Needs the configuration set above, from which InterfaceKind chooses.
    MakeCommCmdInterface();
    m_pStatusPublisher = std::make_unique<KorQStatusPublisher>(this);
    SetName(LoadResString(kStrDevice));
    AddRecorderComponents(*this, manager);
    VkCfgCtr::Initialize();
}

KorDevice::~KorDevice()
{
    // The configuration goes first: its connection's sender takes the receivers along.
    m_pConnectionCfg.reset();
    m_pCommCmdInterface.reset();
    m_Channels.DeleteChannelList();
}

// The factory m_Channels passes to the recordings. The channels it makes start with a range of 0
// to 0 and are deleted with the channel list.
VkChannel* KorDevice::NewChannel()
{
    return new VkChannel(nullptr, VkRange(0.0, 0.0));
}

// Finds a component by its display name in the loaded language. The callers cast the result
// dynamically, which covers both a missing component and one of another class.
VkCfgComp* KorDevice::Component(uint32_t nameId)
{
    return GetComp(LoadResString(nameId));
}

// Interface and configuration

void KorDevice::MakeCommCmdInterface()
{
    // Destroys the old interface before the new one is constructed, so two never work on the
    // device at once.
    m_pCommCmdInterface.reset();
    m_pCommCmdInterface =
        std::make_unique<CCongreteCommCmdInterface>(this, InterfaceKind(m_pConnectionCfg.get()));
}

bool KorDevice::CanExecuteCommand(CommCmdTp command)
{
    return m_pCommCmdInterface && m_pCommCmdInterface->CanExecuteCommand(command);
}

uint32_t KorDevice::ExecuteCommand(CommCmdTp command, bool silent, CGlbMem* text)
{
    if (!m_pCommCmdInterface)
        return kNotSupported;
    // Made before the turn, which then knows the line to take with it.
    GetConnection();
    // Commands that ask first go on without the turn being taken here, so this call does not block
    // other exchanges while the question is open.
    if (CCommCmdInterface::AsksFirst(command, silent))
        return m_pCommCmdInterface->ExecuteCommand(command, silent, text);
    // If the turn does not come, the command is not run and the caller gets kJobRunning. The scope
    // holds the turn until the result is there.
    const DeviceTurn::Scope turn(Turn());
    return turn.Got() ? m_pCommCmdInterface->ExecuteCommand(command, silent, text) : kJobRunning;
}

// Makes the connection first, as ExecuteCommand does, and leaves the step to the interface; no
// turn is taken at this level.
uint32_t KorDevice::Exchange(const std::function<uint32_t()>& step)
{
    if (!m_pCommCmdInterface)
        return kNotSupported;
    GetConnection();
    return m_pCommCmdInterface->Exchange(step);
}

void KorDevice::CancelForEnd()
{
    // Waits end before the running work is cancelled. The other way round, a waiting command could
    // take the turn just freed and start a new exchange.
    Turn().EndWaits();
    if (m_pConnectionCfg)
        m_pConnectionCfg->CancelForEnd();
}

uint32_t KorDevice::GetLastStatus(KorQStatus** status)
{
    if (!m_pCommCmdInterface)
        return kNotSupported;
    GetConnection();
    const DeviceTurn::Scope turn(Turn());
    return turn.Got() ? m_pCommCmdInterface->GetLastStatus(status) : kJobRunning;
}

// May return null. The connection belongs to the configuration, so a pointer from here must not be
// kept across a change of configuration.
CKorQDevConnection* KorDevice::GetConnection()
{
    return m_pConnectionCfg ? m_pConnectionCfg->GetConnection() : nullptr;
}

int KorDevice::GetCommType()
{
    return m_pConnectionCfg ? m_pConnectionCfg->GetConnectionType() : ConnTypeNone;
}

// Takes ownership of cfg, which may be null and then leads to an interface of kind none. A
// configuration still held is disposed of by the reset, so a caller whose old one is the manager's
// to delete, or may come back as cfg, has to release it first.
void KorDevice::TakeConfiguration(CConnectionCfg* cfg)
{
    m_pConnectionCfg.reset(cfg);
    if (cfg)
        cfg->SetDeviceTurn(&Turn());
    MakeCommCmdInterface();
}

void KorDevice::ChangeConfiguration(int type)
{
    // The manager deletes the old configuration itself.
    CConnectionCfg* old = m_pConnectionCfg.release();
    TakeConfiguration(ManagerUse()->ChangeConnectionCfg(old, static_cast<KorQConnectionTypeTp>(type)));
}

void KorDevice::ConfigureConnection()
{
    // The manager deletes the old configuration when the user chose another.
    CConnectionCfg* old = m_pConnectionCfg.release();
    // Configure may hand back the old configuration itself; since it was released above,
    // TakeConfiguration takes it up again without deleting it.
    TakeConfiguration(ManagerUse()->Configure(old));
}

void KorDevice::SetConnectionCfgToPar()
{
    // Without this test a device already on the fixed kind would lose its present configuration
    // for a new one.
    if (GetCommType() != ConnTypeFixedSerial)
        ChangeConfiguration(ConnTypeFixedSerial);
}

void KorDevice::SetConnectionCfgToNormal()
{
    // Goes back to the serial kind whatever was in use before the fixed one, since that is not
    // remembered.
    if (GetCommType() == ConnTypeFixedSerial)
        ChangeConfiguration(ConnTypeSerial);
}

std::string KorDevice::GetDescription()
{
    return m_pConnectionCfg ? m_pConnectionCfg->GetDisplayText() : "KORVEN Q wo ConnectionCfg";
}

std::string KorDevice::GetDocName() const
{
    if (!m_pDocument)
        return "KORVEN Q";
    const std::string& title = m_pDocument->GetTitle();
    // Cuts at the first dot: "Plant.kqd" and "Plant.2.kqd" both give "Plant". Without a dot find
    // returns npos and the title stays whole.
    return title.substr(0, title.find('.'));
}

// Configuration tree

VkCfgDataMgr* KorDevice::MakeCfgData()
{
    return new KorCfgDevice(this);
}

void KorDevice::Configure(const std::string& file, int show)
{
    VkCfgCtr::Configure(file, show);
    // The channels were declared under the old settings; the next demand makes them anew from the
    // changed ones.
    DeleteChannelList();
}

void KorDevice::ConfigureDeviceConnection()
{
    if (auto* connection = dynamic_cast<KorDevConnection*>(Component(kStrDeviceConnection)))
        connection->ConfigureDeviceConnection();
}

int KorDevice::GetBaudrate()
{
    auto* connection = dynamic_cast<KorDevConnection*>(Component(kStrDeviceConnection));
    // 0 stands for a missing device connection component.
    return connection ? static_cast<int>(connection->GetBaudrate()) : 0;
}

void KorDevice::FollowSentCommParams()
{
    if (m_pConnectionCfg)
        m_pConnectionCfg->FollowBaudrate(GetBaudrate());
}

double KorDevice::GetNominalVoltage()
{
    return NominalVoltage(*this);
}

int KorDevice::GetNominalFrequency()
{
    return NominalFrequency(*this);
}

void KorDevice::GetPrintLinesPar(LinePrinter* printer)
{
    AddDeviceParameterLines(*this, printer);
}

// Parameter file and texts

int KorDevice::Export(const std::string& fileName)
{
    vasko32::LogMsgLn("Start of KorDevice::Export(CString fileName)\n");
    const std::string file = WithExtension(fileName);
    if (!m_pConnectionCfg)
        TakeConfiguration(ManagerUse()->GetConnectionCfg(ConnTypeNone));
    // Gathers the writes of the configuration, the transfer section and the component tree, which
    // Flush then saves together.
    plat::IniDocumentScope document(file);
    const char* path = file.c_str();
    // The chain stops at the first write that fails and returns 0 without reaching Flush.
    if (!m_pConnectionCfg->Export(file) ||
        !IniExport(path, kTransferSection, "Start", DateTimeText(m_DataTransferInfo.Start)) ||
        !IniExport(path, kTransferSection, "Interval", m_DataTransferInfo.Interval) ||
        !IniExport(path, kTransferSection, "SizeRingBuffer", m_DataTransferInfo.SizeRingBuffer))
        return 0;
    const int result = VkCfgCtr::Export(file);
    // The tree's result counts once the file is saved; a failed save turns it into 0.
    return document.Flush() ? result : 0;
}

void KorDevice::Import(const std::string& fileName)
{
    vasko32::LogMsgLn("Start of KorDevice::Import(%s)", fileName.c_str());
    AppendStatusLine(FormatRes(kStrImportDevice, fileName.c_str()));
    const std::string file = WithExtension(fileName);
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined ends in the same
    // exception as a missing file. The configuration and the transfer settings are still untouched
    // at this point.
    if (!std::filesystem::is_regular_file(file, error))
        throw CFileException(CFileException::fileNotFound, -1, file);
    plat::IniDocumentScope document(file);
    // Lets go of the old configuration, and with it its connection, before the manager makes the
    // new one from the file.
    m_pConnectionCfg.reset();
    TakeConfiguration(ManagerUse()->GetConnectionCfg(file));
    const char* path = file.c_str();
    std::string start;
    IniImport(path, kTransferSection, "Start", start, "");
    m_DataTransferInfo.Start = ParseTransferStart(start);
    // A missing key gives 0 here and for the ring buffer, not the 1 and 2 set by the constructor.
    IniImport(path, kTransferSection, "Interval", m_DataTransferInfo.Interval, 0);
    IniImport(path, kTransferSection, "SizeRingBuffer", m_DataTransferInfo.SizeRingBuffer, 0u);
    VkCfgCtr::Import(file);
}

bool KorDevice::MakeASCIIParams(const std::string& file)
{
    vasko32::LogMsgLn("Start of KorDevice::MakeASCIIParams(CString FileName)\n");
    return InDocument(file, [&] { WriteDeviceText(*this, file); });
}

void KorDevice::ReadASCIIParams(const std::string& file)
{
    vasko32::LogMsgLn("Start of KorDevice::ReadASCIIParams(CString FileName)\n");
    InDocument(file, [&] { ReadDeviceText(*this, file); });
}

bool KorDevice::MakeCommParams(const std::string& file)
{
    auto* connection = dynamic_cast<KorDevConnection*>(Component(kStrDeviceConnection));
    // False both without the component and when the file could not be saved.
    return connection && InDocument(file, [&] { connection->MakeCommParams(file); });
}

void KorDevice::ReadCommParams(const std::string& file)
{
    if (auto* connection = dynamic_cast<KorDevConnection*>(Component(kStrDeviceConnection)))
        InDocument(file, [&] { connection->ReadCommParams(file); });
}

// The CFile overloads take just the path from the object and work on the file by name, not through
// the open handle.
uint32_t KorDevice::MakeASCIIParams(CFile& file)
{
    return MakeASCIIParams(file.GetFilePath()) ? comm::kOk : comm::kWriteFailed;
}

uint32_t KorDevice::ReadASCIIParams(CFile& file)
{
    ReadASCIIParams(file.GetFilePath());
    return comm::kOk;
}

uint32_t KorDevice::MakeCommParams(CFile& file)
{
    return MakeCommParams(file.GetFilePath()) ? comm::kOk : comm::kWriteFailed;
}

uint32_t KorDevice::ReadCommParams(CFile& file)
{
    ReadCommParams(file.GetFilePath());
    return comm::kOk;
}

// Measured values

std::vector<VkChannel*>* KorDevice::GetActiveChannelList()
{
    return m_Channels.GetActiveChannelList();
}

RbUpdateSender* KorDevice::GetStatusPublisher()
{
    return m_pStatusPublisher.get();
}

uint32_t KorDevice::StartDataTransfer()
{
    if (!m_pConnectionCfg)
        return kNotSupported;
    // Makes the list now, on the caller's thread, so that the first delivery need not build it.
    GetActiveChannelList();
    const uint32_t result = m_pConnectionCfg->StartAutoTransfer(this, m_DataTransferInfo);
    // The receiver is attached after a successful start; a failed one leaves the sender without a
    // new receiver.
    if (result == comm::kOk)
        if (CKorQDevConnection* connection = m_pConnectionCfg->GetConnection())
            if (RbUpdateSender* sender = connection->GetUpdateSender())
                new MeasValReceiver(this, sender);  // goes with the sender
    return result;
}

uint32_t KorDevice::StopDataTransfer()
{
    return m_pConnectionCfg ? m_pConnectionCfg->StopAutoTransfer() : kNotSupported;
}

void KorDevice::TransferEnded(uint32_t result)
{
    m_pStatusPublisher->ReportUpdate(int(result));
}

uint32_t KorDevice::GetTransferResult() const
{
    return m_pConnectionCfg ? m_pConnectionCfg->LastTransferResult() : 0;
}

void KorDevice::SetValues()
{
    static std::atomic<uint32_t> calls{0};
    // Counts the calls of all devices in the process, starting at 1. The number is taken before
    // the lock, so a call that finds no connection or no values uses one up too.
    const uint32_t request = ++calls;
    // Held from the fetch to the end of the delivery, so that two calls cannot deliver their
    // values in the reverse order of fetching. Deliver takes the same lock again.
    std::lock_guard lock(DeliveryLock());
    CKorQDevConnection* connection = m_pConnectionCfg ? m_pConnectionCfg->GetConnection() : nullptr;
    if (!connection)
        return;
    CMeasValMem* taken = nullptr;
    connection->GetMeasValMem(&taken);
    // Takes ownership at once, so the memory is freed on each way out, also when a channel throws.
    const std::unique_ptr<CMeasValMem> memory(taken);
    if (!memory)
        return;
    // A result other than 0 means the values could not be kept; the connection is told, so that
    // the transfer does not count them as delivered.
    if (const uint32_t refused = m_Channels.Deliver(*memory, GetDescription(), request))
        connection->RefuseDelivery(refused);
}
