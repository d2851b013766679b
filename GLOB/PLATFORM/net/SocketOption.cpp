/*
 * Translates socket options, control codes and name look-ups between the WinSock numbers callers
 * use and the system's own calls. SetOption and GetOption find their option in one shared table
 * and move values through typed locals, since the caller's buffer is untyped. The public functions
 * return 0 or a WinSock number, with errno and resolver results translated on the way out. Both
 * look-ups clear their result record first, so a failed call leaves no old data in it.
 */
#include "PLATFORM/net/SocketOption.h"

#include "PLATFORM/net/Socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace plat::net {

namespace {

struct OptionName {
    int wsaLevel;
    int wsaName;
    int level;
    int name;
};

// Level and name together pick a row: level 6 with name 1 is TCP_NODELAY, while level 0xFFFF with
// name 4 is SO_REUSEADDR. An option whose value is not a plain int needs its own branch in
// SetOption and GetOption, as SO_LINGER has.
constexpr OptionName kOptions[] = {
    {kSolSocket, kSoReuseAddr, SOL_SOCKET, SO_REUSEADDR}, {kSolSocket, kSoKeepAlive, SOL_SOCKET, SO_KEEPALIVE},
    {kSolSocket, kSoLinger, SOL_SOCKET, SO_LINGER},       {kSolSocket, kSoSndBuf, SOL_SOCKET, SO_SNDBUF},
    {kSolSocket, kSoRcvBuf, SOL_SOCKET, SO_RCVBUF},       {kSolSocket, kSoError, SOL_SOCKET, SO_ERROR},
    {kSolSocket, kSoType, SOL_SOCKET, SO_TYPE},           {kIpProtoTcp, kTcpNoDelay, IPPROTO_TCP, TCP_NODELAY},
};

const OptionName* FindOption(int level, int name)
{
    for (const OptionName& o : kOptions)
        if (o.wsaLevel == level && o.wsaName == name)
            return &o;
    return nullptr;
}

// Has to come straight after the system call, before anything else can change errno.
int OptionCallResult(int rc) { return rc < 0 ? WsaFromErrno(errno) : 0; }

}  // namespace

int SetOption(int fd, int level, int name, const void* value, int len)
{
    const OptionName* o = FindOption(level, name);
    if (!o)
        return kNoProtoOpt;
    if (!value)
        return kFault;
    // The system's linger holds two ints where WinSock's record holds two 16-bit fields, so it is
    // rebuilt field by field: onoff 2 with seconds 5 becomes {1, 5}.
    if (o->name == SO_LINGER) {
        if (len < int(sizeof(Linger)))
            return kFault;
        Linger in;
        std::memcpy(&in, value, sizeof in);
        const linger l{in.onoff != 0, in.seconds};
        return OptionCallResult(::setsockopt(fd, o->level, o->name, &l, sizeof l));
    }
    if (len < int(sizeof(int)))
        return kFault;
    int v = 0;
    // Copied because the caller's buffer need not be aligned for an int; bytes past the first four
    // are ignored.
    std::memcpy(&v, value, sizeof v);
    return OptionCallResult(::setsockopt(fd, o->level, o->name, &v, sizeof v));
}

// On entry len is the size of the buffer, on success the number of bytes written. A failed call
// changes neither len nor the buffer.
int GetOption(int fd, int level, int name, void* value, int& len)
{
    const OptionName* o = FindOption(level, name);
    if (!o)
        return kNoProtoOpt;
    if (!value)
        return kFault;
    if (o->name == SO_LINGER) {
        if (len < int(sizeof(Linger)))
            return kFault;
        linger l{};
        socklen_t n = sizeof l;
        if (::getsockopt(fd, o->level, o->name, &l, &n) < 0)
            return WsaFromErrno(errno);
        const Linger out{uint16_t(l.l_onoff != 0), uint16_t(l.l_linger)};
        std::memcpy(value, &out, sizeof out);
        len = sizeof out;
        return 0;
    }
    if (len < int(sizeof(int)))
        return kFault;
    int v = 0;
    socklen_t n = sizeof v;
    if (::getsockopt(fd, o->level, o->name, &v, &n) < 0)
        return WsaFromErrno(errno);
    // The system reports a pending errno value here, which callers could not compare with their
    // WinSock numbers. Reading it also clears it on the socket. For SO_TYPE a datagram socket
    // gives 2 and any other 1.
    if (o->name == SO_ERROR)
        v = WsaFromErrno(v);
    else if (o->name == SO_TYPE)
        v = v == SOCK_DGRAM ? 2 : 1;
    std::memcpy(value, &v, sizeof v);
    len = sizeof v;
    return 0;
}

int Control(int fd, uint32_t code, const void* in, uint32_t inLen, void* out, uint32_t outLen, uint32_t& returned)
{
    // Set before the checks, so that failures and FIONBIO, which has no output, report 0 bytes.
    returned = 0;
    switch (code) {
    case kFionbio: {
        if (!in || inLen < sizeof(uint32_t))
            return kFault;
        uint32_t on = 0;
        std::memcpy(&on, in, sizeof on);
        // F_SETFL replaces the whole set of status flags, so the current ones are read first and
        // only O_NONBLOCK is changed.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0)
            return WsaFromErrno(errno);
        return OptionCallResult(::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
    }
    case kFionread: {
        if (!out || outLen < sizeof(uint32_t))
            return kFault;
        int count = 0;
        if (::ioctl(fd, FIONREAD, &count) < 0)
            return WsaFromErrno(errno);
        const uint32_t n = uint32_t(count);
        std::memcpy(out, &n, sizeof n);
        returned = sizeof n;
        return 0;
    }
    default:
        return kInvalid;
    }
}

int LookupHost(const char* name, HostEntry& entry)
{
    entry = HostEntry();
    if (!name)
        return kFault;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo lists an address once for each type, and the entry would
    // hold duplicates.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(name, nullptr, &hints, &found))
        return WsaFromResolver(rc);
    // The canonical name comes with the first record only; the name asked for stands in when there
    // is none.
    entry.name = found->ai_canonname ? found->ai_canonname : name;
    for (const addrinfo* a = found; a; a = a->ai_next)
        entry.addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return 0;
}

int LookupService(const char* name, const char* protocol, ServiceEntry& entry)
{
    entry = ServiceEntry();
    if (!name)
        return kFault;
    servent found{};
    servent* result = nullptr;
    char buf[1024];
    // An empty protocol is passed as null, which matches the service under any protocol.
    if (::getservbyname_r(name, protocol && *protocol ? protocol : nullptr, &found, buf, sizeof buf, &result) != 0 ||
        !result)
        return kNoData;
    entry.name = result->s_name;
    entry.protocol = result->s_proto ? result->s_proto : "";
    entry.port = ntohs(uint16_t(result->s_port));
    return 0;
}

}  // namespace plat::net
