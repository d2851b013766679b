#include "KORPROJECT/app/ui/app/KorProjectApp.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/print/PrintFont.h"
#include "KORPROJECT/app/core/startup/InstalledLanguages.h"
#include "KORPROJECT/app/core/startup/ProgramFiles.h"
#include "KORPROJECT/app/core/version/VersionRecord.h"
#include "KORPROJECT/app/ui/app/AppBitmaps.h"
#include "KORPROJECT/app/ui/app/EmptyProjectTemplate.h"
#include "KORPROJECT/app/ui/app/HeadlessPlatform.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/BasicHandlers.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/ui/CChoosePortsDlg.h"
#include "KORPROJECT/remote/ui/ExchangeBesideTheLoop.h"
#include "KORPROJECT/remote/ui/ExchangeEnds.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "KORPROJECT/remote/ui/TirOLEDataTransferService.h"
#include "Lib/device/KorQDevCollection.h"
#include "Lib/entry/KorQDevEntry.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/resources/LanguageTableFile.h"
#include "PLATFORM/sync/Thread.h"
#include "PLATFORM/sync/Tick.h"
#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/system/StopSignals.h"
#include "PLATFORM/system/ProgramClaim.h"
#include "PLATFORM/ui/help/Help.h"
#include "PLATFORM/ui/language/QtLanguage.h"
#include "PLATFORM/ui/text/Cp1252.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "PLATFORM/ui/window/MainWindowCommand.h"
#include "VASKO32/entry/Vasko32Entry.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"
#include "VASKO32/ui/entry/Vasko32UiEntry.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

using zebutil::LogMsgLn;

namespace {

constexpr const char* kCompany = "VELTRAX";
constexpr const char* kApplication = "TALMIR Q Manager";
constexpr const char* kSettings = "Settings";
constexpr const char* kBusConnectionName = "KorQProject";
constexpr const char* kProjectFilter = "KORVEN Q Projekt (*.prj)";
// The name under which the window program of a user is the only one.
constexpr const char* kProgramClaim = "KorQProject";
constexpr int kHandOverMs = 10000;
constexpr int kHandOverRetryMs = 20;

std::vector<std::string> QtArguments()
{
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype k = 1; k < all.size(); ++k) args.push_back(all[k].toLocal8Bit().toStdString());
    return args;
}

std::string ProgramFolder()
{
    return korproject::ProgramFolder(plat::ExecutablePath());
}

}  // namespace

CKorProjectApp::CKorProjectApp(int& argc, char** argv, Options options) : m_options(std::move(options))
{
    if (!QApplication::instance()) {
        korproject::UseOffscreenWhereNoWindowShows(argc, argv);
        m_qtApp = std::make_unique<QApplication>(argc, argv);
    }
    plat::SetGuiThread();  // the device library's commands open their windows on this thread only
    m_cmdInfo = korproject::ParseCommandLine(m_options.args ? *m_options.args : QtArguments());
    m_runAutomated = m_cmdInfo.m_nShellCommand == korproject::CCommandLineInfo::Automation;
    RegisterBasicHandlers(m_dispatcher);
    m_handOver = std::make_unique<remote::GuiHandOver>(m_dispatcher);
    m_exchanges = std::make_unique<remote::ExchangesBesideTheLoop>(*m_handOver);
    m_exchangeEnds = std::make_unique<remote::ExchangeEnds>(m_handOver->Idle());
    m_redirProxy = std::make_unique<remote::RedirSrvProxy>(*m_handOver, m_options.proxyWaits);
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + korproject::CRecentFileList::kSize - 1,
                   [this](uint32_t id) { OnOpenRecentFile(id); });
    OnCommand(kIdConfigureCommServer, [this] { OnConfigureCommServer(); });
}

