#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/Thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CConnectionDlg;
class CKorDeviceAccess;
class CKorQDevConnection;
class CPort;
class DeviceTurn;
class KorQTimerClient;
struct DataTransferInfo;

// Kinds of connection configuration; the number is written as "Connection".
enum KorQConnectionTypeTp : int {
    ConnTypeNone = 0,
    ConnTypeProfibusDP = 1,
    ConnTypeSerial = 2,
    ConnTypeModem = 3,
    ConnTypeRedirector = 4,
    ConnTypeFixedSerial = 5,
};

// How the PC reaches one device: its settings in section "KorPCConnection"
// of the device document, its dialog object, the port (shared through the
// connection manager) and the device connection on it, opening and closing,
// and the automatic measured-value transfer.
class ZEB_EXPORT CConnectionCfg {
public:
    static constexpr const char* kSection = "KorPCConnection";
    static constexpr DWORD kAsciiProtocol = 97;
    static constexpr DWORD kProfibusProtocol = 98;

    virtual ~CConnectionCfg();
    CConnectionCfg(const CConnectionCfg&) = delete;
    CConnectionCfg& operator=(const CConnectionCfg&) = delete;

    virtual void Import(const std::string& file) = 0;
    // Non-zero when every key was written.
    virtual int Export(const std::string& file) = 0;
    // The dialog object, made once; its window when a view is registered.
    virtual CConnectionDlg* CreateDlg(void* parent) = 0;
    virtual void TakeDlgValues() = 0;
    virtual KorQConnectionTypeTp GetConnectionType() = 0;
    virtual std::string GetTypeName() = 0;
    virtual CKorQDevConnection* GetConnection() = 0;
    virtual void ReleaseConnection() = 0;
    virtual DWORD Open();
    virtual DWORD Close();
    virtual int GetAddress() { return m_Address; }
    virtual void SetAddress(int address) { m_Address = address; }
    virtual std::string GetDisplayText() = 0;
    virtual DWORD StartAutoTransfer(CKorDeviceAccess* device, DataTransferInfo& info) = 0;
    virtual DWORD StopAutoTransfer() = 0;
    virtual DWORD StartTransferThread();
    virtual void CheckLine() {}
    // The recorder talks at this rate from now on: a kind whose line has a
    // rate makes its connection anew at it. Nothing to follow by default.
    virtual void FollowBaudrate(int) {}
    // The program ends: the transfer's run and every job on the connection
    // end now, and later ones are refused. The device's turn is the device's.
    virtual void CancelForEnd();
    // The device's turn: while the port is a line that devices share, the
    // turn takes the line's with it. Set by the device that holds this.
    void SetDeviceTurn(DeviceTurn* turn);

    CConnectionDlg* GetDlg() const { return m_pDlg.get(); }
    // The dialog object goes; a later CreateDlg makes a new one.
    void DeleteDlg();
    CPort* GetPort() const { return m_pPort; }
    bool TransferRunning() const { return m_TransferRunning; }
    DWORD LastTransferResult() const { return m_LastTransferResult; }
    KorQTimerClient* GetTimerClient() const { return m_pTimerClient; }
    // Whether the last data-transfer thread has ended within ms.
    bool WaitForTransferThread(DWORD ms);

    // How long a stop waits for the background job (10000 ms); tests lower it.
    static void SetStopWaitMs(DWORD ms);
    static DWORD StopWaitMs();

protected:
    CConnectionCfg();

    // The held connection, made when there is none yet.
    CKorQDevConnection* Connection();
    // Writes "Connection" = type; the caller adds its keys.
    int ExportConnectionKey(const std::string& file, int type);

    // The common GetConnection of the kinds with a device connection: the
    // port of the definition, then the connection (protocol, address).
    CKorQDevConnection* MakeConnection(const std::string& definition, int portType, DWORD protocol, int address);
    // The device connection of the kind, not yet initialised.
    virtual CKorQDevConnection* NewDeviceConnection();
    // Destroys the connection, then gives the port back under the name it was got with.
    void ReleaseConnectionAndPort();
    // Gets the port of the definition, counted with one use of the manager; false without one.
    bool TakePort(const std::string& definition, int portType);
    void GivePortBack();

    // The timer-client variant of the automatic transfer.
    DWORD StartTimedTransfer(CKorDeviceAccess* device, DataTransferInfo& info);
    DWORD StopTimedTransfer();
    // Adds and forgets the timer client with the manager's service.
    void RegisterTimerClient(DataTransferInfo& info);
    void RemoveTimerClient();
    // Ends a running data-transfer thread; a destructor calls it before anything goes.
    void EndTransferThread();

    void StatusLine(uint32_t stringId);
    // The status line and, as a second line, the text of the code.
    void StatusLineWithError(uint32_t stringId, DWORD code);

    // The dialog object of the kind, made once: its lists filled, its variables
    // set by fill, the controls showing them, its window under parent.
    template <class Dlg, class Fill>
    CConnectionDlg* CreateDlgOnce(void* parent, Fill fill)
    {
        if (!m_pDlg) {
            auto dlg = std::make_unique<Dlg>();
            dlg->Create();
            fill(*dlg);
            dlg->UpdateData(false);
            dlg->ShowWindow(parent);
            m_pDlg = std::move(dlg);
        }
        return m_pDlg.get();
    }

    std::unique_ptr<CConnectionDlg> m_pDlg;
    CPort* m_pPort = nullptr;                          // released through the manager
    std::string m_PortName;                            // the definition m_pPort was got with
    CKorQDevConnection* m_pConnection = nullptr;       // ended with Destroy
    int m_Address = 3;
    std::unique_ptr<CEvent> m_pTransferEvent;          // manual reset
    DWORD m_BackgroundResult = 0;
    std::atomic<DWORD> m_LastTransferResult{0};
    std::atomic<bool> m_TransferRunning{false};
    KorQTimerClient* m_pTimerClient = nullptr;         // owned by the timer service
    CKorDeviceAccess* m_pDevice = nullptr;

private:
    // One run of the data-transfer thread: it waits for the device's turn.
    void TransferRun();
    // The run on the connection, while it holds the turn.
    DWORD RunOnConnection();
    // Open, login and the background job, while the run holds the turn.
    DWORD RunInTurn(CKorQDevConnection& conn);
    // Closes the port when its line failed, so that the run opens it again.
    void CloseFailedLine();
    // The ended background job's result, logged when it failed; 0 for a stop.
    DWORD JobResult(const std::string& display);
    // Stops the run's background job, cancels the device job of a run that
    // holds the turn and keeps the run from starting one; true once no
    // background job runs.
    bool StopRunJob();
    // Stops the run and waits at most ms for its end, the windows served.
    bool EndRun(DWORD ms);

    // Tells the device's turn the line of the port held now.
    void ShowLineToTurn();

    DeviceTurn* m_pTurn = nullptr;
    std::shared_ptr<DeviceTurn> m_pLineTurn;  // of m_pPort's line
    plat::Thread m_TransferThread;
    std::mutex m_JobLock;  // a run's start of its job against a stop of it
    std::atomic<bool> m_StopRequested{false};
    bool m_RunInTurn = false;  // guarded by m_JobLock: the run holds the device's turn
};
