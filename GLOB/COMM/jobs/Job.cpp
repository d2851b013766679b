/*
 * Runs one request/reply exchange as a state machine on the calling thread. SetRequest stores the
 * request and the record, then Execute fetches port and protocol from the connection and calls the
 * step of the current state until Finished. The usual path frames the telegram, writes it,
 * collects bytes and lets the protocol judge them; a retry goes back to writing the same telegram.
 * Inside the loop a job ends through TerminateJob, which fixes the result and moves to Finishing.
 * A cancel just raises a flag and wakes the port, and Execute acts on it between steps.
 */
#include "COMM/jobs/Job.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/jobs/CommRes.h"
#include "COMM/ports/Overlapped.h"
#include "COMM/ports/Port.h"
#include "COMM/protocols/Protocol.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>

using namespace comm;

namespace {
constexpr DWORD kReadBufferSize = 4096;
constexpr int kChunksPerPass = 10;
constexpr int kMaxEmptyWrites = 10;
constexpr WORD kProgressDone = 1000;
}  // namespace

CJob::CJob(bool jobFlag) : m_JobFlag(jobFlag) {}

// The progress structure is copied, so it need not outlive this call. The record is kept by
// pointer and must live until the job ends; Execute needs one.
DWORD CJob::SetRequest(void* data, DWORD length, const char* fileName, CommResTp* res, DWORD timeout,
                       WndMsgTp* progress, int deviceAddress, int portAddress)
{
    m_StartTick = Now();
    m_Request.SetSize(0);
    if (!m_Request.AddTail(length, data))
        return kOutOfMemory;
    m_FileName = fileName ? fileName : "";
    m_pRes = res;
    m_Timeout = timeout;
    m_DevAddr = deviceAddress;
    m_PortAddr = portAddress;
    if (progress) {
        m_ProgressCopy = *progress;
        m_pProgress = &m_ProgressCopy;
    }
    m_pCallerValue = res ? &res->m_Value : nullptr;
    m_pReply = res ? &res->m_Reply : nullptr;
    return kOk;
}

void CJob::SetNotifyTarget(CConnection* notify, WORD notifyId)
{
    m_pNotify = notify;
    m_NotifyId = notifyId;
}

int CJob::GetState()
{
    CStackCS lock(m_JobCS);
    return m_State;
}

void CJob::SetState(int state)
{
    CStackCS lock(m_JobCS);
    m_State = state;
}

void CJob::RequestCancel()
{
    // The flag goes up before the wake, so the woken thread finds it set. With no port known yet
    // the flag alone is enough, because Execute looks at it after each step.
    m_CancelFlag = true;
    if (CPort* port = m_WakePort.load())
        port->TriggerPortEv(0);
}

DWORD CJob::CancelIt()
{
    {
        CStackCS lock(m_JobCS);
        if (m_State == NotStarted || m_State >= Cancelling)
            return kCannotCancel;
    }
    // The job may reach Finishing once the lock is released. The flag then changes nothing, since
    // Execute ignores it from Cancelling on.
    RequestCancel();
    return kOk;
}

void CJob::TerminateJob(DWORD code)
{
    {
        CStackCS lock(m_JobCS);
        if (m_State == Finishing || m_State == Finished)
            return;
    }
    // Both progress words jump to 1000 on every ending, failed and cancelled ones too.
    m_SendProgress = m_RcvProgress = kProgressDone;
    NotifyProgress();
    m_Result = code;
    SetState(Finishing);
}

void CJob::SetDeadline(DWORD ms)
{
    m_DeadlineStart = Now();
    m_DeadlineLength = ms;
}

void CJob::StartTry()
{
    m_TryStart = m_FirstTry ? m_StartTick : Now();
    m_FirstTry = false;
    // With a time-out of 1000 ms and an idle time of 50 ms a try lasts 1100 ms. If queueing and
    // sending took 300 ms, the first try has 800 ms left, while a retry gets the full 1100.
    m_TryLength = m_Timeout + 2 * m_pPort->MaxIdleTime();
    m_TryGotBytes = false;
    m_DeadlineStart = m_TryStart;
    m_DeadlineLength = m_TryLength;
}

// Strictly greater: at 1100 of 1100 ms RemainingTime is already 0 but the deadline has not
// expired, so callers make one more pass without waiting.
bool CJob::DeadlineExpired() const { return Elapsed(m_DeadlineStart) > m_DeadlineLength; }

