// The requests of 16-bit clients, by type.
#include "COMM/connections/Connection.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/client16/ObjectMap.h"
#include "COMMSRV/client16/SrvWnd.h"
#include "COMMSRV/server/LittleEndian.h"
#include "COMMSRV/server/RedirPorts.h"
#include "COMMSRV/server/SrvResults.h"
#include "WVS/errors/Components.h"
#include "WVS/errors/ErrText.h"

#include <cstring>

using namespace comm;

namespace commsrv {

namespace {

// FieldsPresent tests the same types as bare numbers, so both lists must change together. A type
// added only here is refused before the switch in ExecCopyDataCmd sees it.
enum CopyDataType : BYTE {
    kErrText = 1,
    kClientRegistered = 2,
    kOpenPort = 3,
    kClose = 5,
    kStartOpenJob = 6,
    kStartCloseJob = 7,
    kCancelJob = 8,
    kCreateConn = 9,
    kCloseToo = 10,
    kShareDevice = 11,
    kLockConn = 12,
};

void ReplyDword(DWORD value, DWORD& replyLength, BYTE* reply)
{
    Write32(reply, value);
    replyLength = 4;
}

// Writes the 64-bit handle low half first, the form in which CancelJobCmd reads it back.
void ReplyHandle(const JobHndlTp& h, DWORD& replyLength, BYTE* reply)
{
    const uint64_t value = h.Value();
    Write32(reply, DWORD(value));
    Write32(reply + 4, DWORD(value >> 32));
    replyLength = 8;
}

}  // namespace

// On entry replyLength is the room in reply, on return the number of bytes written. It is zeroed
// early, so a command that fails before it replies reports no reply bytes.
DWORD CSrvWnd::ExecCopyDataCmd(BYTE type, DWORD value, DWORD length, const BYTE* data, DWORD& outValue,
                               DWORD& replyLength, BYTE* reply)
{
    outValue = 0;
    const DWORD capacity = replyLength;
    replyLength = 0;
    // This check lets the command methods read fixed offsets and zero-terminated texts without
    // testing the length themselves.
    if (!FieldsPresent(type, std::span<const BYTE>(data, length)))
        return kBadCopyDataRequest;
    switch (type) {
    case kErrText:
        // The error text is the one reply of variable size and needs the capacity back. The other
        // replies write 4 or 8 bytes without looking at it, so the caller must provide at least 8.
        replyLength = capacity;
        return GetErrTextCmd(data, replyLength, reply);
    case kClientRegistered:
        outValue = m_Ports.Client16Connection() ? 1 : 0;
        return kOk;
    case kOpenPort: return OpenPortCmd(data, replyLength, reply);
    case kClose:
    case kCloseToo: return m_Objects.Close(Read32(data));
    case kStartOpenJob: return StartOpenJobCmd(data, replyLength, reply);
    case kStartCloseJob: return StartCloseJobCmd(data, replyLength, reply);
    case kCancelJob: return CancelJobCmd(data);
    case kCreateConn: return CreateConnCmd(data, replyLength, reply);
    case kShareDevice: return ShareDeviceCmd(data);
    case kLockConn: return LockConnCmd(data);
    default: return kBadCopyDataRequest;
    }
}

DWORD CSrvWnd::GetErrTextCmd(const BYTE* data, DWORD& replyLength, BYTE* reply)
{
    char* text = reinterpret_cast<char*>(reply);
    // The data is a 16-bit language index at offset 0, then the 32-bit error code at offset 2: the
    // 6 bytes that FieldsPresent demands.
    zebutil::GetErrText(Read32(data + 2), text, unsigned(replyLength), zebutil::LanguageOfIndex(Read16(data)));
    // The length includes the terminating zero, so a text of 4 characters gives 5. The capacity
    // must be at least 1, or the subtraction would wrap around.
    replyLength = DWORD(strnlen(text, replyLength - 1) + 1);
    return kOk;
}

DWORD CSrvWnd::OpenPortCmd(const BYTE* data, DWORD& replyLength, BYTE* reply)
{
    DWORD id = 0;
    // All ports opened here share this window's event. The id comes back to the client and names
    // the port in later requests.
    if (DWORD err = m_Objects.OpenPort(reinterpret_cast<const char*>(data), &m_Event, id))
        return err;
    ReplyDword(id, replyLength, reply);
    return kOk;
}

// The data is the port id in 4 bytes, followed by the zero-terminated configuration text.
DWORD CSrvWnd::StartOpenJobCmd(const BYTE* data, DWORD& replyLength, BYTE* reply)
{
    const DWORD id = Read32(data);
    CPortInfo* info = nullptr;
    if (DWORD err = m_Objects.GetPort(id, info))
        return err;
    // This has to precede Recycle, which would otherwise reset the record that a running job still
    // reports to.
    if (info->JobRunning())
        return kJobPending;  // its record is in use
    info->m_Res.Recycle();
    const char* config = reinterpret_cast<const char*>(data + 4);
    if (DWORD err = info->m_pPort->StartOpenJob(info->m_Res, config))
        return err;
    ReplyHandle(info->m_Res.JobHndl(), replyLength, reply);
    // The state and text are set only once the job has started, so a refused start leaves the
    // previous ones in place.
    info->m_JobState = CPortInfo::kOpenPending;
    info->m_JobText = config;
    info->m_pPort->EnableLineClosedNotification(m_Ports.Client16Connection(), id);
    NotifyFinishedJobs();
    return kOk;
}

DWORD CSrvWnd::StartCloseJobCmd(const BYTE* data, DWORD& replyLength, BYTE* reply)
{
    CPortInfo* info = nullptr;
    if (DWORD err = m_Objects.GetPort(Read32(data), info))
        return err;
    if (info->JobRunning())
        return kJobPending;
    // The port's single result record serves open and close jobs alike, hence the same test for a
    // running job before it is reused.
    info->m_Res.Recycle();
    if (DWORD err = info->m_pPort->StartCloseJob(info->m_Res))
        return err;
    ReplyHandle(info->m_Res.JobHndl(), replyLength, reply);
    info->m_JobState = CPortInfo::kClosePending;
    info->m_JobText.clear();
    NotifyFinishedJobs();
    return kOk;
}

DWORD CSrvWnd::CancelJobCmd(const BYTE* data)
{
    // The low half of a job handle doubles as the port id. The bytes 05 00 00 00 02 00 00 00 give
    // the handle 0x200000005, which is looked up on port 5.
    const uint64_t wanted = uint64_t(Read32(data)) | uint64_t(Read32(data + 4)) << 32;
    CPortInfo* info = nullptr;
    // The order matters: info is null when the port is not found. Comparing the whole handle keeps
    // a client from cancelling a different job on the same port.
    if (m_Objects.GetPort(Read32(data), info) != kOk || info->m_Res.JobHndl() != wanted)
        return kNoSuchJob;
    return info->m_Res.CancelJob();
}

DWORD CSrvWnd::CreateConnCmd(const BYTE* data, DWORD& replyLength, BYTE* reply)
{
    // The device address is also the flush value: 16-bit clients know no other.
    const int address = int(Read32(data + 8));
    DWORD id = 0;
    // The fields are the port id at offset 0, the protocol id at 4 and the device address at 8, 12
    // bytes in all.
    if (DWORD err = m_Objects.CreateConn(Read32(data), int(Read32(data + 4)), address, address, id))
        return err;
    ReplyDword(id, replyLength, reply);
    return kOk;
}

DWORD CSrvWnd::ShareDeviceCmd(const BYTE* data)
{
    CConnection* conn = nullptr;
    if (DWORD err = m_Objects.GetConn(Read32(data), conn))
        return err;
    // A 32-bit value at offset 4 is followed by a 16-bit flag at offset 8, where anything but zero
    // counts as true.
    return conn->ShareDevice(int(Read32(data + 4)), m_Ports.Client16Connection(), Read16(data + 8) != 0);
}

DWORD CSrvWnd::LockConnCmd(const BYTE* data)
{
    CConnection* conn = nullptr;
    if (DWORD err = m_Objects.GetConn(Read32(data), conn))
        return err;
    // A nonzero 16-bit flag locks and passes on the result, which may be a refusal; zero unlocks
    // and reports success.
    if (Read16(data + 4) != 0)
        return conn->Lock();
    conn->Unlock();
    return kOk;
}

}  // namespace commsrv
