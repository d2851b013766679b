// One program per name: a later one hands its line to the holder; the claim
// of a holder that died goes to the next program.

#include "PLATFORM/system/ProgramClaim.h"

#include "PLATFORM/net/LocalSocket.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/testing/TimeScale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kName = "KorQProject";

class ProgramClaimTest : public plat::testing::TempDirTest {
protected:
    // Takes messages until one came or about 10 s passed.
    static std::vector<std::string> TakeSoon(plat::ProgramClaim& claim)
    {
        for (int round = 0; round < 200; ++round) {
            auto messages = claim.TakeMessages();
            if (!messages.empty())
                return messages;
            ::usleep(50000);
        }
        return {};
    }

    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", tmp.Path()};
};

TEST_F(ProgramClaimTest, ALaterProgramHandsItsLineToTheHolder)
{
    plat::ProgramClaim first;
    ASSERT_TRUE(first.Claim(kName));
    EXPECT_GE(first.ListenFd(), 0);
    plat::ProgramClaim second;
    EXPECT_FALSE(second.Claim(kName));
    EXPECT_LT(second.ListenFd(), 0);

    for (const std::string line : {"/p/Demo.prj", ""}) {
        auto handed = std::async(std::launch::async,
                                 [&] { return plat::ProgramClaim::HandOver(kName, line, 10000); });
        EXPECT_EQ(TakeSoon(first), std::vector<std::string>{line});
        EXPECT_TRUE(handed.get()) << line;
    }
    EXPECT_FALSE(plat::ProgramClaim::HandOver(kName, "two\nlines", 10000));
}

TEST_F(ProgramClaimTest, NoHolderTakesNothingInBoundedTime)
{
    EXPECT_FALSE(plat::ProgramClaim::HandOver(kName, "/p/Demo.prj", 200));
    // A holder that never answers is left after the timeout too.
    plat::ProgramClaim deaf;
    ASSERT_TRUE(deaf.Claim(kName));
    EXPECT_FALSE(plat::ProgramClaim::HandOver(kName, "/p/Demo.prj", 200));
}

TEST_F(ProgramClaimTest, TheClaimOfAKilledHolderIsTakenOver)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        plat::ProgramClaim claim;
        const char claimed = claim.Claim(kName) ? 1 : 0;
        (void)!::write(ready[1], &claimed, 1);
        for (;;)
            ::pause();
    }
    char claimed = 0;
    ASSERT_EQ(::read(ready[0], &claimed, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(claimed, 1);
    plat::ProgramClaim next;
    EXPECT_FALSE(next.Claim(kName));

    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    ASSERT_TRUE(next.Claim(kName));  // over the socket file the holder left
    auto handed = std::async(std::launch::async, [] { return plat::ProgramClaim::HandOver(kName, "x", 10000); });
    EXPECT_EQ(TakeSoon(next), std::vector<std::string>{"x"});
    EXPECT_TRUE(handed.get());
}

// Why a claim could not be made, told apart from a claim that a living
// program holds: the program then starts without one.
TEST_F(ProgramClaimTest, AClaimThatCannotBeMadeSaysWhy)
{
    // A folder whose socket path passes the 108 bytes of a socket name; the lock file fits.
    const std::string deep = tmp.Path() + "/" + std::string(120, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    const std::string file = tmp.Write("file", "");
    struct Case {
        std::string folder;
        int error;
    };
    const Case cases[] = {
        {deep, ENAMETOOLONG},
        {tmp.Path() + "/missing", ENOENT},
        {file, ENOTDIR},
        {"/sys", EACCES},  // not writable even for root
    };
    for (const Case& c : cases) {
        plat::testing::ScopedEnv folder{"XDG_RUNTIME_DIR", c.folder};
        plat::ProgramClaim claim;
        EXPECT_FALSE(claim.Claim(kName)) << c.folder;
        EXPECT_EQ(claim.Error(), c.error) << c.folder;
        EXPECT_LT(claim.ListenFd(), 0) << c.folder;
    }
    plat::ProgramClaim holder;
    ASSERT_TRUE(holder.Claim(kName));
    EXPECT_EQ(holder.Error(), 0);
    plat::ProgramClaim second;
    EXPECT_FALSE(second.Claim(kName));
    EXPECT_EQ(second.Error(), 0);
}

// A holder busy elsewhere lets its listen queue fill: a later program still
// gives up at its bound.
TEST_F(ProgramClaimTest, AHandOverToAFullQueueEndsAtItsBound)
{
    auto holder = std::make_unique<plat::ProgramClaim>();
    ASSERT_TRUE(holder->Claim(kName));
    const std::string socket = tmp.Path() + "/" + kName + ".sock";
    std::vector<int> queued;
    for (int fd; queued.size() < 64 && (fd = plat::net::LocalConnectNonBlocking(socket)) >= 0;)
        queued.push_back(fd);
    ASSERT_LT(queued.size(), 64u) << "the queue did not fill";

    auto handed = std::async(std::launch::async, [] { return plat::ProgramClaim::HandOver(kName, "x", 1000); });
    const bool ended = handed.wait_for(plat::testing::Scaled(std::chrono::seconds(8))) == std::future_status::ready;
    holder.reset();  // lets a connect that still blocks fail
    EXPECT_TRUE(ended);
    EXPECT_FALSE(handed.get());
    for (const int fd : queued)
        ::close(fd);
}

// The holder takes messages on its window's thread: a caller that has not
// sent its line holds nothing up, is taken once its line comes, and is
// dropped when it never comes.
TEST_F(ProgramClaimTest, TakingMessagesWaitsForNoCaller)
{
    plat::ProgramClaim holder;
    ASSERT_TRUE(holder.Claim(kName));
    const std::string socket = tmp.Path() + "/" + kName + ".sock";
    const int late = plat::net::LocalConnect(socket);
    const int silent = plat::net::LocalConnect(socket);
    ASSERT_GE(late, 0);
    ASSERT_GE(silent, 0);

    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(holder.TakeMessages(20000).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - before, plat::testing::Scaled(std::chrono::seconds(5)));
    EXPECT_TRUE(holder.HasCallers());

    ASSERT_EQ(::send(late, "/p/Late.prj\n", 12, MSG_NOSIGNAL), 12);
    EXPECT_EQ(TakeSoon(holder), std::vector<std::string>{"/p/Late.prj"});
    char taken = 0;
    EXPECT_EQ(::recv(late, &taken, 1, 0), 1);
    EXPECT_EQ(taken, '1');
    EXPECT_TRUE(holder.HasCallers());  // the silent one, within its time

    // Past its time a silent caller is let go.
    const int expired = plat::net::LocalConnect(socket);
    ASSERT_GE(expired, 0);
    EXPECT_TRUE(holder.TakeMessages(0).empty());
    EXPECT_EQ(::recv(expired, &taken, 1, 0), 0);
    for (const int fd : {late, silent, expired})
        ::close(fd);
}

}  // namespace
