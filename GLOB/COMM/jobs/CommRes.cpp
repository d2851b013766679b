#include "COMM/jobs/CommRes.h"

#include "COMM/connections/Connection.h"
#include "COMM/core/CommResults.h"
#include "COMM/ports/Port.h"
#include "PLATFORM/sync/Event.h"
#include "WVS/log/Log.h"

#include <atomic>
#include <memory>

using namespace comm;

CommResTp::CommResTp(CEvent* event, DWORD* callerWord, uint64_t value)
    : m_pEvent(event), m_pCallerWord(callerWord), m_Value(value)
{
    if (m_pEvent)
        m_pEvent->ResetEvent();
    if (m_pCallerWord)
        *m_pCallerWord = kStatusNone;
}

void CommResTp::Recycle(uint64_t value)
{
    m_Word1 = m_Word2 = 0;
    SetJobHndl(JobHndlTp());
    if (m_pEvent)
        m_pEvent->ResetEvent();
    if (m_pEndEvent)
        m_pEndEvent->ResetEvent();
    SetCallerWord(kStatusNone);
    m_Value = value;
    m_EndResult = kNotDone;
    m_Reply.SetSize(0);
    m_Text.clear();
}

JobHndlTp CommResTp::JobHndl() const
{
    return std::atomic_ref<JobHndlTp>(const_cast<JobHndlTp&>(m_JobHndl)).load();
}

void CommResTp::SetJobHndl(const JobHndlTp& h) { std::atomic_ref<JobHndlTp>(m_JobHndl).store(h); }

void CommResTp::SetCallerWord(DWORD word)
{
    if (m_pCallerWord)
        std::atomic_ref<DWORD>(*m_pCallerWord).store(word);
}

DWORD CommResTp::StartAndWait(const std::function<DWORD()>& start)
{
    return StartAndWait(start, INFINITE, [] { return INFINITE; });
}

DWORD CommResTp::StartAndWait(const std::function<DWORD()>& start, DWORD firstMs,
                              const std::function<DWORD()>& overdue)
{
    // Auto-reset: the wait that wakes takes the signal, so the thread's next
    // job starts with the event clear. A record with a caller word is also
    // signalled on progress, maybe after the wait ended: it gets its own.
    thread_local CEvent threadEvent(false, false);
    std::unique_ptr<CEvent> own;
    CEvent* borrowed = nullptr;
    if (!m_pEvent) {
        if (m_pCallerWord) {
            own = std::make_unique<CEvent>(false, true);
            borrowed = own.get();
        } else {
            borrowed = &threadEvent;
            borrowed->ResetEvent();
        }
        m_pEvent = borrowed;
    }
    DWORD result = start();
    if (result == kOk) {
        for (DWORD ms = firstMs; m_pEvent->Wait(ms) == WAIT_TIMEOUT;)
            ms = overdue();
        result = m_EndResult;
    }
    if (borrowed)
        m_pEvent = nullptr;
    return result;
}

void CommResTp::SetEndResult(DWORD result)
{
    // Read before the word says idle: a caller that polls it may free the
    // record then.
    CEvent* const event = m_pEvent;
    CEvent* const endEvent = m_pEndEvent;
    // The result first: a caller that polls its word reads the result once
    // the word says idle.
    m_EndResult = result;
    SetJobHndl(JobHndlTp());
    SetCallerWord(kStatusNone);
    if (event)
        event->SetEvent();
    if (endEvent)
        endEvent->SetEvent();
}

DWORD CommResTp::CancelJob()
{
    const JobHndlTp h = JobHndl();
    if (h.IsEmpty())
        return kCannotCancel;
    switch (h.type) {
    case JobHndlTp::kPortOpen:
    case JobHndlTp::kPortClose:
        return CPort::CancelJobOf(h);
    case JobHndlTp::kConnection:
    case JobHndlTp::kRedirected:
    case JobHndlTp::kRemoteCall:
        return CConnection::CancelJobOf(h);
    case JobHndlTp::kDataTransfer:
        return kCannotCancel;
    default:
        zebutil::LogMsgLn("CommResTp::CancelJob - illegal JobType!");
        return kCannotCancel;
    }
}