DWORD CJob::RemainingTime() const
{
    const DWORD elapsed = Elapsed(m_DeadlineStart);
    return elapsed >= m_DeadlineLength ? 0 : m_DeadlineLength - elapsed;
}

// Callers must return at once on true. SetState is unconditional, so a later state change would
// undo Finishing and revive the job.
bool CJob::EndOnBrokenLine()
{
    DWORD code = 0;
    if (!m_pPort->LineBroken(code))
        return false;
    TerminateJob(code);
    return true;
}

DWORD CJob::Execute(CConnection* c)
{
    m_pConn = c;
    int devAddr = -1;
    int portAddr = -1;
    c->GetInfo(m_pPort, m_pProtocol, devAddr, portAddr);
    m_WakePort = m_pPort;
    // An address of -1 in the request means the connection's own address is used.
    if (m_DevAddr == -1)
        m_DevAddr = devAddr;
    if (m_PortAddr == -1)
        m_PortAddr = portAddr;
    m_WholeReplies = m_pPort && (m_pPort->GetPropertyFlags(nullptr) & kPropWholeReplies);

    m_pRes->m_EndResult = kStatusBusy;
    m_pRes->m_Reply.SetSize(0);
    m_pRes->m_Text.clear();
    // The cancel flag is not cleared here: a cancel that came between the
    // job's selection and this call must still be seen.
    m_Result = kOk;
    // The state is still NotStarted here, so no step runs and the port is not touched.
    if (!m_pPort || (!m_pProtocol && NeedsProtocol())) {
        m_pRes->m_Reply.SetSize(0);
        return kInternalError;
    }
    SetState(Starting);

    for (int state = GetState(); state != Finished; state = GetState()) {
        switch (state) {
        case Starting: Do_Starting(); break;
        case SendingRequest: Do_SendingRequest(); break;
        case RequestSent: Do_RequestSent(); break;
        case ReceivingReply: Do_ReceivingReply(); break;
        case WaitingForRetry: Do_WaitingForRetry(); break;
        case Cancelling: Do_Cancelling(); break;
        case Finishing: Do_Finishing(); break;
        default: TerminateJob(kInternalError); break;
        }
        // A job that is already finishing keeps its result.
        if (m_CancelFlag && GetState() < Cancelling)
            SetState(Cancelling);
    }
    if (m_Result != kOk) {
        m_pRes->m_Reply.SetSize(0);
        m_pRes->m_Text.clear();
    }
    return m_Result;
}

void CJob::Do_Starting()
{
    if (EndOnBrokenLine())
        return;
    // Bytes left from an earlier exchange would otherwise be collected as part of this reply.
    m_pPort->Flush(true, true, m_PortAddr);
    m_pPort->AwaitQuietLine(m_Timeout, m_PortAddr);
    const DWORD size = m_pProtocol->NrOfFramingBytes() + m_pProtocol->OutputDataSize(m_Request.GetSize());
    if (!m_Telegram.SetSize(size)) {
        TerminateJob(kOutOfMemory);
        return;
    }
    DWORD n = m_Telegram.GetSize();
    DWORD code = m_pProtocol->CreateTg(m_DevAddr, m_Request.GetPtr(), m_Request.GetSize(), m_Telegram.GetPtr(),
                                       m_Telegram.GetSize(), n, m_pCallerValue);
    // From here on only the framed telegram is sent, on retries too, so the raw request can go.
    m_Request.SetSize(0);
    if (code == 1) {
        zebutil::LogMsgLn("CJob::Do_Starting - Internal Error: Insufficient buffer space!");
        code = kInternalError;
    } else if (code == kOk && n == 0) {
        // An empty telegram would skip the write loop and leave the job waiting for a reply to
        // nothing.
        zebutil::LogMsgLn("CJob::Do_Starting - Internal Error: No data to send!");
        code = kInternalError;
    } else if (code == kOk) {
        m_Telegram.SetSize(std::min(n, m_Telegram.GetSize()));
    }
    if (code != kOk) {
        TerminateJob(code);
        return;
    }
    // With 2 retries the telegram goes out at most three times, as long as each retry counts.
    m_RetriesLeft = m_pProtocol->MaxNrRetries();
    SetState(SendingRequest);
}

