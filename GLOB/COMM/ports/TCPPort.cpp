/*
 * Runs a port over one TCP connection, from settings through connect or accept to transfer and
 * close. Init turns the settings into a port number for InitTCP; StartOpenJob then begins a
 * connect or takes the shared listener, and Do_Opening or Do_WaitingForCall looks for the outcome.
 * OnConnectionEstablished must reset the flags and select the data events before bytes flow.
 * WaitForPortEv reports arrival once and disarms itself until Rcv or Flush arms it again. The
 * phase and event waits run outside m_PortCS, which guards socket, flags and state while the port
 * works. LineLost keeps the code of a broken line.
 */
#include "COMM/ports/TCPPort.h"

#include "COMM/core/CommResults.h"
#include "COMM/ports/SerialResults.h"
#include "COMM/ports/TcpResults.h"
#include "PLATFORM/net/Socket.h"
#include "PLATFORM/text/Ascii.h"
#include "WVS/log/Log.h"
#include "WVS/sync/StackCS.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <utility>

using namespace comm;
namespace net = plat::net;

namespace {

// Upper limit of one wait in Do_Opening and Do_WaitingForCall. When it runs out they still take
// the lock and look at the socket, so a missed wake-up costs at most this long.
constexpr DWORD kPhaseWaitMs = 5000;
constexpr WORD kHardClosePort = 2010;
constexpr int kMinBufferSize = 4200;
constexpr size_t kFlushBlock = 16384;
constexpr DWORD kNoAddress = 0xFFFFFFFF;      // what inet_addr gives for no address

bool StartsWithDigit(const std::string& s) { return !s.empty() && plat::IsAsciiDigit(s[0]); }

// Errors after which the connection is of no more use in either direction. WriteFailed, Rcv and
// Flush turn them into a lost line; other errors leave the line standing.
bool ConnectionLost(int wsa)
{
    return wsa == net::kNetDown || wsa == net::kNetReset || wsa == net::kConnAborted || wsa == net::kConnReset ||
           wsa == net::kTimedOut;
}

// The code of a failed event selection.
DWORD SelectCode(int err)
{
    if (err == net::kNetDown)
        return kNetworkDown;
    CDLSocket::LogError("WSAEventSelect", err);
    return kSocketError;
}

}  // namespace

// Shared by all ports of the process: a kMsgSize on one line lowers it for the later sends of the
// others too, and it is not raised again.
std::atomic<DWORD> CTCPPort::s_SendChunkLimit{0x7FFFFFFF};
std::atomic<size_t> CTCPPort::s_CallsEndedUnasked{0};

CTCPPort::~CTCPPort()
{
    // The thread stops before the socket closes: its number may be reused at once.
    Destroy();
    CloseSockHandle();
}

// Gives 0 when there is no default. A null or empty protocol counts as TCP, and case does not
// matter: "zebredir" with a null protocol gives 5100, with "udp" it gives 0.
WORD CTCPPort::GetDefaultServiceID(const std::string& service, const char* protocol)
{
    const std::string_view p = protocol ? protocol : "";
    if (!p.empty() && !plat::EqualsNoCase(p, "TCP"))
        return 0;
    if (plat::EqualsNoCase(service, "ZebRedir"))
        return 5100;
    if (plat::EqualsNoCase(service, "KorvenR"))
        return 2010;
    return 0;
}

