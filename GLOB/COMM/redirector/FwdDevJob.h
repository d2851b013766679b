#pragma once

#include "COMM/jobs/CommRes.h"
#include "PLATFORM/sync/Event.h"

#include <memory>
#include <string>

class CConnection;
class CEvent;

// A device job that a redirector connection runs for its peer on a local
// device connection. Its record's event is the port event of the redirector
// connection's port, so that the transfer job wakes when the device job ends;
// its own end event tells the end to whoever else awaits it.
struct FwdDevJobTp {
    // Throws std::system_error when no descriptor is left for its event.
    FwdDevJobTp(WORD id, CConnection* target, CEvent* portEvent);
    // Deletes the received request file and the result file the reply carried.
    ~FwdDevJobTp();
    FwdDevJobTp(const FwdDevJobTp&) = delete;
    FwdDevJobTp& operator=(const FwdDevJobTp&) = delete;

    // Whether the device job has ended (its record may be read then).
    bool Ended() const;
    // Waits until the end of a started job has let go of the record: only
    // then may it be freed. A job ends in bounded time once cancelled.
    void AwaitEnd();

    WORD id;
    CConnection* target;  // not owned
    DWORD callerWord = 0;
    CEvent ended{false, true};
    CommResTp res;
    std::unique_ptr<CGlbMem> data;
    std::string fileName;
};
