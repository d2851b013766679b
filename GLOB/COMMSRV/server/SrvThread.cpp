#include "COMMSRV/server/SrvThread.h"

#include "COMM/config/PropertyMap.h"
#include "COMM/ports/DLSocket.h"
#include "COMM/ports/TCPPort.h"
#include "COMM/redirector/RedirPort.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMMSRV/client16/ObjectMap.h"
#include "COMMSRV/client16/SrvWnd.h"
#include "COMMSRV/server/RedirCmd.h"
#include "COMMSRV/server/RedirPorts.h"
#include "COMMSRV/server/SilentCalls.h"
#include "COMMSRV/server/SrvResults.h"
#include "COMMSRV/server/SrvTicks.h"
#include "PLATFORM/memory/FreeMemory.h"
#include "PLATFORM/system/Descriptors.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

using namespace comm;

namespace commsrv {

namespace {

constexpr DWORD kLoopWaitMs = 10000;
constexpr DWORD kHousekeepingMs = 60000;
constexpr DWORD kIdleMs = 599999;
constexpr DWORD kRearmMs = 59999;
constexpr DWORD kNoPortId = 0xFFFFFFFF;
// Descriptors kept free for the next calls: a call costs 7 (its socket, its
// port's and connection's events), the next system port as many again.
constexpr size_t kDescriptorReserve = 32;
// What one call may cost at most, with what its clients may open: looking
// up the descriptors is a scan, done again only once the calls since may
// have used up the room it found.
constexpr size_t kDescriptorsPerCall = 16;
// Calls taken in one pass at most: a flood of calls leaves the clients
// already connected their turn.
constexpr size_t kCallsPerPass = 64;
constexpr const char* kSystemPortText = "CRedirPort()";
constexpr const char* kSystemPortClass = "CRedirPort";

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ErrText(DWORD code)
{
    return zebutil::GetErrText(code, zebutil::LangDefault);
}

void LogOpenFailure(const std::string& text, DWORD code)
{
    zebutil::LogErr("ZebCommSrv - failed to create user requested port %s - ErrCode: %i (%s).", text.c_str(),
                    int(code), ErrText(code).c_str());
}

}  // namespace

CSrvThread::CSrvThread(bool keepRunning, std::function<void()> giveBack)
    : m_KeepRunning(keepRunning), m_pObjects(std::make_unique<CObjectMap>()),
      m_pPorts(std::make_unique<CRedirPorts>(*m_pObjects)), m_GiveBack(std::move(giveBack))
{
}

CSrvThread::~CSrvThread()
{
    Stop();
    Join();
}

void CSrvThread::Start()
{
    if (m_Thread.joinable())
        return;
    // A load's memory goes back once the load is gone.
    plat::ReturnFreedMemoryPromptly();
    m_Thread = std::thread([this] { Run(); });
    m_Ready.Wait(INFINITE);  // bounded: the system port waits at once, a modem line is not waited for
}

void CSrvThread::Stop()
{
    m_Stopping = true;
    m_StopEvent.SetEvent();
}

uint32_t CSrvThread::StopSrvThread(DWORD ms)
{
    Stop();
    return m_Ended.Wait(ms);
}

void CSrvThread::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

size_t CSrvThread::EntryCount()
{
    return m_pPorts->Count();
}

void CSrvThread::Run()
{
    InitInstance();
    // Without its socket the server fails at once: no port to take calls.
    if (m_pWnd->Created())
        AcceptPendingCalls();
    m_StartFailure = StartFailureText(m_SystemPortError);
    m_Ready.SetEvent();
    for (bool serving = m_StartFailure.empty(); serving;) {
        // Out of descriptors or memory, a pass is given up; the clients it
        // did not serve are served by the next one.
        try {
            serving = OnIdle();
        } catch (const std::system_error& e) {
            zebutil::LogErr("ZebCommSrv - server pass given up: %s.", e.what());
        } catch (const std::bad_alloc&) {
            zebutil::LogErr("ZebCommSrv - server pass given up: out of memory.");
        }
    }
    ExitInstance();
    m_Ended.SetEvent();
}

std::string CSrvThread::StartFailureText(DWORD systemPortError) const
{
    if (!m_pWnd->Created())
        return m_pWnd->ListenFailure();
    if (m_pSystemPort)
        return {};
    const int wsa = CDLSocket::GetLastError();
    return "TCP port " + std::to_string(CRedirPort::RedirServiceID()) + ": " +
           (wsa != 0 ? CDLSocket::ErrorText(wsa) : ErrText(systemPortError));
}

void CSrvThread::InitInstance()
{
    m_pWnd = std::make_unique<CSrvWnd>(*m_pPorts, *m_pObjects);
    m_NextHousekeeping = StoredTick(Now() + kHousekeepingMs);
    m_NextSilenceCheck = StoredNow();
}

void CSrvThread::ExitInstance()
{
    LogCallersGone(true);
    m_pWnd.reset();
    m_pObjects->CloseAll();
    m_pPorts->RemoveAll();
    m_pSystemPort = nullptr;
}

bool CSrvThread::OnIdle()
{
    ++m_LoopRounds;
    TakeArmOutcomes();
    AcceptPendingCalls();
    if (TimeHasCome(m_NextSilenceCheck))
        CloseSilentCalls();
    if (TimeHasCome(m_NextHousekeeping)) {
        RemoveIdleEntry();
        RemoveOrphanEntries();
        RearmFailedWaits();
        LogCallersGone(false);
        m_GiveBack.Ask();
        m_NextHousekeeping = StoredTick(Now() + kHousekeepingMs);
    }
    if (m_LoadEbb.Calls(m_pPorts->Entries().size()))
        m_GiveBack.Ask();
    const uint32_t which = WaitForWork();
    if (which == WAIT_OBJECT_0 || m_Stopping)
        return false;
    m_pWnd->NotifyFinishedJobs();
    m_pWnd->ServeClients(m_Waited);
    if (which == WAIT_OBJECT_0 + 2)
        return true;  // a job of a client's port ended: nothing for the entries
    ServeEntries();
    return true;
}

void CSrvThread::AcceptPendingCalls()
{
    size_t callsCame = 0;
    for (size_t taken = 0;; ++taken) {
        if (taken == kCallsPerPass) {
            m_Wake.SetEvent();  // the rest in the next pass
            break;
        }
        if (!m_pSystemPort && !m_SystemPortPause.Paused())
            CreateSystemPort();
        CRPEntry* accepted = m_pPorts->AcceptCalls();
        if (!accepted) {
            if (RearmAfterCallerWent())
                continue;
            break;
        }
        m_HadConnection = true;
        ++callsCame;
        // The system port always waits for the next caller.
        if (accepted == m_pSystemPort) {
            m_pSystemPort = nullptr;
            m_SystemPortPause.Succeeded();
        }
    }
    DropLostSystemPort();
    if (callsCame != 0)
        m_NextSilenceCheck = StoredNow();  // the new calls' time runs
    m_CallsBeforeDescriptorLook -= std::min(m_CallsBeforeDescriptorLook, callsCame);
    // Without a system port the descriptors may have run out.
    if ((m_CallsBeforeDescriptorLook == 0 || !m_pSystemPort) && MakeRoomForCalls())
        m_SystemPortPause.Resume();
}

bool CSrvThread::MakeRoomForCalls()
{
    size_t closed = 0;
    std::optional<size_t> free = plat::FreeDescriptors();
    while (free && *free < kDescriptorReserve) {
        CRPEntry* idle = CallToMakeRoom(*m_pPorts);
        if (!idle)
            break;
        m_pPorts->Remove(idle);
        ++closed;
        free = plat::FreeDescriptors();
    }
    // One line for the calls closed together: a flood of calls writes no line each.
    if (closed != 0) {
        zebutil::LogErr("ZebCommSrv - descriptors run short: closed %zu calls at the TCP port, idle longest first.",
                        closed);
        LastClientMayBeGone();
    }
    // A count that failed is no shortage: no call is closed on it.
    if (!free && !m_DescriptorsUncounted)
        zebutil::LogErr("ZebCommSrv - cannot count the free descriptors; no call is closed to make room.");
    m_DescriptorsUncounted = !free;
    const size_t room = free.value_or(0);
    m_CallsBeforeDescriptorLook = room > kDescriptorReserve ? (room - kDescriptorReserve) / kDescriptorsPerCall : 0;
    return closed != 0;
}

void CSrvThread::CloseSilentCalls()
{
    std::string why;
    DWORD nextMs = INFINITE;
    while (CRPEntry* silent = FindSilentCall(*m_pPorts, why, nextMs))
        CloseCall(silent, why.c_str());
    // A call that begins a packet later is looked at in time too.
    nextMs = std::min({nextMs, DWORD(CallSilenceWaits().insidePacketMs) / 2, kLoopWaitMs});
    m_NextSilenceCheck = StoredTick(Now() + nextMs);
}

void CSrvThread::CloseCall(CRPEntry* entry, const char* why)
{
    zebutil::LogErr("ZebCommSrv - closed the connection at server port %s: %s.", entry->Text().c_str(), why);
    m_pPorts->Remove(entry);
    LastClientMayBeGone();
}

void CSrvThread::LastClientMayBeGone()
{
    StopWhenLastClientGone();
    // The load is gone: so is the memory it took.
    if (m_pPorts->Entries().size() <= (m_pSystemPort ? 1u : 0u))
        m_GiveBack.Ask();
}

void CSrvThread::CreateSystemPort()
{
    // The server is what a redirector port looks for before it starts: its
    // own port does not look (it would wait on the socket it alone accepts on).
    CPort* port = nullptr;
    m_SystemPortError = CPort::CreateAndInitPort(kSystemPortClass, "UseRemoteRedirSrv=1", port);
    if (m_SystemPortError == kOk)
        m_SystemPortError = m_pPorts->Add(kSystemPortText, std::unique_ptr<CPort>(port), &m_Wake,
                                          CRPEntry::kSystemPort, nullptr, m_pSystemPort);
    if (m_SystemPortError != kOk && m_SystemPortPause.Failed())
        zebutil::LogErr("ZebCommSrv - failed to create system port - ErrCode: %i (%s).", int(m_SystemPortError),
                        ErrText(m_SystemPortError).c_str());
}

void CSrvThread::DropLostSystemPort()
{
    const DWORD err = m_pSystemPort ? m_pSystemPort->LostCall() : kOk;
    if (err == kOk)
        return;
    // Out of descriptors the next port would lose its call at once: it waits.
    if (m_SystemPortPause.Failed())
        zebutil::LogErr("ZebCommSrv - the system port lost a call - ErrCode: %i (%s).", int(err), ErrText(err).c_str());
    m_pPorts->Remove(m_pSystemPort);
    m_pSystemPort = nullptr;
}

bool CSrvThread::RearmAfterCallerWent()
{
    // Its line is closed already; the port itself is fine.
    if (!m_pSystemPort || !CallerWentFirst(m_pSystemPort->LostCall()))
        return false;
    ++m_CallersGone;
    // A port still closing the line cannot wait yet: a new one takes its place.
    if (m_pSystemPort->InitiateWaitForCall() != kOk) {
        m_pPorts->Remove(m_pSystemPort);
        m_pSystemPort = nullptr;
    }
    return true;
}

void CSrvThread::LogCallersGone(bool last)
{
    m_CallersGone += CTCPPort::TakeCallsEndedUnasked();
    const bool lineDue = last || m_LastCallersLine == 0 || MoreThanPassed(m_LastCallersLine, kHousekeepingMs - 1);
    if (m_CallersGone == 0 || !lineDue)
        return;
    zebutil::LogErr("ZebCommSrv - closed %zu calls at the system port whose caller went before they were set up.",
                    m_CallersGone);
    m_CallersGone = 0;
    m_LastCallersLine = StoredNow();
}

uint32_t CSrvThread::WaitForWork()
{
    // The stop event first: a busy wake event must not hide it.
    CEvent* events[] = {&m_StopEvent, &m_Wake, &m_pWnd->Event()};
    m_Waited.clear();
    m_pWnd->AddWaitFds(m_Waited);
    DWORD ms = m_pWnd->WaitMs(kLoopWaitMs);
    if (!m_pSystemPort)
        ms = m_SystemPortPause.WaitMs(ms);
    const int32_t untilSilenceCheck = int32_t(m_NextSilenceCheck - Now());
    ms = std::min(ms, untilSilenceCheck > 0 ? DWORD(untilSilenceCheck) : 0u);
    ms = m_pPorts->ArmWaitMs(ms);
    ms = m_LoadEbb.WaitMs(ms);
    return plat::WaitForAny(events, m_Waited, ms);
}

void CSrvThread::ServeEntries()
{
    // One turn: each connection in turn gets one request served (the polls
    // go round), then the loop accepts and serves the other clients again.
    const size_t count = m_pPorts->Entries().size();
    for (size_t turn = count; turn > 0; --turn) {
        DWORD lineCode = kOk;
        WORD id = 0;
        std::unique_ptr<CGlbMem> request;
        CRPEntry* entry = m_pPorts->PollEntries(lineCode, id, request);
        if (!entry)
            return;
        if (lineCode != kOk) {
            LineBroken(entry);
            continue;
        }
        CRedirConnection* conn = entry->Connection();
        std::unique_ptr<CGlbMem> reply;
        const DWORD result = ExecRedirCmd(*this, conn, id, std::move(request), reply);
        if (result != kReplyWhenArmed)
            conn->SendReply(id, result, std::move(reply));
    }
    // A full turn may have left work: the next one comes at once.
    if (count != 0)
        m_Wake.SetEvent();
}

void CSrvThread::LineBroken(CRPEntry* entry)
{
    entry->StopDataTransfer();
    const bool ownerGone =
        entry->GetKind() == CRPEntry::kClientPort && !m_pPorts->IsEntryConnection(entry->Owner(), entry);
    if (entry->GetKind() == CRPEntry::kSystemPort || ownerGone) {
        // The ports the caller asked for go with it.
        m_pPorts->RemoveOwnedBy(entry->Connection());
        m_pPorts->Remove(entry);
        LastClientMayBeGone();
        HousekeepSoon();
        return;
    }
    m_pPorts->ResetEntry(entry);
}

void CSrvThread::HousekeepSoon()
{
    if (m_EarlyHousekeeping != 0 && !MoreThanPassed(m_EarlyHousekeeping, kHousekeepingMs))
        return;
    m_EarlyHousekeeping = StoredNow();
    m_NextHousekeeping = m_EarlyHousekeeping;
}

DWORD CSrvThread::OpenUserPort(CRedirConnection* conn, WORD requestId, const std::string& text, DWORD& id)
{
    id = kNoPortId;
    std::string name, config;
    ParsePortAndConfig(text.c_str(), name, config);
    const std::string upper = Upper(name);
    if (upper.find("TCP") != std::string::npos || upper.find("REDIR") != std::string::npos)
        return kOk;  // the system port serves those
    CRPEntry* entry = nullptr;
    DWORD err = m_pPorts->Add(text, &m_Wake, CRPEntry::kClientPort, conn, entry);
    if (err != kOk) {
        LogOpenFailure(text, err);
        return err;
    }
    if (entry->Arming()) {
        // A modem takes its set-up in seconds, or never: the server goes on.
        entry->SetReplyId(requestId);
        return kReplyWhenArmed;
    }
    id = entry->Id();
    return kOk;
}

void CSrvThread::TakeArmOutcomes()
{
    DWORD result = kOk;
    while (CRPEntry* entry = m_pPorts->NextEndedArm(result)) {
        const WORD requestId = entry->ReplyId();
        entry->SetReplyId(0);
        CRedirConnection* owner = entry->Owner();
        const DWORD portId = entry->Id();
        if (result != kOk)
            ArmFailed(entry, result);
        if (requestId == 0)
            continue;
        std::unique_ptr<CGlbMem> reply;
        if (result == kOk)
            result = OpenUserPortReply(portId, reply);
        owner->SendReply(requestId, result, std::move(reply));
    }
}

void CSrvThread::ArmFailed(CRPEntry* entry, DWORD result)
{
    if (entry->GetKind() == CRPEntry::kSystemPort || !entry->NeverArmed()) {
        entry->SetRetryTime(StoredNow());
        return;
    }
    // The port a client asked for is not made.
    LogOpenFailure(entry->Text(), result);
    m_pPorts->Remove(entry);
}

DWORD CSrvThread::CloseUserPort(CRedirConnection* conn, DWORD id, bool force)
{
    CRPEntry* entry = id == kNoPortId ? nullptr : m_pPorts->FindById(id);
    if (!entry)
        return kOk;
    if (entry->Owner() != conn)
        return kRedirWaitOwnedElsewhere;
    const DWORD reason = entry->DestroyReason();
    if (!force && reason != kOk)
        return reason;
    m_pPorts->Remove(entry);
    return kOk;
}

void CSrvThread::RemoveIdleEntry()
{
    for (auto& entry : m_pPorts->Entries()) {
        if (entry->Connection() && entry->ConnectTime() != 0 && !entry->Marked() &&
            MoreThanPassed(entry->ConnectTime(), kIdleMs)) {
            m_pPorts->Remove(entry.get());
            return;
        }
    }
}

void CSrvThread::RemoveOrphanEntries()
{
    while (CRPEntry* orphan = m_pPorts->FindOrphanEntry())
        m_pPorts->Remove(orphan);
    StopWhenLastClientGone();
}

void CSrvThread::StopWhenLastClientGone()
{
    // The system port may be missing for a while when descriptors ran out.
    if (m_HadConnection && m_pPorts->Entries().size() == (m_pSystemPort ? 1u : 0u) && !m_KeepRunning)
        Stop();
}

void CSrvThread::RearmFailedWaits()
{
    for (auto& entry : m_pPorts->Entries()) {
        if (!entry->WaitFailed())
            continue;
        if (entry->RetryTime() == 0) {
            entry->SetRetryTime(StoredNow());
        } else if (MoreThanPassed(entry->RetryTime(), kRearmMs)) {
            if (entry->InitiateWaitForCall() != kOk)
                entry->SetRetryTime(StoredNow());
        }
    }
}

}  // namespace commsrv