DWORD CTCPPort::Init(const char* config)
{
    // Settings are parsed once. When properties are already present, a later config is ignored.
    if (config && m_Properties.IsEmpty()) {
        if (DWORD err = m_Properties.Parse(config))
            return err;
    }
    if (DWORD err = m_Socket.Init(1))
        return err;
    m_PropertyFlags |= kPropTcp;
    DWORD local = CDLSocket::inet_addr(m_Properties.Get("LocalAddr").c_str());
    // An address that cannot be read is no error: the port goes on with 0, no particular local
    // address.
    if (local == kNoAddress)
        local = 0;
    std::string service;
    // The first key with a value wins, in this order, so "Service" hides a "Port" given beside it.
    for (const char* key : {"Service", "ServiceID", "Port", "PortID"}) {
        service = m_Properties.Get(key);
        if (!service.empty())
            break;
    }
    if (service.empty())
        return kNoService;
    // The part behind the slash is the protocol: "ZebRedir/tcp" looks up "ZebRedir" with "tcp".
    // This test comes before the digit test, so a number with a slash takes the name overload,
    // which sees the digit itself and drops the protocol.
    if (const size_t slash = service.find('/'); slash != std::string::npos)
        return InitTCP(service.substr(0, slash).c_str(), service.substr(slash + 1).c_str(), int(local), true);
    if (StartsWithDigit(service))
        return InitTCP(WORD(std::strtoul(service.c_str(), nullptr, 10)), int(local), true);
    return InitTCP(service.c_str(), nullptr, int(local), true);
}

DWORD CTCPPort::InitTCP(WORD port, int localAddress, bool closeOnRelease)
{
    // Callers may come here without Init, so the socket is set up on demand; after Init it is
    // valid and left alone.
    if (!m_Socket.IsValid()) {
        if (DWORD err = m_Socket.Init(1))
            return err;
        m_PropertyFlags |= kPropTcp;
    }
    m_TcpPort = port;
    m_LocalAddr = DWORD(localAddress);
    m_CloseOnRelease = closeOnRelease;
    return CPort::Init(nullptr);
}

DWORD CTCPPort::InitTCP(const char* service, const char* protocol, int localAddress, bool closeOnRelease)
{
    const std::string name = service ? service : "";
    if (StartsWithDigit(name))
        return InitTCP(WORD(std::strtoul(name.c_str(), nullptr, 10)), localAddress, closeOnRelease);
    CDLSocket::servent* entry = nullptr;
    DWORD result = kOk;
    // The lookup failures fall in two groups. An unknown name may still be rescued by the built-in
    // default below; a network or name server failure may not.
    switch (const int err = CDLSocket::getservbyname(name.c_str(), protocol, entry)) {
    case 0:
        break;
    case net::kNetDown:
        result = kNetworkDown;
        break;
    case net::kTryAgain:
    case net::kNoRecovery:
        CDLSocket::LogError("getservbyname", err, "failed, probably name server problems");
        result = kSocketError;
        break;
    case net::kHostNotFound:
    case net::kNoData:
        result = kServiceUnknown;
        break;
    default:
        CDLSocket::LogError("getservbyname", err);
        result = kSocketError;
        break;
    }
    const WORD fallback = GetDefaultServiceID(name, protocol);
    // With kServiceUnknown and a default of 5100 the code goes on, although entry was not filled:
    // the default is then used and entry is not touched. Without a default, any failure returns
    // here.
    if (result != kOk && (result != kServiceUnknown || fallback == 0))
        return result;
    // The default wins even over a service the system knows.
    return InitTCP(fallback ? fallback : entry->port, localAddress, closeOnRelease);
}

