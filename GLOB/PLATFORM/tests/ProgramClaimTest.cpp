// One program per name: a later one hands its line to the holder; the claim
// of a holder that died goes to the next program.

#include "PLATFORM/system/ProgramClaim.h"

#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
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

}  // namespace
