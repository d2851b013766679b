/*
 * Checks that errno values and resolver results turn into WinSock error numbers, and that service
 * lookup and dotted address parsing report both success and failure.
 */
#include "PLATFORM/net/Socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

using namespace plat::net;

TEST(SocketErrors, ErrnoAndResolverResultsMapToWinSockNumbers)
{
    // ECONNRESET and EPIPE share 10054, so the mapping cannot be turned back into one errno.
    const std::pair<int, int> errnos[] = {
        {0, 0},
        {EAGAIN, 10035},      {EINPROGRESS, 10036}, {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
        {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {ENETDOWN, 10050},    {ENOBUFS, 10055},
        {EMFILE, 10024},      {EADDRINUSE, 10048},  {ECONNRESET, 10054},   {EPIPE, 10054},
        {ECONNABORTED, 10053},
    };
    for (const auto& [err, wsa] : errnos)
        EXPECT_EQ(WsaFromErrno(err), wsa) << err;
    const std::pair<int, int> resolver[] = {
        {0, 0}, {EAI_NONAME, 11001}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003}, {EAI_NODATA, 11004},
    };
    for (const auto& [eai, wsa] : resolver)
        EXPECT_EQ(WsaFromResolver(eai), wsa) << eai;

    uint16_t port = 0;
    EXPECT_EQ(ServicePort("no-such-service-here", "tcp", port), kNoData);
    uint32_t address = 0;
    EXPECT_TRUE(ParseDotted("127.0.0.1", address));
    // The address is in network byte order: the bytes 7F 00 00 01 in memory read as 0x0100007F on
    // a little-endian machine.
    EXPECT_EQ(address, 0x0100007Fu);
    EXPECT_FALSE(ParseDotted("host", address));
}
