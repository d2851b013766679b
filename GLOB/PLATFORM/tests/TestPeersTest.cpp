#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace plat::testing;

namespace {
// Bytes a cooked terminal would change or swallow: NUL, XON/XOFF, CR LF,
// interrupt, DEL and the top bit.
const std::string kAwkwardBytes("\x00\x11\x13\r\n\x03\x7F\x80\xFF", 9);
}  // namespace

TEST(PtyPair, CarriesBytesUnchangedBothWays)
{
    PtyPair pty;
    UniqueFd port(::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(port.IsOpen()) << pty.SlavePath();

    ASSERT_TRUE(WriteAll(pty.Master(), kAwkwardBytes));
    EXPECT_EQ(ReadFor(port.Get(), kAwkwardBytes.size(), 5000), kAwkwardBytes);

    ASSERT_TRUE(WriteAll(port.Get(), kAwkwardBytes));
    EXPECT_EQ(ReadFor(pty.Master(), kAwkwardBytes.size(), 5000), kAwkwardBytes);

    // Nothing echoed back, nothing left over.
    EXPECT_EQ(ReadFor(pty.Master(), 1, 50), "");
}

TEST(LoopbackListener, AcceptsAndCarriesBytes)
{
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    EXPECT_FALSE(listener.Accept(20).IsOpen());

    UniqueFd client = ConnectLoopback(listener.Port());
    ASSERT_TRUE(client.IsOpen());
    UniqueFd server = listener.Accept(5000);
    ASSERT_TRUE(server.IsOpen());

    ASSERT_TRUE(WriteAll(client.Get(), kAwkwardBytes));
    EXPECT_EQ(ReadFor(server.Get(), kAwkwardBytes.size(), 5000), kAwkwardBytes);
    ASSERT_TRUE(WriteAll(server.Get(), "reply"));
    EXPECT_EQ(ReadFor(client.Get(), 5, 5000), "reply");

    client.Close();
    EXPECT_EQ(ReadFor(server.Get(), 1, 5000), "");  // peer closed
}
