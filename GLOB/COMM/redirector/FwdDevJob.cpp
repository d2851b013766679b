/*
 * Ties a forwarded device job's record to its files and end signals. Ended polls the caller word,
 * while AwaitEnd blocks on the event.
 */
#include "COMM/redirector/FwdDevJob.h"

#include "COMM/core/CommResults.h"
#include "COMM/redirector/RedirTiming.h"

#include <atomic>
#include <cstdio>

FwdDevJobTp::FwdDevJobTp(WORD id, CConnection* target, CEvent* portEvent)
    : id(id), target(target), res(portEvent, &callerWord)
{
    res.m_pEndEvent = &ended;
    // Busy from the start, so Ended stays false until a result is stored.
    res.SetCallerWord(comm::kStatusBusy);
}

FwdDevJobTp::~FwdDevJobTp()
{
    if (!fileName.empty())
        std::remove(fileName.c_str());
    if (!res.m_Text.empty())
        std::remove(res.m_Text.c_str());
}

bool FwdDevJobTp::Ended() const
{
    // The word turns idle after the result is stored.
    return std::atomic_ref<DWORD>(const_cast<DWORD&>(callerWord)).load() != comm::kStatusBusy;
}

void FwdDevJobTp::AwaitEnd()
{
    // A timeout only starts the next wait.
    while (ended.Wait(redir::RedirWaits().portWaitMs) == WAIT_TIMEOUT) {
    }
}
