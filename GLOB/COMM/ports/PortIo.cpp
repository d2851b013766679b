// The port's side of the line: waits, the write queue, cancelling, blocking
// writes and the removal of echoed output.
#include "COMM/ports/Port.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"
#include "COMM/ports/Overlapped.h"
#include "PLATFORM/serial/TerminalOutput.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cstring>

using namespace comm;

namespace {

// A write that would bring the echo copy to this size or beyond is left out as a whole: with 32000
// bytes held, 767 more are still added, 768 are not.
constexpr DWORD kEchoCopyLimit = 0x8000;
// A write wait without time limit still looks at the terminate bit this often.
constexpr DWORD kWriteWaitSliceMs = 200;

}  // namespace

void CPort::SetLineDescriptor(int fd)
{
    // A negative descriptor means the line is gone, so writes still queued for it are cancelled.
    if (fd < 0)
        m_WriteQueue.Cancel();
    // Both flags belong to the previous line. Left set, the first would keep WaitForPortEv from
    // handling a hang-up on the new line.
    m_HangupSeen = false;
    m_QuietNeeded = false;
    m_LineFd = fd;
}

int CPort::WriteLine(int fd, const BYTE* data, size_t len, size_t& written)
{
    return plat::WriteSome(fd, data, len, written);
}

// Waits for the port event, the record's event or, if dataReady is given, input on the line.
// Queued writes are sent along the way, so whichever thread waits here also moves the write queue
// on.
DWORD CPort::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady)
{
    if (dataReady)
        *dataReady = false;
    const DWORD start = Now();
    for (;;) {
        // Tested before each wait, so a terminate request wins over events that are already set.
        if (m_TriggerFlags & kTriggerTerminate)
            return kWaitTerminate;
        // The order fixes the result: index 0 is kWaitPortEvent, index 1 kWaitOverlapped. The line
        // follows the events, so it is reported as WAIT_OBJECT_0 + eventCount.
        CEvent* events[2] = {&m_PortEvent, ov ? &ov->Event() : nullptr};
        const size_t eventCount = ov ? 2 : 1;
        plat::WaitFd fds[1];
        size_t fdCount = 0;
        const int fd = m_LineFd;
        if (fd >= 0) {
            short wanted = 0;
            if (dataReady)
                wanted |= plat::kFdReadable;
            // Asked for only while bytes are queued; an idle line is nearly always writable and
            // would end each wait at once.
            if (!m_WriteQueue.Empty())
                wanted |= plat::kFdWritable;
            // A hang-up is watched for even when nothing is asked, once: it
            // stays reported, and a line watched for it again would spin.
            DWORD broken = 0;
            if (wanted || (!m_HangupSeen && !LineBroken(broken))) {
                fds[0] = {fd, wanted, 0};
                fdCount = 1;
            }
        }
        const DWORD elapsed = Elapsed(start);
        // Each round waits only for what is left: with ms 500 and 120 gone, 380. Once the time is
        // used up, 0 makes the wait a mere look.
        const DWORD left = ms == INFINITE ? INFINITE : (elapsed >= ms ? 0 : ms - elapsed);
        const DWORD result = plat::WaitForAny(std::span<CEvent* const>(events, eventCount),
                                              std::span<plat::WaitFd>(fds, fdCount), left);
        // Without a record the line itself has index 1, the same number as kWaitOverlapped, so it
        // must be sorted out here and not handed to the caller.
        if (result != WAIT_OBJECT_0 + eventCount || fdCount == 0)
            return result;

        const short ready = fds[0].ready;
        const short hangup = ready & (plat::kFdHangup | plat::kFdError);
        // A hang-up may come without the writable bit. Draining then brings up the write error
        // instead of leaving the queue waiting.
        if (ready & plat::kFdWritable || (hangup && !m_WriteQueue.Empty())) {
            if (int err = m_WriteQueue.Drain(fd))
                WriteFailed(err);
        }
        // The exchange lets LineHungUp run once for each line, until SetLineDescriptor clears the
        // flag.
        if (hangup && !m_HangupSeen.exchange(true)) {
            LineHungUp(hangup);
            if (!dataReady)
                return kWaitPortEvent;  // the caller looks at the line failure
        }
        // A hang-up counts as data too, so a caller waiting to read is woken at once and not left
        // until its time runs out.
        if (dataReady && (ready & plat::kFdReadable || hangup)) {
            m_LineReady = ready;
            *dataReady = true;
            return kWaitPortEvent;
        }
        // Only written: go on waiting; a record that completed has set its event.
    }
}

