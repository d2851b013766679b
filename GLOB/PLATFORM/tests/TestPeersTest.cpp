#include "PLATFORM/testing/ChildProcess.h"
#include "PLATFORM/testing/FdIo.h"
#include "PLATFORM/testing/LoopbackListener.h"
#include "PLATFORM/testing/PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A test process that dies without its destructors (a sanitizer's halt) must
// not leave its peer running: the peer would hold the runner's output open.
TEST(ChildProcess, EndsWhenTheTestProcessDies)
{
    int held[2];
    ASSERT_EQ(::pipe(held), 0);  // inherited by the peer: open while it runs
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(held[0]);
        new ChildProcess("sleep", {"60"});  // never destroyed, as in a halt
        ::_exit(0);
    }
    ::close(held[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    pollfd end{held[0], POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, 10000), 1) << "the peer outlived the process that started it";
    char byte = 0;
    EXPECT_EQ(::read(held[0], &byte, 1), 0);
    ::close(held[0]);
}
