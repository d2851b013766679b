#pragma once

#include "COMM/jobs/MessageSink.h"
#include "COMM/ports/Port.h"
#include "COMM/ports/ProfiBusBoardApi.h"
#include "COMM/seams/PortFeatures.h"
#include "PLATFORM/sync/Event.h"
#include "PLATFORM/sync/Thread.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CProfiBusDPDLL;

// A port to recorders that sit as DP slaves behind a DP master board: a send
// writes a slave's output area, a receive reads its input area. Besides jobs
// it runs an optimised auto mode of its own on the port thread, and a slave
// monitor on a thread of its own. One port per board.
class ZEB_EXPORT CProfiBusDPPort : public CPort, public COutDataSource {
public:
    static constexpr int kSlaveCount = 126;

    CProfiBusDPPort() = default;
    ~CProfiBusDPPort() override;

    DWORD Init(const char* config) override;
    DWORD StartOpenJob(CommResTp& res, const char* cfg) override;
    DWORD StartCloseJob(CommResTp& res) override;
    DWORD Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int slave) override;
    DWORD Rcv(void* buf, DWORD max, DWORD& got, int slave) override;
    int CancelIO() override { return 1; }
    DWORD Flush(bool send, bool receive, int value) override;
    DWORD MaxIdleTime() override;
    DWORD WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady) override;

    DWORD InitDP(const std::vector<BYTE>* readOnly, const std::vector<BYTE>* readWrite, BYTE board,
                 DWORD idleDelay);
    // The slaves on a board whose ident number is identNumber (-1: all).
    DWORD GetSlaveAddresses(std::vector<BYTE>& list, int identNumber, BYTE board);
    DWORD GetOutData(BYTE slave, void* buf, WORD& len) override;
    DWORD GetSlvStates(BYTE (&states)[kSlaveCount], WORD& len);
    // Watches the slaves' states; a change posts message to window and sets event.
    DWORD StartSlvMonitorCylce(DWORD cycleMs, MessageSink* window, DWORD message, CEvent* event);
    DWORD StopSlvMonitorCycle();
    BYTE SlvOutLen(BYTE slave);

    // Resets every board still claimed and unloads the board library.
    static void ReleaseAPI();
    // Loads lib<name>.so in place of libDPLib.so from the next load on (tests).
    static void UseBoardLibrary(const char* name);

protected:
    // One slave's optimised transfer.
    struct KorQAMStateTp {
        CAutoMode* autoMode = nullptr;
        bool active = false;
        bool stopRequested = false;
        bool initialised = false;
        BYTE counter = 0;
        DWORD sentAt = 0;      // 0: no request in flight
        DWORD pauseUntil = 0;  // 0: no pause
        BYTE replyCount = 0;
        WORD replyCounter = 0;
        DWORD averageMs = 0;   // 0: unknown
    };

    static DWORD LoadDLL();
    bool SlvOnline(BYTE slave);
    static BYTE SlvOutLen(const dpn_interface& request);

    void Do_Opening() override {}  // the port has no intermediate states
    void Do_WaitingForCall() override {}
    void Do_Closing() override {}
    void Do_InitOptAutoMode() override;
    void Do_OptAutoMode(CStackCS& lock, DWORD& waitMs) override;
    bool OptAutoModeActive() override;

    DWORD KorQA_InSlv(BYTE slave, bool& online, const char* name);
    DWORD KorQA_Init(KorQAMStateTp& record, BYTE slave);
    DWORD KorQA_SendRequest(KorQAMStateTp& record, BYTE slave);
    DWORD KorQA_ReadReply(KorQAMStateTp& record, BYTE slave, bool& arrived);
    void KorQA_PostResult(KorQAMStateTp& record);
    void KorQA_Finalize(KorQAMStateTp& record, DWORD& waitMs, bool notOnline);

private:
    // One pass over a slave whose auto mode is attached (connection locked).
    DWORD RunOptRecord(KorQAMStateTp& record, BYTE slave, DWORD& waitMs);
    // Clears the request block for a call about one slave on the port's board.
    void Prepare(BYTE slave, BYTE length, BYTE kind = DPN_SLV_STATE);
    // The DP result of one entry with the port's request block.
    WORD Call(dpn_function* CProfiBusDPDLL::*entry);
    bool DataValid() const;
    void LogFailure(const std::string& what, DWORD code);
    void MonitorThread();

    dpn_interface m_Interface{};
    BYTE m_Reference[2] = {};  // the board reference from dpn_init
    DWORD m_MaxIdleTime = 1000;
    BYTE m_HighestSlave = 0;
    BYTE m_OutLen[kSlaveCount] = {};
    int m_Board = 0;  // the board this port claimed; 0 while none

    std::mutex m_MonitorLock;  // serialises start and stop of the monitor
    DWORD m_MonitorCycle = 0;
    MessageSink* m_pMonitorWindow = nullptr;
    DWORD m_MonitorMessage = 0;
    CEvent* m_pMonitorEvent = nullptr;
    CEvent m_MonitorWake{false, true};
    plat::Thread m_Monitor;
    bool m_MonitorRunning = false;
    std::atomic<bool> m_MonitorStop{false};

    DWORD m_IdleDelay = 1000;
    KorQAMStateTp m_KorQAMStates[kSlaveCount];
};