DWORD CPort::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady, DWORD& triggerFlags)
{
    const DWORD result = WaitForPortEv(ms, ov, dataReady);
    triggerFlags = m_TriggerFlags;
    return result;
}

DWORD CPort::WriteQueued(const void* data, DWORD len, DWORD& sent, COverlapped* ov)
{
    sent = 0;
    if (!ov) {
        // Without a record the call waits for its own bytes.
        COverlapped own(this);
        // Calls itself with a record on the stack. The queue may refer to that record until the
        // bytes are gone, so a pending result has to be waited for before returning.
        DWORD result = WriteQueued(data, len, sent, &own);
        if (result == kIoPending)
            result = own.GetResult(sent, 1);
        return result;
    }
    const int fd = m_LineFd;
    if (fd < 0)
        return kPortNotOpen;
    int err = 0;
    // Done means the bytes are out and counted in sent. Queued means that a later Drain, in
    // WaitForPortEv, WaitForWrites or WriteFileBlocking, completes the record.
    switch (m_WriteQueue.Write(fd, static_cast<const BYTE*>(data), len, ov, sent, err)) {
    case CWriteQueue::Result::Done:
        return kOk;
    case CWriteQueue::Result::Queued:
        return kIoPending;
    case CWriteQueue::Result::Failed:
        break;
    }
    WriteFailed(err);
    DWORD code = 0;
    // If the line is now known to be broken, its own error says more than the general send
    // failure.
    return LineBroken(code) ? code : kOverlappedSendFailed;
}

// With a record, loops until its event is set or the queue is empty. Without one, does a single
// round of at most kWriteWaitSliceMs.
void CPort::WaitForWrites(COverlapped* ov)
{
    for (;;) {
        const int fd = m_LineFd;
        if (m_WriteQueue.Empty() || (ov && ov->Event().Wait(0) == WAIT_OBJECT_0))
            return;
        // Nothing can be sent or waited for any more. The whole queue is cancelled, not just the
        // bytes of this record.
        if (fd < 0 || (m_TriggerFlags & kTriggerTerminate)) {
            m_WriteQueue.Cancel();
            return;
        }
        plat::WaitFd w{fd, plat::kFdWritable, 0};
        // No events are passed, so WAIT_OBJECT_0 stands for the line here.
        if (plat::WaitForAny(std::span<CEvent* const>(), std::span<plat::WaitFd>(&w, 1), kWriteWaitSliceMs) ==
            WAIT_OBJECT_0) {
            if (int err = m_WriteQueue.Drain(fd))
                WriteFailed(err);
        }
        if (!ov)
            return;  // one round; the caller looks at its own bytes
    }
}

// Throws away the late answer to a job that ended early. Returns once the line has been silent for
// the quiet time, or after ms at the latest, and does nothing unless RunWork has asked for it.
void CPort::AwaitQuietLine(DWORD ms, int value)
{
    if (!m_QuietNeeded.exchange(false))
        return;
    const DWORD quiet = std::min(MaxIdleTime(), ms);
    const DWORD start = Now();
    DWORD lastData = start;
    for (;;) {
        // Done in each round: input left unread would keep the line readable and end the next wait
        // at once.
        Flush(false, true, value);
        const DWORD sinceData = Elapsed(lastData);
        const DWORD elapsed = Elapsed(start);
        // With a quiet time of 50 and ms 1000, data arriving at 30 move the end from 50 to 80.
        if (sinceData >= quiet || elapsed >= ms)
            return;
        bool data = false;
        if (WaitForPortEv(std::min(quiet - sinceData, ms - elapsed), nullptr, &data) == kWaitTerminate)
            return;
        DWORD code = 0;
        if (LineBroken(code))
            return;
        if (data)
            lastData = Now();
    }
}