DWORD CTCPPort::StartOpenJob(CommResTp& res, const char* host)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartOpenJob(res, host))
        return err;
    DWORD result = kOk;
    // No host means waiting for a call. The listener comes from the process-wide manager, as
    // several ports may wait on the same number.
    if (!host || !*host) {
        result = CDLSocket::GetSSM()->GetSrvSocket(m_TcpPort, m_pSrvSocket, m_LocalAddr, m_CloseOnRelease);
        if (result == kOk) {
            // Any earlier connection goes before the wait starts, as accept will fill m_Socket
            // with the new one.
            CloseSockHandle();
            SetJobStatus(kProgressWaitingForCall, nullptr);
            SetState(PortWaitingForCall);
            TriggerPortEv(kTriggerOpenPhase);
            return kOk;
        }
        SetJobEndRes(result);
        return result;
    }
    if (!m_Socket.IsValid())
        result = m_Socket.Init(1);
    if (result == kOk) {
        // Connect events are selected before connect is called, so an outcome that comes at once
        // is not missed by Do_Opening.
        m_Socket.EventSelect(GetPortEvent(), FD_CONNECT);
        const int err = m_Socket.connect(m_TcpPort, host);
        switch (err) {
        // The normal case: the connect is under way and Do_Opening finishes the job. The job
        // result is therefore not set here, unlike on the paths that leave the switch.
        case net::kWouldBlock:
            SetJobStatus(kProgressConnecting, nullptr);
            SetState(PortOpening);
            TriggerPortEv(kTriggerOpenPhase);
            return kOk;
        case 0:
            zebutil::LogMsgLn("CTCPPort::StartOpenJob - connect succeeded!?");
            result = OnConnectionEstablished();
            break;
        case net::kTryAgain:
        case net::kNoRecovery:
            CDLSocket::LogError("gethostbyname", err, "failed, probably name server problems");
            result = kSocketError;
            break;
        case net::kHostNotFound:
        case net::kNoData:
            result = kHostUnknown;
            break;
        default:
            result = CDLSocket::ConnectECToEC(err);
            break;
        }
    }
    if (result != kOk)
        CloseSockHandle();
    SetJobEndRes(result);
    return result;
}

void CTCPPort::ReleaseListener()
{
    if (m_pSrvSocket) {
        CDLSocket::GetSSM()->ReleaseSrvSocket(m_TcpPort);
        m_pSrvSocket.reset();
    }
}

void CTCPPort::Do_Opening()
{
    CEvent* events[] = {GetPortEvent()};
    plat::WaitFd fd{m_Socket.Handle(), m_Socket.WaitFlags(), 0};
    // The wait runs without the port lock, so other threads can close or cancel meanwhile. That is
    // why the state is tested again once the lock is held.
    plat::WaitForAny(events, std::span(&fd, fd.fd >= 0 ? 1 : 0), kPhaseWaitMs);
    CStackCS lock(m_PortCS);
    if (OpenPhaseInterrupted() || GetState() != PortOpening)
        return;
    WSANETWORKEVENTS events2;
    // A wake-up without a connect event is no failure: the state stays PortOpening and a later
    // call looks again.
    if (m_Socket.EnumNetworkEvents(events2) != 0 || !(events2.lNetworkEvents & FD_CONNECT))
        return;
    const int err = events2.iErrorCode[FD_CONNECT_BIT];
    if (err == net::kWouldBlock)
        return;
    EndOpenPhase(CDLSocket::ConnectECToEC(err));
}

void CTCPPort::Do_WaitingForCall()
{
    // An own reference keeps the listener alive through the unlocked wait, even when
    // ReleaseListener drops the member's reference in the meantime.
    std::shared_ptr<CSrvSocket> listener = m_pSrvSocket;
    CEvent* events[] = {GetPortEvent(), listener ? &listener->AcceptEvent() : nullptr};
    plat::WaitFd fd{listener ? listener->Handle() : -1, plat::kFdReadable, 0};
    plat::WaitForAny(std::span<CEvent* const>(events, listener ? 2 : 1), std::span(&fd, fd.fd >= 0 ? 1 : 0),
                     kPhaseWaitMs);
    CStackCS lock(m_PortCS);
    if (OpenPhaseInterrupted() || GetState() != PortWaitingForCall)
        return;
    DWORD result = kOk;
    if (!listener || !listener->IsValid()) {
        zebutil::LogMsgLn("CTCPPort::Do_WaitingForCall - m_SSM->GetSS() => NULL");
        result = kTcpInternalError;
    } else {
        switch (const int err = listener->accept(m_Socket, nullptr)) {
        case 0:
            // The listener stays readable while more calls wait: the next look takes them.
            if (DropCallGoneBeforeTaken())
                return;
            break;
        // The listener is shared, so being woken does not mean that a call is left. The port keeps
        // its listener and its state.
        case net::kWouldBlock:
            return;  // another port may have taken the call
        case net::kNetDown:
            result = kNetworkDown;
            break;
        case net::kNoBufs:
        case net::kTooManyFiles:
            result = kNoBufferSpace;
            break;
        default:
            CDLSocket::LogError("accept", err);
            result = kSocketError;
            break;
        }
    }
    // Success or failure, the port needs the listener no longer: one open job takes one call. Only
    // the returns above keep it.
    ReleaseListener();
    EndOpenPhase(result);
}

