#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/CommRes.h"

#include <chrono>
#include <memory>
#include <string>

class CEvent;
class CPort;
class CRedirConnection;

namespace commsrv {

// One redirector server port: a port that waits for a call, and the
// redirector connection of the call it accepted.
class CRPEntry {
public:
    enum Kind { kSystemPort = 0, kClientPort = 1 };

    // Takes the port; registers the entry's id.
    CRPEntry(std::string text, std::unique_ptr<CPort> port, CEvent* event, Kind kind, CRedirConnection* owner);
    ~CRPEntry();
    CRPEntry(const CRPEntry&) = delete;
    CRPEntry& operator=(const CRPEntry&) = delete;

    // Starts arming the wait for a call (a connection is destroyed first);
    // the port's error when it cannot start. A port that waits at once is
    // armed on return; a modem's line is armed once its modem took the
    // set-up: ArmEnded tells.
    DWORD InitiateWaitForCall();
    // The arm has its outcome: result 0 once the port waits, its error, or
    // 0xE00C9 when 20000 ms passed without either. True once per arm.
    bool ArmEnded(DWORD& result);
    bool Arming() const { return m_Arming; }
    // Milliseconds until an arm, or the close of a line before its re-arm,
    // times out, at most cap.
    DWORD ArmWaitMs(DWORD cap) const;
    // Never armed yet: a port a client asked for that is not there yet.
    bool NeverArmed() const { return m_NeverArmed; }
    // The owner's open command that is answered once the arm ended (0: none).
    WORD ReplyId() const { return m_ReplyId; }
    void SetReplyId(WORD id) { m_ReplyId = id; }
    // A call arrived: makes the server's redirector connection on it.
    // 0 with accepted false while the port still waits.
    DWORD AcceptCall(bool& accepted);
    // Not 0 when the last AcceptCall found the wait failed, or could not take
    // the call (no descriptors for the connection, say): that code. Cleared
    // by a new wait.
    DWORD LostCall() const { return m_LostCall; }
    // The last AcceptCall took a call but could not set up its connection:
    // it started closing the line, so no caller is left on it. Cleared by a
    // new wait.
    bool CallRefused() const { return m_CallRefused; }
    // Only when the port's line broke: destroys the connection and starts
    // closing the port; true when it did.
    bool CloseAfterLineBreak();
    // A close started here runs (a modem hangs up in seconds, or never).
    bool Closing() const { return m_Closing; }
    // The close has its outcome, or 10000 ms passed without: the line may be
    // armed again. True once per close.
    bool CloseEnded();
    // The wait failed and is not running (status outside the waiting range,
    // end result neither busy nor 0).
    bool WaitFailed() const;
    // The connection's reason not to be destroyed (0: none, or no connection).
    DWORD DestroyReason() const;
    // The caller waits on the server: a request of its own not answered yet,
    // or a reply not yet taken off the line.
    bool OwesPeer();
    void StopDataTransfer();

    DWORD Id() const { return m_Id; }
    const std::string& Text() const { return m_Text; }
    Kind GetKind() const { return m_Kind; }
    CRedirConnection* Connection() const { return m_pConn; }
    CRedirConnection* Owner() const { return m_pOwner; }
    bool Marked() const { return m_16BitClient; }
    void SetMarked(bool marked) { m_16BitClient = marked; }
    DWORD RetryTime() const { return m_RetryTime; }
    void SetRetryTime(DWORD tick) { m_RetryTime = tick; }
    DWORD ConnectTime() const { return m_ConnectTime; }
    void SetConnectTime(DWORD tick) { m_ConnectTime = tick; }

private:
    bool Waiting() const;
    // The end result of the port's job; busy while it runs.
    DWORD JobEndResult() const;
    using Clock = std::chrono::steady_clock;
    Clock::time_point ArmDeadline() const;
    Clock::time_point CloseDeadline() const;
    void DestroyConnection();
    // Destroys the connection and starts closing the port; CloseEnded tells
    // when it is done.
    void CloseLine();

    std::string m_Text;
    DWORD m_Status = 0;  // the job's caller word
    CEvent* m_pEvent;
    CommResTp m_Res;     // outlives the port, whose thread writes it
    std::unique_ptr<CPort> m_pPort;
    CRedirConnection* m_pConn = nullptr;  // on the port, which deletes it
    Kind m_Kind;
    CRedirConnection* m_pOwner;
    DWORD m_RetryTime = 0;
    DWORD m_ConnectTime = 0;
    bool m_16BitClient = false;
    DWORD m_LostCall = 0;
    bool m_CallRefused = false;
    bool m_Arming = false;
    Clock::time_point m_ArmStart{};
    bool m_Closing = false;
    Clock::time_point m_CloseStart{};
    bool m_NeverArmed = true;
    WORD m_ReplyId = 0;
    DWORD m_Id = 0;
};

}  // namespace commsrv
