/*
 * Takes requests from 16-bit clients over a local stream socket and answers each with a result
 * word and an encoded reply. The owner's loop collects descriptors through AddWaitFds, waits, and
 * hands the results to ServeClients, which accepts newcomers and runs Serve for each client. Serve
 * moves bytes from a client's in buffer through OnCopyData to its out buffer. Nothing here locks,
 * so these calls belong on one thread. NotifyFinishedJobs goes another way: it reports ended port
 * jobs over a redirector connection.
 */
#include "COMMSRV/client16/SrvWnd.h"

#include "COMM/ports/DLSocket.h"
#include "COMM/ports/Port.h"
#include "COMM/redirector/RedirConnection.h"
#include "COMM/redirector/RedirPort.h"
#include "COMMSRV/client16/ObjectMap.h"
#include "COMMSRV/server/RedirPorts.h"
#include "COMMSRV/server/SrvResults.h"
#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/net/Socket.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace comm;

namespace commsrv {

namespace {

constexpr size_t kReadChunk = 65536;
constexpr DWORD kReplyCapacity = 256;
constexpr WORD kNotifyOpenJobEnded = 2;
constexpr WORD kNotifyCloseJobEnded = 3;

}  // namespace

// in holds bytes received but not yet taken as requests, out holds responses not yet sent.
struct CSrvWnd::Client {
    int fd = -1;
    std::vector<BYTE> in;
    std::vector<BYTE> out;
    bool closing = false;  // goes once its output is out
};

CSrvWnd::CSrvWnd(CRedirPorts& ports, CObjectMap& objects) : m_Ports(ports), m_Objects(objects)
{
    m_Path = CommServerSocketPath();
    int err = 0;
    m_Listener = plat::net::LocalListen(m_Path, &err);
    if (m_Listener >= 0)
        return;
    m_ListenFailure = "socket \"" + m_Path + "\": " + std::generic_category().message(err);
    zebutil::LogErr("CSrvWnd::CSrvWnd - Failed to create server window");
}

CSrvWnd::~CSrvWnd()
{
    for (auto& client : m_Clients)
        plat::net::Close(client->fd, false);
    // Without a listener the path is left alone, since a socket there would not be this object's.
    if (m_Listener < 0)
        return;
    plat::net::Close(m_Listener, false);
    std::error_code ignored;
    std::filesystem::remove(m_Path, ignored);
}

void CSrvWnd::AddWaitFds(std::vector<plat::WaitFd>& fds) const
{
    if (m_Listener >= 0 && !m_AcceptPause.Paused())
        fds.push_back({m_Listener, plat::kFdReadable, 0});
    for (auto& client : m_Clients) {
        // One direction per client: an idle socket is nearly always writable, so waiting for that
        // with nothing to send would end each wait at once.
        const short wanted = client->out.empty() ? plat::kFdReadable : plat::kFdWritable;
        fds.push_back({client->fd, wanted, 0});
    }
}

void CSrvWnd::Accept()
{
    if (m_Listener < 0 || m_AcceptPause.Paused())
        return;
    for (;;) {
        int fd = -1;
        const int err = plat::net::Accept(m_Listener, fd, nullptr, nullptr);
        if (err == plat::net::kTooManyFiles || err == plat::net::kNoBufs) {
            // The waiting connection stays queued, so Failed starts a pause of 100 ms; it returns
            // true for the first failure of a run.
            if (m_AcceptPause.Failed())
                zebutil::LogErr("CSrvWnd - cannot accept a client: %s; accepting pauses.",
                                CDLSocket::ErrorText(err).c_str());
            return;
        }
        if (err != 0)
            return;
        m_AcceptPause.Succeeded();
        auto client = std::make_unique<Client>();
        client->fd = fd;
        m_Clients.push_back(std::move(client));
    }
}

void CSrvWnd::ServeClients(const std::vector<plat::WaitFd>& waited)
{
    // An accept on a listener the wait did not find readable fails.
    if (std::any_of(waited.begin(), waited.end(),
                    [&](const plat::WaitFd& w) { return w.fd == m_Listener && (w.ready & plat::kFdReadable); }))
        Accept();
    for (size_t k = 0; k < m_Clients.size();) {
        // Each client is tried whatever the wait found, as a socket with nothing to do gives
        // kWouldBlock. After an erase k already names the next client.
        if (Serve(*m_Clients[k])) {
            ++k;
            continue;
        }
        plat::net::Close(m_Clients[k]->fd, false);
        m_Clients.erase(m_Clients.begin() + long(k));
    }
}

bool CSrvWnd::Serve(Client& client)
{
    // When two requests arrive together, the first is answered and sent, then the second is taken
    // from in without another Recv.
    for (;;) {
        // A client gets no more of its requests read while its replies wait.
        while (!client.out.empty()) {
            size_t sent = 0;
            const int err = plat::net::Send(client.fd, client.out.data(), client.out.size(), sent);
            if (err == plat::net::kWouldBlock)
                return true;
            if (err != 0)
                return false;
            // A send may take a part: of 300 bytes with 100 sent, 200 stay for the next try.
            client.out.erase(client.out.begin(), client.out.begin() + long(sent));
        }
        if (client.closing)
            return false;
        CopyDataRequest request;
        size_t used = 0;
        switch (TakeRequest(client.in, request, used)) {
        case FrameState::kComplete: {
            std::string encoded;
            const DWORD word = OnCopyData(request, encoded);
            client.in.erase(client.in.begin(), client.in.begin() + long(used));
            AppendResponse(client.out, word, encoded);
            continue;
        }
        // The rejected bytes stay in the buffer; closing ends the client before they could be
        // parsed again.
        case FrameState::kTooLarge:
            AppendResponse(client.out, ResultWord(kBadCopyDataRequest, 0, false), {});
            client.closing = true;
            continue;
        case FrameState::kIncomplete:
            break;
        }
        BYTE chunk[kReadChunk];
        size_t got = 0;
        const int err = plat::net::Recv(client.fd, chunk, sizeof chunk, got);
        if (err == plat::net::kWouldBlock)
            return true;
        if (err != 0 || got == 0)
            return false;  // gone; a server start's probe closes at once
        client.in.insert(client.in.end(), chunk, chunk + got);
    }
}

DWORD CSrvWnd::OnCopyData(const CopyDataRequest& request, std::string& encoded)
{
    encoded.clear();
    BYTE reply[kReplyCapacity] = {};
    DWORD replyLength = kReplyCapacity;
    DWORD value = 0;
    // replyLength carries the capacity in and the reply's length out; left at 256, the whole
    // zeroed buffer would be encoded. A length of 300 is cut to 256.
    const DWORD result = ExecCopyDataCmd(request.Type(), request.Value(), DWORD(request.data.size()),
                                         request.data.data(), value, replyLength, reply);
    if (result == kOk && replyLength != 0)
        encoded = EncodeReply(std::span<const BYTE>(reply, std::min(replyLength, kReplyCapacity)));
    return ResultWord(result, value, !encoded.empty());
}

void CSrvWnd::NotifyFinishedJobs()
{
    CRedirConnection* client = m_Ports.Client16Connection();
    // Without this connection the job states stay as they are, so a later call can still report
    // them.
    if (!client)
        return;
    m_Objects.ForEachPort([&](DWORD id, CPortInfo& info) {
        if (info.m_JobState == CPortInfo::kNoJob || info.JobRunning())
            return;
        const WORD kind = info.m_JobState == CPortInfo::kOpenPending ? kNotifyOpenJobEnded : kNotifyCloseJobEnded;
        client->SendNotification(kind, id, info.m_Res.m_EndResult);
        // Cleared so that a job is reported once.
        info.m_JobState = CPortInfo::kNoJob;
    });
}

}  // namespace commsrv