bool CTCPPort::DropCallGoneBeforeTaken()
{
    // A caller still there gives false, and Do_WaitingForCall carries on with the accepted socket.
    // Otherwise the close leaves m_Socket free for the next accept while the open job stays
    // pending.
    if (!m_Socket.PeerGone())
        return false;
    m_Socket.close(true);
    ++s_CallsEndedUnasked;
    return true;
}

DWORD CTCPPort::OnConnectionEstablished()
{
    // What the previous connection left behind must go before events are selected. An old
    // kPeerClosed would make Send refuse the new line, and a disarmed m_ReadArmed would keep its
    // first data from being noticed.
    m_NetFlags = 0;
    m_PeerClosed = false;
    m_ReadArmed = true;
    // Frames go out in several writes: Nagle would hold the tail back for the
    // peer's delayed acknowledgement.
    const int noDelay = 1;
    m_Socket.setsockopt(net::kIpProtoTcp, net::kTcpNoDelay, &noDelay, sizeof noDelay);
    // This replaces the connect selection made in StartOpenJob. The state becomes PortOpen only
    // after it has worked.
    if (int err = m_Socket.EventSelect(GetPortEvent(), FD_READ | FD_WRITE | FD_CLOSE))
        return SelectCode(err);
    SetLineDescriptor(m_Socket.Handle());
    SetState(PortOpen);
    return kOk;
}

DWORD CTCPPort::StartCloseJob(CommResTp& res)
{
    CStackCS lock(m_PortCS);
    if (DWORD err = CPort::StartCloseJob(res))
        return err;
    // State and job status are set before the trigger, all under the lock, so the thread that
    // answers the trigger finds them in place. The socket itself is closed in Do_Closing.
    SetState(PortClosing);
    SetJobStatus(kProgressClosing, nullptr);
    TriggerPortEv(kTriggerCloseRequest);
    return kOk;
}

void CTCPPort::Do_Closing()
{
    CStackCS lock(m_PortCS);
    // A failing close is logged but does not hold up the job: the port still becomes PortClosed
    // and the job gets its end result.
    if (int err = CloseSockHandle())
        CDLSocket::LogError("closesocket", err, "CTCPPort::Do_Closing - close-operation failed");
    ClearTriggerBits(kTriggerCloseRequest);
    SetState(PortClosed);
    SetJobEndRes(ClosingResult());
}

void CTCPPort::Do_DestroyPort()
{
    CStackCS lock(m_PortCS);
    ReleaseListener();
}

int CTCPPort::CloseSockHandle()
{
    // Several callers, Do_Closing among them, already hold this lock, so it has to allow a second
    // entry by the same thread.
    CStackCS lock(m_PortCS);
    // The descriptor is withdrawn and the queue cancelled before the socket closes. Otherwise
    // queued bytes could go to a number the system has meanwhile given to another connection.
    SetLineDescriptor(-1);
    WriteQueue().Cancel();
    // The exchange uses up the reset request, so it does not carry over to the next connection.
    const bool graceful = m_TcpPort != kHardClosePort && !m_ResetOnClose.exchange(false);
    return m_Socket.close(graceful);
}

