// The count of free descriptors: 0 only when they really ran out, and no
// count at all when the list of open ones cannot be read.
#include "PLATFORM/system/Descriptors.h"
#include "PLATFORM/testing/DescriptorsTaken.h"
#include "PLATFORM/testing/TimeScale.h"
#include "PLATFORM/testing/UniqueFd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCannotHideProc = 77;

// The exit code of a child, or -1 when it did not end within 10 s, scaled (it is killed).
int ExitCodeOf(pid_t child)
{
    const auto end = std::chrono::steady_clock::now() + plat::testing::Scaled(std::chrono::seconds(10));
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the pace of the looks
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(DescriptorsTest, EachOpenDescriptorTakesOneFromTheCount)
{
    const std::optional<size_t> before = plat::FreeDescriptors();
    ASSERT_TRUE(before.has_value());
    ASSERT_GT(*before, 0u);
    const plat::testing::UniqueFd one(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(one.Get(), 0);
    EXPECT_EQ(plat::FreeDescriptors(), *before - 1);
}

TEST(DescriptorsTest, NoneLeftCountsZero)
{
    plat::testing::DescriptorsTaken taken;
    ASSERT_TRUE(taken.AllTaken());
    const std::optional<size_t> free = plat::FreeDescriptors();
    taken.Release();
    EXPECT_EQ(free, 0u);
}

// In a mount namespace of its own a child hides /proc under an empty folder:
// the list cannot be read, and that is no count (not 0).
TEST(DescriptorsTest, AListThatCannotBeReadGivesNoCount)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            ::_exit(kCannotHideProc);
        ::_exit(plat::FreeDescriptors().has_value() ? 1 : 0);
    }
    const int code = ExitCodeOf(child);
    if (code == kCannotHideProc)
        GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(code, 0) << "a list that cannot be read counted as descriptors";
}
