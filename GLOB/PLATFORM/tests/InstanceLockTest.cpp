#include "PLATFORM/system/InstanceLock.h"

#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

class InstanceLockTest : public plat::testing::TempDirTest {
protected:
    // The child processes below are forks: they share this folder and try
    // the lock while this process holds it.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

    // Runs Acquire in a child process; its exit code tells whether it got the lock.
    static void ExpectOtherProcessGets(bool gets)
    {
        EXPECT_EXIT(
            {
                plat::InstanceLock other;
                _exit(other.Acquire("Zeb Server/V0") ? 0 : 1);
            },
            ::testing::ExitedWithCode(gets ? 0 : 1), "");
    }

    plat::testing::ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", tmp.Path()};
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilReleased)
{
    EXPECT_EQ(plat::InstanceLock::LockPath("Zeb Server/V0"), tmp.Path() + "/Zeb Server_V0.lock");

    plat::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire("Zeb Server/V0"));
    EXPECT_TRUE(lock.IsHeld());
    ExpectOtherProcessGets(false);

    plat::InstanceLock sameProcess;
    EXPECT_FALSE(sameProcess.Acquire("Zeb Server/V0"));
    EXPECT_TRUE(sameProcess.Acquire("another name"));

    lock.Release();
    EXPECT_FALSE(lock.IsHeld());
    ExpectOtherProcessGets(true);
}

// Without a runtime folder of the session, the user's own under /tmp.
TEST_F(InstanceLockTest, RuntimeFolderFallsBackToAPrivateOne)
{
    plat::testing::ScopedEnv unset("XDG_RUNTIME_DIR", "");
    const std::string own = "/tmp/zeb-" + std::to_string(geteuid());
    EXPECT_EQ(plat::InstanceLock::RuntimeDir(), own);
    struct stat st {};
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(plat::InstanceLock::LockPath("x"), own + "/x.lock");
}