DWORD CTCPPort::LineLost(DWORD code, bool leave)
{
    // The code is stored whatever the state. With leave, only an open port moves to PortClosing;
    // one already closing or closed keeps its state.
    m_BrokenEC = code;
    if (leave && GetState() == PortOpen)
        SetState(PortClosing);
    return code;
}

DWORD CTCPPort::WaitForPortEv(DWORD ms, COverlapped* ov, bool* dataReady)
{
    if (dataReady)
        *dataReady = false;
    if (TriggerFlags() & kTriggerTerminate)
        return comm::kWaitTerminate;
    {
        CStackCS lock(m_PortCS);
        // The peer closed and all it sent has been read.
        DWORD code = 0;
        if ((m_NetFlags & kPeerClosed) && !LineBroken(code))
            PeerEndedInput();
        // Arrival noted by an earlier wait whose caller passed no dataReady is handed out now,
        // without waiting.
        if (dataReady && (m_NetFlags & kDataArrived)) {
            m_NetFlags &= ~kDataArrived;
            *dataReady = true;
            return comm::kWaitPortEvent;
        }
    }
    DWORD code = 0;
    // Once arrival has been seen, the base wait is not asked for it again until a read arms it.
    // Unread data would otherwise end one wait after another. A closed or broken line is not
    // watched either.
    const bool watch = m_ReadArmed && !(m_NetFlags & kPeerClosed) && !LineBroken(code);
    bool arrived = false;
    const DWORD result = CPort::WaitForPortEv(ms, ov, watch ? &arrived : nullptr);
    if (result >= 64 || !arrived)
        return result;

    // The lock was released for the wait above, so senders and closers are not held up by it, and
    // is taken again before flags and socket are touched.
    CStackCS lock(m_PortCS);
    WSANETWORKEVENTS events;
    if (int err = m_Socket.EnumNetworkEvents(events, LineReadyFound()))
        return DWORD(err);
    if (events.lNetworkEvents & (FD_READ | FD_CLOSE))
        m_ReadArmed = false;
    if (events.lNetworkEvents & FD_READ)
        m_NetFlags |= kDataArrived;
    if (events.lNetworkEvents & FD_CLOSE) {
        const int err = events.iErrorCode[FD_CLOSE_BIT];
        if (err == 0) {
            int waiting = 0;
            // The input ends here only when nothing is left to read; with bytes pending, the end
            // is left for later. The test of kPeerClosed must stand before MarkPeerClosed, which
            // sets that very flag.
            if (!(m_NetFlags & kPeerClosed) && m_Socket.PendingBytes(waiting) == 0 && waiting == 0)
                PeerEndedInput();
            MarkPeerClosed();
        } else {
            LineLost(err == net::kNetDown ? kNetworkDown : kLineBroken, true);
        }
    }
    // Without dataReady the flag stays set, and the next wait that can report it does so.
    if (dataReady && (m_NetFlags & kDataArrived)) {
        *dataReady = true;
        m_NetFlags &= ~kDataArrived;
    }
    return result;
}

DWORD CTCPPort::Send(void* data, DWORD len, DWORD& sent, COverlapped* ov, int)
{
    DWORD code = 0;
    if (TransferRefused(len, sent, code))
        return code;
    // A longer send is cut, so one call may take fewer bytes than the caller offered.
    len = std::min(len, s_SendChunkLimit.load());
    CStackCS lock(m_PortCS);
    if ((m_NetFlags & kPeerClosed) && !m_KeepAfterInputEnds)
        return LineLost(kLineBroken, false);
    // WriteFailed puts its error number here. Clearing it first keeps the switch below from
    // judging this send by an older failure.
    m_LastSendError = 0;
    const DWORD result = WriteQueued(data, len, sent, ov);
    if (result == kOk || result == kIoPending || LineBroken(code))
        return result;
    sent = 0;
    switch (m_LastSendError) {
    case net::kNetUnreach:
    case net::kHostUnreach:
        return kUnreachable;
    case net::kMsgSize:
    case net::kNoBufs:
        return kOk;  // nothing went; the caller sends again, in smaller pieces after kMsgSize
    default:
        return kSocketError;
    }
}