// What the services hold goes before the services: the window and the
// document, then the device library's managers, the QApplication last.
CKorProjectApp::~CKorProjectApp()
{
    StopExchanges();
    m_handOverRetry.reset();
    m_handOvers.reset();
    m_stopNotifier.reset();
    m_automationEnd.reset();
    m_automation.reset();
    m_bus.reset();
    if (!m_options.busAddress.isEmpty()) QDBusConnection::disconnectFromBus(kBusConnectionName);
    m_redirProxy.reset();
    plat::SetMainWindowCommandHandler({});
    plat::SetMainWindow(nullptr);
    m_frame.reset();
    m_template.reset();  // gives the boxes back as they were before it
    if (m_stopRequested) ShowNoMoreBoxes();
    ReleaseDeviceManagers();
}

int CKorProjectApp::Run()
{
    if (InitInstance()) {
        m_loopRuns = true;
        // A stop signal during the start ends the program before its loop runs.
        if (!m_stopRequested) m_exitCode = QApplication::exec();
        m_loopRuns = false;
        StopExchanges();
        if (m_stopRequested) EndOnStopSignal();
    }
    return ExitInstance();
}

// The services come up in a fixed order: each one may use those before it.
bool CKorProjectApp::InitInstance()
{
    StartProfileAndLog();
    if (!ClaimOrHandOver()) return false;
    LogMsgLn("\tConnect to the session bus");
    if (!ConnectBus()) {
        LogMsgLn("No session bus: the program runs without its automation object.");
        if (m_runAutomated) return false;
    }
    LogMsgLn("\tLoad the recent file list");
    m_recentFiles.ReadList();
    StartLanguage();
    RegisterDeviceManager();
    LogMsgLn("\tRegister the application's document templates");
    if (!CheckCommandLine()) return false;
    CreateFrameAndTemplate();
    m_printFont = korproject::ReadPrintFont();
    StartRedirector();
    LogMsgLn("\tRegister the automation object");
    if (!RegisterAutomationObject() && m_runAutomated) return false;

    if (m_runAutomated) {
        // No window: the program serves its callers and ends when none is left.
        if (!m_template->OpenNewDocument()) return false;
        WatchAutomationEnd();
        LogMsgLn("End of CKorProjectApp::InitInstance() for automation");
        return true;
    }
    if (!ProcessShellCommand()) return false;
    if (m_stopRequested) {
        // A stop signal came while a start-up message was shown.
        m_exitCode = 0;
        return false;
    }
    m_frame->show();
    // A drop reaches the window also inside a save's or a dialog's pumping: the
    // file opens as a handed-over one does, once the program is idle.
    m_frame->DragAcceptFiles([this](const std::string& path) { OpenWhenIdle(path); });
    WatchHandOvers();
    LogMsgLn("End of CKorProjectApp::InitInstance()");
    return true;
}

// Two window programs could open one project and both transfer into its
// folders: a start while another window program runs hands its file to that
// one and ends, as the shell's open did.
bool CKorProjectApp::ClaimOrHandOver()
{
    using korproject::CCommandLineInfo;
    const CCommandLineInfo::ShellCommand command = m_cmdInfo.m_nShellCommand;
    if (command != CCommandLineInfo::FileNew && command != CCommandLineInfo::FileOpen) return true;
    if (m_claim.Claim(kProgramClaim)) return true;
    if (const int error = m_claim.Error()) {
        // No runtime folder to claim in: nothing can hand over to us either.
        LogMsgLn("No program claim in the runtime folder (%s): the program runs unclaimed.", std::strerror(error));
        return true;
    }
    std::string path;
    if (command == CCommandLineInfo::FileOpen) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(m_cmdInfo.m_strFileName, error);
        path = error ? m_cmdInfo.m_strFileName : absolute.lexically_normal().string();
    }
    m_exitCode = plat::ProgramClaim::HandOver(kProgramClaim, path, kHandOverMs) ? 0 : 1;
    if (m_exitCode != 0)
        std::fprintf(stderr, "KorQProject: the running program did not take \"%s\"\n", path.c_str());
    LogMsgLn("Handed to the running program: \"%s\" (%d)", path.c_str(), m_exitCode);
    return false;
}

