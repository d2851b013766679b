#pragma once

#include "COMM/core/CommTypes.h"
#include "COMMSRV/server/RPEntry.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CEvent;
class CGlbMem;
class CPort;
class CRedirConnection;

namespace commsrv {

class CObjectMap;

// The server's redirector port entries in creation order. Everything runs on
// the server thread; the lock guards what other threads may look at.
class CRedirPorts {
public:
    // The object map is closed when the 16-bit client's entry goes.
    explicit CRedirPorts(CObjectMap& objects);
    ~CRedirPorts();
    CRedirPorts(const CRedirPorts&) = delete;
    CRedirPorts& operator=(const CRedirPorts&) = delete;

    // Opens the port of text ("NAME(config)") and starts arming its wait; 0
    // and the entry (still arming when its port does not wait at once), or
    // the failing code.
    DWORD Add(const std::string& text, CEvent* event, CRPEntry::Kind kind, CRedirConnection* owner,
              CRPEntry*& entry);
    // The same for a port the caller made and initialised; text names it.
    DWORD Add(const std::string& text, std::unique_ptr<CPort> port, CEvent* event, CRPEntry::Kind kind,
              CRedirConnection* owner, CRPEntry*& entry);
    void Remove(CRPEntry* entry);
    void RemoveAll();
    // The first entry that accepted a call, or null. A client's port that
    // could not take its call waits for the next one (the system port's
    // loss is the server thread's to handle).
    CRPEntry* AcceptCalls();
    // The next entry, after the one polled last, whose connection has a
    // request (id != 0) or reports its line broken (lineCode != 0); null when none.
    CRPEntry* PollEntries(DWORD& lineCode, WORD& id, std::unique_ptr<CGlbMem>& request);
    // The next entry whose arm has its outcome (result), or null. A line
    // whose close ended is armed again on the way.
    CRPEntry* NextEndedArm(DWORD& result);
    // Milliseconds until the first arm or close in progress times out, at most cap.
    DWORD ArmWaitMs(DWORD cap) const;
    // The first entry whose owner is the connection of no other entry.
    CRPEntry* FindOrphanEntry();
    // Removes the entries that conn asked for (none for null).
    void RemoveOwnedBy(const CRedirConnection* conn);
    // Closes an entry after a broken line; its wait is armed again once the
    // line is closed, at once when it needs no close. A failure notes the
    // retry time.
    void ResetEntry(CRPEntry* entry);
    void IncreaseShutdownTimeout(CRedirConnection* conn);
    void Set16BitClient(CRedirConnection* conn);

    // The marked entry's connection, or null.
    CRedirConnection* Client16Connection();
    CRPEntry* FindById(DWORD id);
    // Whether conn is the connection of an entry other than except.
    bool IsEntryConnection(const CRedirConnection* conn, const CRPEntry* except);
    const std::vector<std::unique_ptr<CRPEntry>>& Entries() const { return m_Entries; }
    // Safe from any thread.
    size_t Count();

private:
    void ClearMark(CRPEntry* entry);
    // conn goes: no arm answers it any more.
    void ForgetRepliesTo(const CRedirConnection* conn);
    // Arms the entry's wait again; a failure notes the retry time.
    void Rearm(CRPEntry* entry);

    CObjectMap& m_Objects;
    std::recursive_mutex m_Lock;
    std::vector<std::unique_ptr<CRPEntry>> m_Entries;
    size_t m_LastPolled = 0;
    CRPEntry* m_p16BitClient = nullptr;
};

}  // namespace commsrv