int CTCPPort::WriteLine(int fd, const BYTE* data, size_t len, size_t& written)
{
    // The queue may drain a socket other than the port's own (CDLSocket::send
    // with a record of this port), so the descriptor it gives is used.
    written = 0;
    while (written < len) {
        size_t n = 0;
        const int err = net::Send(fd, data + written, len - written, n);
        // A full socket is no error. Written tells how far it got, and the rest is for the queue
        // to keep.
        if (err == net::kWouldBlock)
            return 0;
        if (err == net::kInterrupted)
            continue;
        if (err)
            return err;
        written += n;
    }
    return 0;
}

void CTCPPort::WriteFailed(int wsa)
{
    m_LastSendError = wsa;
    if (ConnectionLost(wsa) || wsa == net::kNotConnected) {
        LineLost(kLineBroken, false);
        return;
    }
    if (wsa == net::kMsgSize) {
        // Sends are cut to a lower limit from now on.
        DWORD limit = s_SendChunkLimit & ~DWORD(0xFF);
        if (limit > 256)
            limit -= 256;
        s_SendChunkLimit = limit;
        return;
    }
    CDLSocket::LogError("send", wsa);
}

void CTCPPort::LineHungUp(short)
{
    // A reset or a connection closed both ways: what was unread is gone.
    CStackCS lock(m_PortCS);
    int wsa = 0;
    int size = sizeof wsa;
    // The pending socket error tells why the line hung up. If it cannot be read, or is 0, a reset
    // is assumed, so the line is always marked lost.
    if (m_Socket.getsockopt(net::kSolSocket, net::kSoError, &wsa, size) != 0 || wsa == 0)
        wsa = net::kConnReset;
    MarkPeerClosed();
    LineLost(wsa == net::kNetDown ? kNetworkDown : kLineBroken, true);
}

DWORD CTCPPort::Rcv(void* buf, DWORD max, DWORD& got, int)
{
    if (DWORD code; TransferRefused(max, got, code))
        return code;
    CStackCS lock(m_PortCS);
    // Armed before the first recv, so that data coming in after the last one is reported by a
    // later wait.
    m_ReadArmed = true;
    auto* bytes = static_cast<BYTE*>(buf);
    DWORD result = kOk;
    while (got < max) {
        int n = 0;
        const int err = m_Socket.recv(bytes + got, int(max - got), n);
        if (err == net::kWouldBlock)
            break;
        // No error and no bytes is the peer's end of stream. If this call already has bytes they
        // are delivered with kOk first, and the end shows at a later read.
        if (err == 0 && n == 0) {
            MarkPeerClosed();
            if (got == 0)
                result = PeerEndedInput();
            break;
        }
        if (err == 0) {
            got += DWORD(n);
            // Fewer bytes than asked: the socket is empty, another read would
            // only say so.
            if (DWORD(n) < max - (got - DWORD(n)))
                break;
            continue;
        }
        if (ConnectionLost(err)) {
            result = LineLost(kLineBroken, false);
        } else if (err == net::kNetUnreach || err == net::kHostUnreach) {
            CDLSocket::LogError("recv", err);
            result = kUnreachable;
        } else {
            if (err != net::kNotSock)
                CDLSocket::LogError("recv", err);
            result = kSocketError;
        }
        break;
    }
    return RcvPostProc(buf, got, result);
}