void CJob::Do_SendingRequest()
{
    if (EndOnBrokenLine() || m_CancelFlag)
        return;
    COverlapped* ov = m_pPort->GetOv(true);
    DWORD sent = 0;
    int emptyWrites = 0;
    SetDeadline(LibraryWaits().sendDeadlineMs);
    const DWORD length = m_Telegram.GetSize();
    // Each write continues where the last one stopped: after 6 of 10 bytes the next call gets
    // offset 6 and length 4. The deadline covers the whole telegram, not a single write.
    while (sent < length) {
        ov->Recycle();
        DWORD n = 0;
        DWORD code = m_pPort->Send(m_Telegram.GetPtr() + sent, length - sent, n, ov, m_PortAddr);
        while (code == kIoPending) {
            m_pPort->WaitForPortEv(RemainingTime(), ov, nullptr);
            code = ov->GetResult(n, false);
            DWORD broken = 0;
            const bool lineBroken = code == kIoPending && m_pPort->LineBroken(broken);
            // The wait can end before the write does, so the reasons to give up are checked on
            // each turn. The pending write is cancelled before leaving, because it still refers to
            // m_Telegram, which Do_Finishing empties.
            if (m_CancelFlag || lineBroken || (code == kIoPending && DeadlineExpired())) {
                if (m_pPort->CancelIO() == 0)
                    m_pPort->Flush(true, true, m_PortAddr);
                if (m_CancelFlag)
                    return;
                TerminateJob(lineBroken ? broken : kWriteFailed);
                return;
            }
        }
        if (code != kOk && EndOnBrokenLine())
            return;
        if (code != kOk)
            n = 0;  // any other failed write is passed over; sending goes on
        sent += n;
        // Failed writes count as empty ones too, which bounds the loop. The count is not reset by
        // a write that gets through, so the tenth empty write within one telegram ends the job.
        if (n == 0 && ++emptyWrites == kMaxEmptyWrites) {
            zebutil::LogMsgLn("CJob::Do_SendingRequest - Write \"succeeded\" with 0 Bytes sent.");
            TerminateJob(kWriteFailed);
            return;
        }
    }
    m_SendProgress = kProgressDone;
    NotifyProgress();
    SetState(RequestSent);
}

void CJob::Do_RequestSent()
{
    StartTry();
    SetState(ReceivingReply);
}