// What a later start hands over: its file opens here as a dropped one does.
void CKorProjectApp::WatchHandOvers()
{
    if (m_claim.ListenFd() < 0) return;
    m_handOvers = std::make_unique<QSocketNotifier>(m_claim.ListenFd(), QSocketNotifier::Read);
    QObject::connect(m_handOvers.get(), &QSocketNotifier::activated, [this] { TakeHandOvers(); });
    m_handOverRetry = std::make_unique<QTimer>();
    m_handOverRetry->setSingleShot(true);
    m_handOverRetry->setInterval(kHandOverRetryMs);
    QObject::connect(m_handOverRetry.get(), &QTimer::timeout, [this] { TakeHandOvers(); });
}

// Not inside what runs now: as the user's own open, asking to save a changed
// project first, once the program is idle.
void CKorProjectApp::OpenWhenIdle(const std::string& path)
{
    m_handOver->Idle().WhenIdle([this, path] { m_template->OpenDocumentFile(path); });
}

void CKorProjectApp::TakeHandOvers()
{
    for (const std::string& path : m_claim.TakeMessages()) {
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
        if (!path.empty()) OpenWhenIdle(path);
    }
    // A caller's line may come after its connection: looked for again, never waited for.
    if (m_claim.HasCallers()) m_handOverRetry->start();
}

// The profile's key, the program's error texts, and the log when the profile asks for it.
void CKorProjectApp::StartProfileAndLog()
{
    LogMsgLn("\tSetRegistryKey");
    plat::SetProfileKey(kCompany, kApplication);
    LogMsgLn("\tInitialize Errcodes");
    const std::string folder = ProgramFolder();
    zebutil::ECFStartup();
    zebutil::AddECComponent(zebutil::CompKorvenQProject, "KorvenQProject", (folder + "/ErrKorvenQProject.Txt").c_str(),
                            nullptr);
    if (plat::GetProfileInt(kSettings, "Logging", 0) != 0)
        zebutil::EnableLogOutput((korproject::LogFolder(folder) + "/KorQProject.log").c_str());
    LogMsgLn("%s", "");
    LogMsgLn("LOG-File %s", kApplication);
    LogMsgLn("Start of CKorProjectApp::InitInstance()");
}

// The language of the profile for the program, the libraries and the error texts.
void CKorProjectApp::StartLanguage()
{
    korproject::OfferInstalledLanguages(plat::ExecutablePath());
    const std::string language = plat::GetProfileString(kSettings, "Language", "GR");
    LoadLanguage(language);
    LogMsgLn("Language = %s", language.c_str());
    QCoreApplication::setApplicationName(plat::Cp1252ToQString(korproject::LoadString(korproject::kStrAppTitle)));
    zebutil::SetDefaultECLanguage(language.c_str());
    if (!plat::UseQtLanguage(language)) LogMsgLn("No Qt translation for language %s", language.c_str());
}

bool CKorProjectApp::CheckCommandLine()
{
    if (korproject::OnlyPrints(m_cmdInfo)) {
        korproject::PrintInformation(m_cmdInfo);
        m_exitCode = 0;
        return false;
    }
    if (m_cmdInfo.m_nShellCommand != korproject::CCommandLineInfo::Invalid) return true;
    korproject::PrintRefusal(m_cmdInfo);
    LogMsgLn("Command line refused: %s", m_cmdInfo.m_error.c_str());
    m_exitCode = korproject::kExitUsage;
    return false;
}

