#pragma once

#include "COMM/core/CommTypes.h"
#include "COMMSRV/client16/CopyDataFrame.h"
#include "COMMSRV/server/FailurePause.h"
#include "PLATFORM/sync/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace commsrv {

class CObjectMap;
class CRedirPorts;

// The server's face to 16-bit clients: a stream socket named after the
// server window in the runtime folder, which takes the window's requests.
// Its requests run on the server thread, one at a time, between its waits.
class CSrvWnd {
public:
    CSrvWnd(CRedirPorts& ports, CObjectMap& objects);
    ~CSrvWnd();
    CSrvWnd(const CSrvWnd&) = delete;
    CSrvWnd& operator=(const CSrvWnd&) = delete;

    bool Created() const { return m_Listener >= 0; }
    // Why the socket could not be made: its path and the reason.
    const std::string& ListenFailure() const { return m_ListenFailure; }
    // Set when a port of a client's ends its job.
    CEvent& Event() { return m_Event; }

    // The descriptors of the socket and its clients, for the thread's wait;
    // the socket is left out while accepting pauses.
    void AddWaitFds(std::vector<plat::WaitFd>& fds) const;
    // How long the thread's wait may last, at most cap: until accepting resumes.
    DWORD WaitMs(DWORD cap) const { return m_AcceptPause.WaitMs(cap); }
    // Accepts (when the wait found the socket readable), reads, runs complete
    // requests and writes what is due; never blocks. waited: the descriptors
    // of the wait with what it found.
    void ServeClients(const std::vector<plat::WaitFd>& waited);

    // One request: the result word, and the encoded reply in encoded.
    DWORD OnCopyData(const CopyDataRequest& request, std::string& encoded);
    void NotifyFinishedJobs();

private:
    struct Client;

    DWORD ExecCopyDataCmd(BYTE type, DWORD value, DWORD length, const BYTE* data, DWORD& outValue,
                          DWORD& replyLength, BYTE* reply);
    DWORD GetErrTextCmd(const BYTE* data, DWORD& replyLength, BYTE* reply);
    DWORD OpenPortCmd(const BYTE* data, DWORD& replyLength, BYTE* reply);
    DWORD StartOpenJobCmd(const BYTE* data, DWORD& replyLength, BYTE* reply);
    DWORD StartCloseJobCmd(const BYTE* data, DWORD& replyLength, BYTE* reply);
    DWORD CancelJobCmd(const BYTE* data);
    DWORD CreateConnCmd(const BYTE* data, DWORD& replyLength, BYTE* reply);
    DWORD ShareDeviceCmd(const BYTE* data);
    DWORD LockConnCmd(const BYTE* data);

    void Accept();
    // False when the client is to go.
    bool Serve(Client& client);

    CRedirPorts& m_Ports;
    CObjectMap& m_Objects;
    CEvent m_Event{false, false};
    int m_Listener = -1;
    std::string m_Path;
    std::string m_ListenFailure;
    // Out of descriptors the socket stays readable while accept fails.
    CFailurePause m_AcceptPause{std::chrono::milliseconds(100)};
    std::vector<std::unique_ptr<Client>> m_Clients;
};

}  // namespace commsrv