// Makes one pass: gathers what has arrived, then has the protocol judge it until a verdict ends
// the job, asks for a retry or needs more bytes. In the last case it returns with the state
// unchanged, and Execute calls it again with the reply collected so far.
void CJob::Do_ReceivingReply()
{
    BYTE buffer[kReadBufferSize];
    int chunksLeft = kChunksPerPass;
    bool readOn = false;
    do {
        bool dataReady = false;
        m_pPort->WaitForPortEv(RemainingTime(), nullptr, &dataReady);
        if (EndOnBrokenLine() || m_CancelFlag)
            return;
        DWORD n = 0;
        const DWORD code = m_pPort->Rcv(buffer, sizeof buffer, n, m_PortAddr);
        n = std::min<DWORD>(n, sizeof buffer);
        if (n > 0) {
            if (!m_pReply->AddTail(n, buffer)) {
                TerminateJob(kOutOfMemory);
                return;
            }
            // The idle gap after each chunk, but never past the try's bound.
            const DWORD tryElapsed = Elapsed(m_TryStart);
            const DWORD tryLeft = tryElapsed >= m_TryLength ? 0 : m_TryLength - tryElapsed;
            // After 300 of 1100 ms an idle time of 50 ms gives a deadline of 50. After 1080 ms
            // only 20 remain, so the deadline is 20 and a chattering line cannot stretch the try.
            SetDeadline(std::min(m_pPort->MaxIdleTime(), tryLeft));
            m_TryGotBytes = true;
            --chunksLeft;
        }
        if (code == 0x30001)  // the serial line lost bytes: start the reply anew
            m_pReply->SetSize(0);
        // Reading on saves a full check per chunk while the protocol sees no reason for one. It
        // stops after 10 chunks, at most 40960 bytes, and is not needed on a port that delivers
        // whole replies.
        readOn = !m_WholeReplies && n > 0 && chunksLeft > 0 &&
                 !m_pProtocol->KickCheckBuffer(m_pReply->GetPtr(), m_pReply->GetSize(), *m_pCallerValue);
    } while (readOn);

    bool retryPending = false;
    bool retryCounts = false;
    bool again = false;
    DWORD retryWait = 0;
    for (;;) {
        // Nothing is left to judge, or the last verdict was to wait or retry. This branch always
        // leaves the method, so the loop repeats only while dropped bytes leave others behind
        // them.
        if (again || m_pReply->GetSize() == 0) {
            if (DeadlineExpired()) {
                // A line that kept sending without a whole reply: a retry
                // would only meet the same noise.
                if (m_RetriesLeft == 0 || (m_TryGotBytes && Elapsed(m_TryStart) >= m_TryLength)) {
                    TerminateJob(kReplyTimeout);
                    return;
                }
                // Silence until the deadline uses up a retry and resends without delay, even if
                // the protocol had asked for a wait or a free retry.
                retryPending = retryCounts = true;
                retryWait = 0;
            }
            if (!retryPending)
                return;  // read on in the next pass
            SetDeadline(retryWait);
            if (retryCounts)
                --m_RetriesLeft;
            SetState(WaitingForRetry);
            return;
        }
        TgOrder order;
        if (m_pProtocol->CheckBuffer(m_pReply->GetPtr(), m_pReply->GetSize(), order, m_pCallerValue) != kOk)
            zebutil::LogMsgLn("CJob::Do_ReceivingReply - CheckBuffer() != NoError!");
        switch (order.action) {
        case TgOrder::kComplete:
            m_pReply->DeleteHead(order.LeadingBytes());
            m_pReply->SetSize(std::min(order.PayloadLength(), m_pReply->GetSize()));
            TerminateJob(kOk);
            return;
        case TgOrder::kDrop:
            m_pReply->DeleteHead(order.BytesToDrop());
            // Dropping 0 bytes means the reply is still incomplete; checking the same bytes again
            // would loop forever, so the job goes back to reading.
            again = order.BytesToDrop() == 0;
            // Not this try's reply: the try waits on for its own, as if nothing came.
            if (order.LateAnswer() && m_pReply->GetSize() == 0) {
                const DWORD tryElapsed = Elapsed(m_TryStart);
                // The late bytes had cut the deadline to the idle gap. In a try of 1100 ms, a late
                // answer at 400 ms puts it back to the remaining 700.
                SetDeadline(tryElapsed >= m_TryLength ? 0 : m_TryLength - tryElapsed);
                // Otherwise the end of the try would look like a noisy line and rule out a retry.
                m_TryGotBytes = false;
            }
            break;
        case TgOrder::kRetry:
            m_pReply->DeleteHead(order.BytesToDrop());
            if (order.RetryCounts() && m_RetriesLeft == 0) {
                TerminateJob(order.Code());
                return;
            }
            // A retry that does not count leaves m_RetriesLeft alone, for instance when the
            // protocol only wants a pause before resending.
            retryPending = m_RetriesLeft > 0;
            retryCounts = order.RetryCounts();
            retryWait = order.RetryWaitMs();
            again = true;
            break;
        case TgOrder::kGiveUp:
            m_pReply->DeleteHead(order.BytesToDrop());
            TerminateJob(order.Code());
            return;
        default:  // a verdict no protocol gives
            TerminateJob(kInternalError);
            return;
        }
    }
}

void CJob::Do_WaitingForRetry()
{
    // Port events may end a wait early, so the loop waits again for whatever time remains.
    while (!DeadlineExpired()) {
        m_pPort->WaitForPortEv(RemainingTime(), nullptr, nullptr);
        if (EndOnBrokenLine() || m_CancelFlag)
            return;
    }
    // Bytes that came in during the pause belong to the failed try and must not mix with the
    // answer to the resent telegram.
    m_pPort->Flush(true, true, m_PortAddr);
    m_pReply->SetSize(0);
    SetState(SendingRequest);
}

void CJob::Do_Cancelling()
{
    m_CancelFlag = false;
    TerminateJob(kJobCancelled);
}

// Drops the job's working data and its pointer to the reply; a successful payload stays in the
// record.
void CJob::Do_Finishing()
{
    if (m_Result != kOk)
        m_pRes->m_Reply.SetSize(0);
    m_Telegram.SetSize(0);
    m_pReply = nullptr;
    m_Timeout = 0;
    m_RetriesLeft = 0;
    DWORD code = 0;
    // A broken line is not flushed. Otherwise received bytes are discarded, so that the next job
    // on this port does not read them.
    if (!m_pPort->LineBroken(code))
        m_pPort->Flush(!m_KeepSentAtEnd, true, m_PortAddr);
    SetState(Finished);
}