int CPort::CancelIO(int handle)
{
    if (handle < 0)
        return 0;
    // The own queue goes first; drained after the discard, it could fill the terminal's output
    // again. The echo copy is cleared last, as discarded bytes do not come back.
    m_WriteQueue.Cancel();
    plat::DiscardTerminalOutput(handle);
    FlushPostProc(true, true, 0);
    return 1;
}

DWORD CPort::WriteFileBlocking(int handle, const void* data, DWORD len, DWORD ms)
{
    if (handle < 0)
        return kWriteFailed;
    const DWORD start = Now();
    const auto* bytes = static_cast<const BYTE*>(data);
    DWORD done = 0;
    // The time limit is looked at only when a round has sent nothing, so a line that keeps taking
    // bytes is not cut off.
    while (done < len) {
        // Bytes already queued go first, so the line keeps its order.
        if (int err = m_WriteQueue.Drain(handle)) {
            WriteFailed(err);
            break;
        }
        if (m_WriteQueue.Empty()) {
            size_t n = 0;
            const int err = WriteLine(handle, bytes + done, len - done, n);
            // Handled before the error, so bytes that went out ahead of a failure are still
            // recorded for echo removal.
            if (n > 0) {
                DWORD written = DWORD(n);
                SendPostProc(const_cast<BYTE*>(bytes + done), written, 0);
                done += written;
            }
            if (err) {
                zebutil::LogMsgLn("CPort::WriteFileBlocking - write failed. SysErrCode: %i.", err);
                WriteFailed(err);
                break;
            }
            if (n > 0)
                continue;
        }
        const DWORD elapsed = Elapsed(start);
        if (elapsed >= ms)
            break;
        plat::WaitFd w{handle, plat::kFdWritable, 0};
        plat::WaitForAny(std::span<CEvent* const>(), std::span<plat::WaitFd>(&w, 1), ms - elapsed);
    }
    // A timeout, a failed drain and a failed write look the same to the caller, who does not learn
    // how many bytes went out. A length of 0 succeeds.
    return done == len ? kOk : kWriteFailed;
}

// Keeps a copy of sent bytes for RcvPostProc to strike from the input. The result passes through
// unchanged.
DWORD CPort::SendPostProc(void* data, DWORD& len, DWORD res)
{
    if (!(m_PropertyFlags & kPropEchoRemoval) || !data)
        return res;
    std::lock_guard guard(m_EchoLock);
    if (m_OutputCopy.GetSize() + len < kEchoCopyLimit)
        m_OutputCopy.AddTail(len, data);
    return res;
}

// Removes the echo from the head of the input and shortens len to match. With "ABC" sent and
// "ABCXY" read, "XY" moves to the front and len becomes 2.
DWORD CPort::RcvPostProc(void* data, DWORD& len, DWORD res)
{
    if (!(m_PropertyFlags & kPropEchoRemoval) || !data)
        return res;
    std::lock_guard guard(m_EchoLock);
    if (m_OutputCopy.GetSize() == 0)
        return res;
    auto* buf = static_cast<BYTE*>(data);
    const DWORD n = std::min(len, m_OutputCopy.GetSize());
    DWORD equal = 0;
    while (equal < n && buf[equal] == m_OutputCopy.GetPtr()[equal])
        ++equal;
    // Only the matched part goes. If "AB" arrives first, len becomes 0 and "C" stays for the next
    // read.
    m_OutputCopy.DeleteHead(equal);
    std::memmove(buf, buf + equal, len - equal);
    len -= equal;
    // Both sides have bytes left only if they differ. With "ABC" sent and "ABX" read, "X" is
    // delivered and "C" dropped, so that later input is not compared with an old copy.
    if (m_OutputCopy.GetSize() > 0 && len > 0)
        m_OutputCopy.SetSize(0);  // a mismatch: the echo is lost
    return res;
}

DWORD CPort::FlushPostProc(bool send, bool receive, DWORD res)
{
    // Either direction clears the copy: unsent bytes bring no echo, and an echo flushed from the
    // input will not be read.
    if ((m_PropertyFlags & kPropEchoRemoval) && (send || receive)) {
        std::lock_guard guard(m_EchoLock);
        m_OutputCopy.SetSize(0);
    }
    return res;
}
