#pragma once

#include "KORPROJECT/app/core/app/RecentFileList.h"
#include "KORPROJECT/app/core/frame/DiagnosticCommands.h"
#include "KORPROJECT/app/core/startup/AutomationEnd.h"
#include "KORPROJECT/app/core/startup/CommandLine.h"
#include "KORPROJECT/app/ui/app/AppCommands.h"
#include "KORPROJECT/app/ui/app/ProjectTemplate.h"
#include "KORPROJECT/project/ProjectList.h"
#include "KORPROJECT/remote/DeviceHandlers.h"
#include "KORPROJECT/remote/ProjectHandlers.h"
#include "KORPROJECT/remote/RecordingHandlers.h"
#include "KORPROJECT/remote/RedirSrvProxy.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/SoftwareState.h"
#include "KORPROJECT/remote/TransferHandlers.h"
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/system/ProgramClaim.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMainFrame;
class QApplication;
class QSocketNotifier;
class DeviceMgr;
class QTimer;

namespace plat {
class StopSignals;
}
namespace remote {
class ExchangeEnds;
class ExchangesBesideTheLoop;
class GuiHandOver;
class TirOLEDataTransferService;
}  // namespace remote

// The program's one application object: it owns the QApplication, brings the
// services up in their fixed order (InitInstance), runs the event loop and
// takes them down again (ExitInstance). It answers the application's commands.
class CKorProjectApp : public CAppCommands {
public:
    enum : uint32_t {
        ID_FILE_NEW = 57600,
        ID_FILE_OPEN = 57601,
        ID_FILE_MRU_FILE1 = 57616,
        kIdConfigureCommServer = 32838,
        // The tool bar's buttons besides new and open.
        kIdFileSave = 57603,
        kIdFilePrint = 57607,
        kIdStartTransfer = 32793,
        kIdStopTransfer = 32794,
    };

    struct Options {
        // The command line after the program's name; none: the QApplication's,
        // without the options Qt took.
        std::optional<std::vector<std::string>> args;
        // Makes the document template; the stand-in when empty.
        std::function<std::unique_ptr<ProjectTemplate>()> makeTemplate;
        // The bus of the automation object; empty: the session bus.
        QString busAddress;
        // Tests shorten the waits.
        uint32_t automationIdleMs = korproject::AutomationEndRule::kIdleMs;
        remote::RedirProxyWaits proxyWaits;
    };

    // Makes the QApplication unless one exists (tests make their own).
    CKorProjectApp(int& argc, char** argv, Options options);
    ~CKorProjectApp() override;

    // InitInstance, the event loop, ExitInstance; the program's exit status.
    int Run();
    // SIGTERM and SIGINT end the program without asking anybody.
    void WatchStopSignals(plat::StopSignals& stopSignals);

    // True to run the event loop, false to end the program.
    bool InitInstance();
    // The exit status.
    int ExitInstance();

    void LoadLanguage(const std::string& language);
    // The project goes into the known projects first, then to the top of the
    // File menu's list.
    void AddToRecentFileList(const std::string& path);
    std::unique_ptr<CFont> CreatePrintFont() const;
    ProjectList& GetProjectList() { return m_projectList; }
    // The registry of device managers; the device library's is index 0.
    static DeviceMgr* GetDeviceMgr();

    CMainFrame* Frame() const { return m_frame.get(); }
    remote::RequestDispatcher& Dispatcher() { return m_dispatcher; }
    remote::GuiHandOver& HandOver() { return *m_handOver; }
    const korproject::CCommandLineInfo& CommandLine() const { return m_cmdInfo; }

private:
    void StartProfileAndLog();
    bool ClaimOrHandOver();
    void WatchHandOvers();
    void TakeHandOvers();
    // A dropped or handed-over project file.
    void OpenWhenIdle(const std::string& path);
    void StartLanguage();
    bool CheckCommandLine();
    void CreateFrameAndTemplate();
    void HoldWhileEditingWindowsOpen();
    bool ConnectBus();
    void RegisterDeviceManager();
    void ReleaseDeviceManagers();
    void RegisterRequestHandlers();
    // The frame's diagnostic commands call the remote request handlers directly.
    uint32_t RunRequestHandler(korproject::RequestHandlerId handler, CGlbMem& request, CGlbMem& reply);
    using DeviceHandler = void (remote::DeviceHandlers::*)(CGlbMem&, CGlbMem&, remote::RequestDone);
    uint32_t RunDeviceHandler(DeviceHandler handler, CGlbMem& request);
    void StartRedirector();
    bool RegisterAutomationObject();
    void WatchAutomationEnd();
    bool ProcessShellCommand();
    bool CanCloseFrame() const;
    // Ends the remote callers' device exchanges and answers them: the program ends.
    void StopExchanges();
    void ResumeExchanges();
    void OnStopSignal();
    void EndOnStopSignal();
    static void ShowNoMoreBoxes();
    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(uint32_t id);
    void OnConfigureCommServer();
    void ShowRecentFiles();
    void ShowToolBarImages();

    // Declared in the order they may go: the destructor takes them down in
    // reverse, the QApplication last.
    std::unique_ptr<QApplication> m_qtApp;
    Options m_options;
    korproject::CCommandLineInfo m_cmdInfo;
    bool m_runAutomated = false;
    int m_exitCode = 1;                // a start that ends early failed, unless it printed
    bool m_redirectorStarted = false;  // only ExitInstance reads it
    bool m_loopRuns = false;
    bool m_stopRequested = false;

    LOGFONT m_printFont{};
    bool m_languageLoaded = false;
    ProjectList m_projectList{"ProjectFiles"};
    korproject::CRecentFileList m_recentFiles;
    remote::RequestDispatcher m_dispatcher;
    std::unique_ptr<remote::GuiHandOver> m_handOver;
    std::unique_ptr<remote::ExchangesBesideTheLoop> m_exchanges;
    std::unique_ptr<remote::ExchangeEnds> m_exchangeEnds;
    std::unique_ptr<remote::ProjectHandlers> m_projectHandlers;
    std::unique_ptr<remote::SoftwareStateHandler> m_softwareState;
    std::unique_ptr<remote::DeviceHandlers> m_deviceHandlers;
    std::unique_ptr<remote::TransferHandlers> m_transferHandlers;
    std::unique_ptr<remote::RecordingHandlers> m_recordingHandlers;
    std::unique_ptr<ProjectTemplate> m_template;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<remote::RedirSrvProxy> m_redirProxy;
    std::optional<QDBusConnection> m_bus;
    std::unique_ptr<remote::TirOLEDataTransferService> m_automation;
    std::unique_ptr<QTimer> m_automationEnd;
    std::unique_ptr<QSocketNotifier> m_stopNotifier;
    plat::StopSignals* m_stopSignals = nullptr;
    plat::ProgramClaim m_claim;
    std::unique_ptr<QSocketNotifier> m_handOvers;
    std::unique_ptr<QTimer> m_handOverRetry;
};