DWORD CTCPPort::Flush(bool send, bool receive, int)
{
    CStackCS lock(m_PortCS);
    // Sent bytes are the kernel's at once; a send flush has nothing to do.
    if (receive && m_Socket.IsValid()) {
        BYTE scratch[kFlushBlock];
        for (;;) {
            int n = 0;
            // Reads and discards until the socket is empty, ends or fails. The end of the peer's
            // input is noticed here as in Rcv, since no later read would be needed to find it.
            const int err = m_Socket.recv(scratch, sizeof scratch, n);
            if (err == 0 && n > 0)
                continue;
            if (err == 0) {
                MarkPeerClosed();
                PeerEndedInput();
            } else if (ConnectionLost(err)) {
                LineLost(err == net::kNetDown ? kNetworkDown : kLineBroken, true);
            }
            break;
        }
        m_ReadArmed = true;
        // The noted arrival belonged to bytes just thrown away; left set, it would announce data
        // that is gone.
        m_NetFlags &= ~kDataArrived;
    }
    return FlushPostProc(send, receive, kOk);
}

void CTCPPort::SetBufferSizes(int send, int receive)
{
    // The port thread may close the socket meanwhile.
    CStackCS lock(m_PortCS);
    if (!m_Socket.IsValid())
        return;
    for (const auto& [option, wanted] : {std::pair{net::kSoSndBuf, send}, std::pair{net::kSoRcvBuf, receive}}) {
        int current = 0;
        int size = sizeof current;
        if (wanted <= 0 || m_Socket.getsockopt(net::kSolSocket, option, &current, size) != 0)
            continue;
        // The system reports twice the size it was given (its bookkeeping
        // included): setting what it reports would double the buffer at each call.
        const int given = current / 2;
        const int chosen = std::max(wanted, kMinBufferSize);
        // Buffers only grow. A wish of 1000 becomes 4200; if the system reports 8400, 4200 was
        // given and nothing is set. Zero or a negative size leaves that buffer alone.
        if (chosen > given)
            m_Socket.setsockopt(net::kSolSocket, option, &chosen, sizeof chosen);
    }
}

DWORD CTCPPort::PeerEndedInput()
{
    // With the line kept, kOk lets queued and later sends go on after the peer has finished its
    // own.
    return m_KeepAfterInputEnds ? kOk : LineLost(kLineBroken, false);
}

void CTCPPort::MarkPeerClosed()
{
    // The flag serves code under the port lock, the atomic serves InputEnded without it; both must
    // be set together.
    m_NetFlags |= kPeerClosed;
    m_PeerClosed = true;
}

bool CTCPPort::InputEnded()
{
    // Asked for each reply routed to this line: the port's lock, which its
    // thread holds while it works, would make every reply wait for it.
    return m_KeepAfterInputEnds && m_PeerClosed;
}

bool CTCPPort::UnsentOnLine(DWORD& bytes)
{
    // The port thread may close the socket meanwhile.
    CStackCS lock(m_PortCS);
    int count = 0;
    bytes = 0;
    // On failure bytes is 0, so the return value is what tells an empty line from an unknown
    // count.
    if (!m_Socket.IsValid() || m_Socket.UnsentBytes(count) != 0)
        return false;
    bytes = DWORD(count);
    return true;
}

bool CTCPPort::AckedOnLine(uint64_t& bytes)
{
    // The port thread may close the socket meanwhile.
    CStackCS lock(m_PortCS);
    bytes = 0;
    return m_Socket.IsValid() && m_Socket.AckedBytes(bytes) == 0;
}

DWORD CTCPPort::WriteBytesBlocking(const void* data, DWORD len, DWORD ms)
{
    // The port thread closes the socket under the port lock; a caller's
    // write holds it for at most ms.
    CStackCS lock(m_PortCS);
    if (!m_Socket.IsValid())
        return kPortNotOpen;
    return WriteFileBlocking(m_Socket.Handle(), data, len, ms);
}

int CTCPPort::CancelIO()
{
    CStackCS lock(m_PortCS);
    // Without a valid socket there is nothing to cancel, and that counts as success.
    return m_Socket.IsValid() ? CPort::CancelIO(m_Socket.Handle()) : 0;
}
