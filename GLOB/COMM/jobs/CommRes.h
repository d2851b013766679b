#pragma once

#include "COMM/core/CommTypes.h"
#include "COMM/jobs/JobHndl.h"
#include "PLATFORM/Export.h"
#include "WVS/memory/GlbMem.h"

#include <cstdint>
#include <functional>
#include <string>

class CEvent;

// The completion record of an asynchronous operation: the caller owns it and
// waits on its event; the port thread leaves result and reply in it and then
// sets the event. Exactly one side owns it at any time, so it has no lock.
struct ZEB_EXPORT CommResTp {
    // Zeroed here; a redirected job's marshalled reply carries them across.
    WORD m_Word1 = 0;
    WORD m_Word2 = 0;
    JobHndlTp m_JobHndl;
    CEvent* m_pEvent = nullptr;      // not owned
    DWORD* m_pCallerWord = nullptr;  // 0xA0000 idle, 0xA0001 queued or running
    uint64_t m_Value = 0;            // the protocol may read and change it
    DWORD m_EndResult = 4;
    CGlbMem m_Reply;                 // payload of the reply
    std::string m_Text;              // path of a received file, when a job stores one
    // Optional, not owned: set only when the job ends, after m_pEvent, for an
    // owner that awaits the end while another thread takes m_pEvent's signals;
    // reset by Recycle. Setting it is the end's last touch of the record.
    CEvent* m_pEndEvent = nullptr;

    explicit CommResTp(CEvent* event = nullptr, DWORD* callerWord = nullptr, uint64_t value = 0);
    CommResTp(const CommResTp&) = delete;
    CommResTp& operator=(const CommResTp&) = delete;

    // Makes the record reusable for the next job.
    void Recycle(uint64_t value = 0);
    // Ends the job: the result is stored before the event is set, so a waiter
    // that wakes reads the final result.
    void SetEndResult(DWORD result);
    // The handle and the caller word are read by the caller while the port
    // thread changes them; these accesses are atomic.
    JobHndlTp JobHndl() const;
    void SetJobHndl(const JobHndlTp& h);
    void SetCallerWord(DWORD word);

    // Starts a job with start and waits until it ends; its result, or the
    // start's failure. A record without an event waits on one the calling
    // thread keeps for its jobs rather than one made per job.
    DWORD StartAndWait(const std::function<DWORD()>& start);
    // The same with a bounded wait: once the job has not ended within firstMs,
    // overdue is called (it may end the job) and gives the next wait, until
    // the job has ended.
    DWORD StartAndWait(const std::function<DWORD()>& start, DWORD firstMs, const std::function<DWORD()>& overdue);

    // Cancels the job the handle names; 0x10014 when there is none or its
    // object is gone.
    DWORD CancelJob();
};
