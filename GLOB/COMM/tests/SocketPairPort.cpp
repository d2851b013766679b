/*
 * Runs a port over a socketpair whose near end is the line and whose far end is kept in m_peer for
 * the test. The start methods set a state and wake the port thread, and the Do_ methods are that
 * thread's steps for the state. A direct open ends its job within StartOpenJob, while a phased one
 * stays in PortOpening until ConnectNow or a cancel. A closed peer is noticed in Rcv, which keeps
 * the code in m_BrokenEC.
 */
#include "SocketPairPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/core/Timing.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace comm;

SocketPairPort::SocketPairPort(Options options) : m_options(options) {}

SocketPairPort::~SocketPairPort()
{
    Destroy();  // the thread stops before the descriptors close
    CloseLine();
}

void SocketPairPort::OpenLine()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return;
    // Only the direction from port to peer is made small, which is enough to keep a large write
    // pending.
    if (m_options.bufferBytes > 0) {
        ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &m_options.bufferBytes, sizeof(int));
        ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &m_options.bufferBytes, sizeof(int));
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    SetLineDescriptor(fds[0]);
    m_peer = fds[1];
}

void SocketPairPort::CloseLine()
{
    // The descriptor is withdrawn before it is closed, so that nobody picks up a closed number. A
    // second call finds -1 and closes nothing, which lets the destructor call this after a normal
    // close.
    const int fd = LineDescriptor();
    SetLineDescriptor(-1);
    if (fd >= 0)
        ::close(fd);
    // The peer's end stays with the test until the port goes.
}

DWORD SocketPairPort::StartOpenJob(CommResTp& res, const char* cfg)
{
    if (DWORD err = CPort::StartOpenJob(res, cfg))
        return err;
    // The peer's end of the previous connection outlived its close; it is closed here because
    // OpenLine overwrites m_peer.
    if (m_peer >= 0) {
        ::close(m_peer);
        m_peer = -1;
    }
    if (m_options.opensInPhases) {
        // Cleared before the thread is woken, so that an earlier cancel cannot colour the result
        // of this open's close.
        m_openCancelled = false;
        SetState(PortOpening);
        SetJobStatus(kProgressConnecting, nullptr);
        TriggerPortEv(kTriggerOpenPhase);
        return kOk;
    }
    OpenLine();
    SetState(PortOpen);
    SetJobEndRes(kOk);
    // The thread may wait in the closed state; woken only once the open job
    // has ended, as the real ports do under their lock.
    TriggerPortEv(0);
    return kOk;
}

DWORD SocketPairPort::StartCloseJob(CommResTp& res)
{
    // Read before the base class runs, so the choice below rests on the state the close found.
    const bool broken = GetState() == ClosedByLineBreak;
    if (DWORD err = CPort::StartCloseJob(res))
        return err;
    if (broken) {  // the job has ended already; only the line is left to close
        CloseLine();
        SetState(PortClosed);
        return kOk;
    }
    SetState(PortClosing);
    SetJobStatus(kProgressClosing, nullptr);
    TriggerPortEv(0);
    return kOk;
}

void SocketPairPort::ConnectNow()
{
    // The flag is set before the wake-up, so the woken thread finds it.
    m_connect = true;
    TriggerPortEv(0);
}

void SocketPairPort::Do_Opening()
{
    GetPortEvent()->Wait(LibraryWaits().idleWakeMs);
    if (TriggerFlags() & kTriggerTerminate)
        return;
    if (TriggerFlags() & kTriggerCancelOpen) {
        ClearTriggerBits(kTriggerCancelOpen);
        // The job is not ended here: Do_Closing ends it, and this flag makes the result
        // kJobCancelled.
        m_openCancelled = true;
        SetState(PortClosing);
        SetJobStatus(kProgressClosing, nullptr);
        return;
    }
    // The exchange uses the flag up, so one ConnectNow serves one open.
    if (m_connect.exchange(false)) {
        OpenLine();
        SetState(PortOpen);
        SetJobEndRes(kOk);
    }
}

void SocketPairPort::Do_WaitingForCall() { GetPortEvent()->Wait(LibraryWaits().idleWakeMs); }

void SocketPairPort::Do_Closing()
{
    CloseLine();
    SetState(PortClosed);
    SetJobEndRes(m_openCancelled.exchange(false) ? kJobCancelled : kOk);
}

DWORD SocketPairPort::Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int)
{
    if (DWORD code; TransferRefused(len, sent, code))
        return code;
    // Scripted sends succeed without handing their data to the write queue; after TakeNothing(2)
    // the next two do so.
    if (m_zeroWrites > 0) {
        --m_zeroWrites;
        return kOk;
    }
    return WriteQueued(data, len, sent, ov);
}

DWORD SocketPairPort::Rcv(void* buf, DWORD max, DWORD& got, int)
{
    got = 0;
    if (GetState() != PortOpen)
        return kPortNotOpen;
    DWORD code = 0;
    if (LineBroken(code))
        return code;
    const ssize_t n = ::read(LineDescriptor(), buf, max);
    if (n > 0) {
        got = DWORD(n);
        return RcvPostProc(buf, got, kOk);
    }
    // No data yet is a success with got at 0. A read of 0 bytes, the peer's close, and other
    // errors go on to the break below.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return kOk;
    m_BrokenEC = kLineClosedCode;
    // Without this option the state stays PortOpen and the code alone marks the break.
    if (m_options.breakClosesLine) {
        CloseLine();
        SetState(ClosedByLineBreak);
    }
    TriggerPortEv(0);  // waits see the broken line at once
    return kLineClosedCode;
}

int SocketPairPort::CancelIO() { return CPort::CancelIO(LineDescriptor()); }

DWORD SocketPairPort::Flush(bool send, bool receive, int)
{
    const int fd = LineDescriptor();
    // The loop ends only because the line is non-blocking: an empty socket gives -1 instead of
    // waiting.
    if (receive && fd >= 0) {
        char scratch[4096];
        while (::read(fd, scratch, sizeof scratch) > 0) {
        }
    }
    return FlushPostProc(send, receive, kOk);
}