// The main frame with the program's pictures, then the document template,
// which puts its view into the frame and its handlers onto the dispatcher.
void CKorProjectApp::CreateFrameAndTemplate()
{
    plat::SetHelpHandler([](const std::string& file, uint32_t id) {
        LogMsgLn("Help \"%s\", topic %u: no help ships with the program.", file.c_str(), id);
    });
    plat::SetWaitCursorHandler([](bool shown) {
        // A device exchange for a remote caller runs on a thread of its own and shows no cursor.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
        if (shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    korproject::RegisterAppBitmaps();
    m_frame = std::make_unique<CMainFrame>();
    m_frame->setWindowIcon(korproject::AppIcon());
    ShowToolBarImages();
    m_frame->SetAppTarget(this);
    m_frame->SetCloseCheck([this] { return CanCloseFrame(); });
    plat::SetMainWindow(m_frame.get());
    HoldWhileEditingWindowsOpen();
    ShowRecentFiles();
    m_template = m_options.makeTemplate ? m_options.makeTemplate() : CEmptyProjectTemplate::Make();
    m_template->Bind(*this);
    RegisterRequestHandlers();
}

// A settings frame is modeless: between its start and its end it holds the
// device it edits, so the program is busy while one is open.
void CKorProjectApp::HoldWhileEditingWindowsOpen()
{
    plat::SetMainWindowCommandHandler([this](int id) {
        if (id == XCfgFrameDlg::kStartCommand) m_handOver->Idle().Hold();
        if (id == XCfgFrameDlg::kEndCommand) m_handOver->Idle().Release();
    });
}

int CKorProjectApp::ExitInstance()
{
    if (m_redirectorStarted) {
        m_redirProxy->StopSrv();
        m_redirectorStarted = false;
    }
    if (m_languageLoaded) {
        plat::SetLanguageTable(korproject::kProgramModule, {});
        m_languageLoaded = false;
    }
    zebutil::ECFShutdown();
    zebutil::DisableLogOutput();
    return m_exitCode;
}

void CKorProjectApp::WatchStopSignals(plat::StopSignals& stopSignals)
{
    if (stopSignals.Fd() < 0) return;
    m_stopSignals = &stopSignals;
    m_redirProxy->StopStartOn(stopSignals.Fd());  // the start's waits end on a stop too
    m_stopNotifier = std::make_unique<QSocketNotifier>(stopSignals.Fd(), QSocketNotifier::Read);
    QObject::connect(m_stopNotifier.get(), &QSocketNotifier::activated, [this] { OnStopSignal(); });
}

// The system asks the program to end (a log-out, a service's stop), and
// nobody answers a box then: the open dialogs are cancelled, and the program
// ends once its outermost loop is back (EndOnStopSignal). During the start
// the start ends instead.
void CKorProjectApp::OnStopSignal()
{
    const int number = m_stopSignals->Take();
    if (number == 0) return;
    LogMsgLn("Signal %d: the program ends.", number);
    m_stopRequested = true;
    ShowNoMoreBoxes();
    // Transfer runs and commands end as the remote callers' exchanges do.
    if (NvMaster* master = m_template ? m_template->Documents().GetMaster() : nullptr)
        master->CancelDeviceExchangesForEnd();
    StopExchanges();
    constexpr int kMostNestedDialogs = 16;
    for (int k = 0; k < kMostNestedDialogs; ++k) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) break;
        dialog->reject();
    }
    // Every loop returns; one that a command opens from now on returns at once.
    if (m_loopRuns) QCoreApplication::exit(0);
}

void CKorProjectApp::StopExchanges()
{
    // The ends that come with the stop give their changes up at once.
    if (m_exchangeEnds) m_exchangeEnds->Stop();
    if (m_exchanges) m_exchanges->Stop();
}

void CKorProjectApp::ResumeExchanges()
{
    m_exchanges->Resume();
    m_exchangeEnds->Resume();
}

// Out of every loop, so no command is half done: the transfer stops as its
// command stops it, without the command's message; a changed project is not
// saved, as nobody was asked; the window closes without asking.
void CKorProjectApp::EndOnStopSignal()
{
    DocumentService& documents = m_template->Documents();
    if (NvMaster* master = documents.GetMaster(); master && documents.IsTransferRunning())
        LogMsgLn("Data transfer stopped for the end: 0x%X", unsigned(master->StopDataTransfer()));
    if (documents.IsModified())
        LogMsgLn("The changed project \"%s\" is not saved: the program was asked to end.",
                 documents.PathNameOrTitle().c_str());
    m_frame->SetCloseCheck({});
    m_frame->close();  // keeps the window's size, as the user's close does
    m_exitCode = 0;
}

// A box would wait for nobody: it is logged and answered as cancelled where it can be.
void CKorProjectApp::ShowNoMoreBoxes()
{
    plat::SetMessageBoxHandler([](const std::string& text, const std::string&, uint32_t type) {
        LogMsgLn("Not shown, the program ends: %s", text.c_str());
        const std::vector<int> buttons = plat::MessageBoxButtons(type);
        for (const int answer : {IDCANCEL, IDNO})
            if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
        return plat::DefaultMessageBoxAnswer(type);
    });
}

bool CKorProjectApp::ConnectBus()
{
    QDBusConnection bus = m_options.busAddress.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(m_options.busAddress, kBusConnectionName);
    // A connection that failed keeps its name until it is let go.
    if (!bus.isConnected()) {
        if (!m_options.busAddress.isEmpty()) QDBusConnection::disconnectFromBus(kBusConnectionName);
        return false;
    }
    m_bus = bus;
    return true;
}

void CKorProjectApp::LoadLanguage(const std::string& language)
{
    const std::string base = korproject::LanguageBase(plat::ExecutablePath(), language);
    if (!base.empty()) {
        const std::string path = base + ".lng";
        if (std::optional<plat::LanguageTableFile> file = plat::ReadLanguageTable(path)) {
            for (const std::string& key : file->rejectedKeys)
                LogMsgLn("LoadLanguage - \"%s\": entry %s ignored.", path.c_str(), key.c_str());
            plat::SetLanguageTable(korproject::kProgramModule, std::move(file->tables), [path](uint32_t id) {
                LogMsgLn("LoadLanguage - \"%s\": text %u does not fit its format, built-in text used.",
                         path.c_str(), id);
            });
            m_languageLoaded = true;
        }
        plat::SetAppHelpFile(base + ".HLP");
    }
    InitVasko32DLL(language);
    InitKorQDevDLL(language);
}

// The device library's manager becomes index 0 of the registry, which owns
// it; the library's dialogs and status lines get their windows, and its
// timers (the due transfers) a Qt timer, before the manager makes its service.
void CKorProjectApp::RegisterDeviceManager()
{
    InitVasko32Ui();
    InitKorQDevUi();
    int index = 0;
    DeviceMgr::Instance()->AddDeviceMgr(std::make_unique<KorQDevCollection>().release(), index);
}

// The registry ends after the services: its managers, then the
// communication library, so their threads end before the process does.
void CKorProjectApp::ReleaseDeviceManagers()
{
    DeviceMgr::Destroy();
}

DeviceMgr* CKorProjectApp::GetDeviceMgr()
{
    return DeviceMgr::Instance();
}

void CKorProjectApp::RegisterRequestHandlers()
{
    m_projectHandlers = std::make_unique<remote::ProjectHandlers>(m_template->Documents(), m_projectList);
    m_projectHandlers->Register(m_dispatcher);
    m_softwareState = std::make_unique<remote::SoftwareStateHandler>(
        m_template->Documents(),
        remote::ProgramVersion{kApplication, korproject::GetVersionStrings(), korproject::GetFileVersionWord()});
    m_softwareState->Register(m_dispatcher);
    m_deviceHandlers = std::make_unique<remote::DeviceHandlers>(
        m_template->Documents(), &korqdev::HandedCommand::Execute, m_exchanges->Runner(), m_exchangeEnds->Runner());
    m_deviceHandlers->Register(m_dispatcher);
    m_transferHandlers = std::make_unique<remote::TransferHandlers>(m_template->Documents(), *m_deviceHandlers);
    m_transferHandlers->Register(m_dispatcher);
    m_recordingHandlers = std::make_unique<remote::RecordingHandlers>(m_template->Documents());
    m_recordingHandlers->Register(m_dispatcher);
    m_frame->SetRequestHandlers([this](korproject::RequestHandlerId handler, CGlbMem& request, CGlbMem& reply) {
        return RunRequestHandler(handler, request, reply);
    });
}

uint32_t CKorProjectApp::RunRequestHandler(korproject::RequestHandlerId handler, CGlbMem& request, CGlbMem& reply)
{
    using Id = korproject::RequestHandlerId;
    remote::ProjectHandlers& projects = *m_projectHandlers;
    remote::DeviceHandlers& devices = *m_deviceHandlers;
    switch (handler) {
    case Id::kGetDevChannels:
        return devices.F_GetDevChannels(request, reply);
    case Id::kGetProjectList:
        return projects.F_GetProjectList(request, reply);
    case Id::kOpenProject:
        return projects.F_OpenProject(request, reply);
    case Id::kCloseProject:
        return projects.F_CloseProject(request, reply);
    case Id::kAddProject:
        return projects.F_AddProject(request, reply);
    case Id::kGetActualProject:
        return projects.F_GetActualProject(request, reply);
    case Id::kSaveActualProject:
        return projects.F_SaveActualProject(request, reply);
    case Id::kStartDevMeasurement:
        return RunDeviceHandler(&remote::DeviceHandlers::F_StartDevMeasurement, request);
    case Id::kGetDevState:
        return RunDeviceHandler(&remote::DeviceHandlers::F_GetDevState, request);
    case Id::kRemoveProject:
        return projects.F_RemoveProject(request, reply);
    }
    return remote::kBadRequest;
}

// The frame drops the reply: the result is logged once the device exchange has ended.
uint32_t CKorProjectApp::RunDeviceHandler(DeviceHandler handler, CGlbMem& request)
{
    auto reply = std::make_shared<CGlbMem>();
    (m_deviceHandlers.get()->*handler)(request, *reply, [reply](uint32_t result) {
        LogMsgLn("Diagnostic device request: 0x%X", unsigned(result));
    });
    return 0;
}

void CKorProjectApp::StartRedirector()
{
    if (plat::GetProfileInt(kSettings, "UseRedirector", 0) == 0) return;
    std::string detail;
    const DWORD result = m_redirProxy->StartSrv(detail);
    m_redirectorStarted = result == 0;
    if (result == 0) return;
    LogMsgLn("The redirector proxy did not start: 0x%X %s", unsigned(result), detail.c_str());
    if (!m_runAutomated)
        AfxMessageBox(korproject::LoadString(korproject::kStrCommServerProblem) + "\n" +
                      zebutil::GetErrText(result, zebutil::LangDefault) + "\n" + detail);
}

bool CKorProjectApp::RegisterAutomationObject()
{
    if (!m_bus) return false;
    using Service = remote::TirOLEDataTransferService;
    m_automation = std::make_unique<Service>(*m_handOver, *m_bus);
    switch (m_automation->Register(m_runAutomated ? Service::NameHolding::Replaceable
                                                   : Service::NameHolding::Lasting)) {
    case Service::Registered::Owner:
        return true;
    case Service::Registered::Queued:
        LogMsgLn("Another program serves the automation object: this one takes it over when that one ends.");
        return true;
    case Service::Registered::Failed:
        break;
    }
    // A script would otherwise reach another program, or none, without a word.
    LogMsgLn("The automation object is served by another program already.");
    std::fprintf(stderr, "KorQProject: the automation object %s is served by another program already\n",
                 remote::kAutomationService);
    m_automation.reset();
    return false;
}

void CKorProjectApp::WatchAutomationEnd()
{
    const uint32_t idleMs = m_options.automationIdleMs;
    m_automationEnd = std::make_unique<QTimer>();
    m_automationEnd->setInterval(int(std::min<uint32_t>(1000, std::max<uint32_t>(idleMs / 4, 10))));
    auto rule = std::make_shared<korproject::AutomationEndRule>(GetTickCount(), idleMs);
    QObject::connect(m_automationEnd.get(), &QTimer::timeout, [this, rule] {
        // A window program that took the bus name serves the callers from now
        // on, their next parts included: this one ends at once, the calls it
        // has are answered on the way out; only a running data transfer stays.
        const bool replaced = m_automation->Replaced();
        const bool transferRuns = m_template->Documents().IsTransferRunning();
        const bool busy = m_automation->ClientObjects() > 0 || m_automation->InTransfer() || transferRuns;
        if (replaced ? transferRuns : !rule->ShouldEnd(busy, GetTickCount())) return;
        LogMsgLn(replaced ? "Another program took the automation object: this one ends."
                          : "No automation client any more: the program ends.");
        m_automationEnd->stop();
        StopExchanges();  // their callers are answered now, not after the devices' time-outs
        if (m_frame->close()) return QCoreApplication::exit(0);
        // The user kept the program (the save question was cancelled): it serves its callers on.
        ResumeExchanges();
    });
    m_automationEnd->start();
}

bool CKorProjectApp::ProcessShellCommand()
{
    using korproject::CCommandLineInfo;
    switch (m_cmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
        return m_template->OpenDocumentFile(m_cmdInfo.m_strFileName);
    case CCommandLineInfo::FilePrint:
        // Printed, the program ends.
        m_exitCode = m_template->PrintFile(m_cmdInfo.m_strFileName) ? 0 : 1;
        return false;
    default:
        return m_template->OpenNewDocument();
    }
}

bool CKorProjectApp::CanCloseFrame() const
{
    const bool callersHold = m_automation && !m_automation->Replaced() && m_automation->ClientObjects() > 0;
    // A device exchange's devices are in use: the document says so.
    return m_template->CanCloseFrame(callersHold);
}

void CKorProjectApp::AddToRecentFileList(const std::string& path)
{
    m_projectList.Add(path);
    m_recentFiles.Add(path);
    m_recentFiles.WriteList();
    ShowRecentFiles();
}

std::unique_ptr<CFont> CKorProjectApp::CreatePrintFont() const
{
    return korproject::CreatePrintFont(m_printFont);
}

void CKorProjectApp::ShowToolBarImages()
{
    const uint32_t buttons[] = {ID_FILE_NEW, ID_FILE_OPEN, kIdFileSave, kIdStartTransfer, kIdStopTransfer, kIdFilePrint};
    for (int index = 0; index < int(std::size(buttons)); ++index) {
        if (QAction* action = m_frame->Action(buttons[index])) action->setIcon(korproject::ToolBarButton(index));
    }
}

void CKorProjectApp::ShowRecentFiles()
{
    if (m_frame) m_frame->SetRecentFiles(m_recentFiles.Paths());
}

void CKorProjectApp::OnFileNew()
{
    m_template->OpenNewDocument();
}

void CKorProjectApp::OnFileOpen()
{
    const QString path = QFileDialog::getOpenFileName(m_frame.get(), QString(), QString(), kProjectFilter);
    if (!path.isEmpty()) m_template->OpenDocumentFile(plat::QStringToCp1252(path));
}

// A project that cannot be opened any more leaves the list.
void CKorProjectApp::OnOpenRecentFile(uint32_t id)
{
    const size_t index = id - ID_FILE_MRU_FILE1;
    if (index >= m_recentFiles.Paths().size()) return;
    const std::string path = m_recentFiles.Paths()[index];  // opening reorders the list
    if (m_template->OpenDocumentFile(path)) return;
    // Refused while a device exchange uses the project: it can be opened later.
    if (NvMaster* master = m_template->Documents().GetMaster(); master && DeviceInUse(*master)) return;
    m_recentFiles.Remove(index);
    m_recentFiles.WriteList();
    ShowRecentFiles();
}

void CKorProjectApp::OnConfigureCommServer()
{
    remote::ChoosePorts(*m_redirProxy, plat::GetMainWindow());
}
