#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>
#include <vector>

// Socket options, control codes and name look-ups in the WinSock numbering,
// so that callers above the platform layer need no system header.
namespace plat::net {

// Levels and option names as WinSock numbers them.
constexpr int kSolSocket = 0xFFFF;
constexpr int kIpProtoTcp = 6;
constexpr int kSoReuseAddr = 0x0004;
constexpr int kSoKeepAlive = 0x0008;
constexpr int kSoLinger = 0x0080;
constexpr int kSoSndBuf = 0x1001;
constexpr int kSoRcvBuf = 0x1002;
constexpr int kSoError = 0x1007;
constexpr int kSoType = 0x1008;
constexpr int kTcpNoDelay = 0x0001;

// Send flags (the same bits on both systems).
constexpr int kMsgOob = 0x1;
constexpr int kMsgDontRoute = 0x4;

// Control codes of ioctl.
constexpr uint32_t kFionbio = 0x8004667E;
constexpr uint32_t kFionread = 0x4004667F;

constexpr int kFault = 10014;
constexpr int kNoProtoOpt = 10042;
constexpr int kOpNotSupported = 10045;
// An overlapped operation that completes later (WSA_IO_PENDING).
constexpr int kIoPending = 997;

// WinSock's linger record.
struct Linger {
    uint16_t onoff;
    uint16_t seconds;
};

// Values are ints, BOOLs (4 bytes) or a Linger; a shorter buffer gives kFault,
// an option this table lacks kNoProtoOpt. SO_ERROR reads as a WinSock number.
ZEB_EXPORT int SetOption(int fd, int level, int name, const void* value, int len);
ZEB_EXPORT int GetOption(int fd, int level, int name, void* value, int& len);
// FIONBIO (a 4-byte on/off in in) and FIONREAD (4-byte count to out);
// kInvalid for any other code.
ZEB_EXPORT int Control(int fd, uint32_t code, const void* in, uint32_t inLen, void* out, uint32_t outLen,
                       uint32_t& returned);

// A host by name or dotted address: its official name and IPv4 addresses in
// network order.
struct HostEntry {
    std::string name;
    std::vector<uint32_t> addresses;
};

// A service of the services database; port in host order.
struct ServiceEntry {
    std::string name;
    std::string protocol;
    uint16_t port = 0;
};

ZEB_EXPORT int LookupHost(const char* name, HostEntry& entry);
// kNoData when the service is unknown.
ZEB_EXPORT int LookupService(const char* name, const char* protocol, ServiceEntry& entry);

}  // namespace plat::net
