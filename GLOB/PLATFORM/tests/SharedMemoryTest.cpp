/*
 * Checks named shared memory and the locks built on it, between objects in one process and across
 * fork. The memory tests create, open and remove a block and look at its file under /dev/shm. The
 * lock tests let a child take a lock and die with it, then take it in the parent. A last test
 * checks process lookup by id.
 */
#include "PLATFORM/memory/SharedMemory.h"
#include "PLATFORM/memory/SharedMemoryLock.h"
#include "PLATFORM/sync/ProcessMutex.h"
#include "PLATFORM/system/Process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using plat::SharedMemory;
using plat::SharedMemoryResult;

namespace {

// SetUp runs the same removal as TearDown, because a crashed run with the same process id may have
// left its objects behind.
class SharedMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        SharedMemory::Remove(name);
        SharedMemory::Remove(name + ".lock");
    }

    // Where Linux keeps the objects, to look at them as files.
    std::string File() const { return "/dev/shm" + name; }

    // The process id keeps test programs that run at the same time off each other's objects.
    const std::string name = "/zebplattest." + std::to_string(getpid());
};

TEST_F(SharedMemoryTest, CreatedOnceAndOpenedByOthers)
{
    SharedMemory made;
    ASSERT_EQ(made.Create(name, 4096), SharedMemoryResult::Ok);
    // The last byte of the block: it reads as 0 in a new object and shows that the full size is
    // mapped.
    EXPECT_EQ(static_cast<const char*>(made.Data())[4095], 0);
    std::strcpy(static_cast<char*>(made.Data()), "shared");
    EXPECT_EQ(std::filesystem::status(File()).permissions(), std::filesystem::perms(0600));

    SharedMemory second;
    EXPECT_EQ(second.Create(name, 4096), SharedMemoryResult::NameTaken);
    // 8192 bytes are more than the 4096 the object has. The refusal leaves second usable for the
    // next Open.
    EXPECT_EQ(second.Open(name, 8192), SharedMemoryResult::TooSmall);
    ASSERT_EQ(second.Open(name, 4096), SharedMemoryResult::Ok);
    EXPECT_STREQ(static_cast<const char*>(second.Data()), "shared");

    ASSERT_TRUE(SharedMemory::Remove(name));
    EXPECT_STREQ(static_cast<const char*>(second.Data()), "shared");  // mappings stay
    SharedMemory third;
    EXPECT_EQ(third.Open(name, 4096), SharedMemoryResult::Missing);
    EXPECT_EQ(third.Data(), nullptr);
}

// Another user's block could be made to say anything.
TEST_F(SharedMemoryTest, AnotherUsersObjectIsRefused)
{
    SharedMemory made;
    ASSERT_EQ(made.Create(name, 4096), SharedMemoryResult::Ok);
    if (chown(File().c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root can give the object away";
    SharedMemory other;
    EXPECT_EQ(other.Open(name, 4096), SharedMemoryResult::NotOwn);
}

TEST_F(SharedMemoryTest, MutexOfAHolderThatDiedIsTakenOver)
{
    SharedMemory memory;
    ASSERT_EQ(memory.Create(name, sizeof(plat::ProcessMutex)), SharedMemoryResult::Ok);
    // The mutex lies inside the shared mapping, so after fork parent and child work on the same
    // one.
    auto* mutex = static_cast<plat::ProcessMutex*>(memory.Data());
    ASSERT_TRUE(mutex->Init());
    const pid_t holder = fork();
    if (holder == 0)
        _exit(mutex->Lock() ? 0 : 1);  // dies holding it
    ASSERT_GT(holder, 0);
    int status = 0;
    waitpid(holder, &status, 0);
    // Exit code 0 means the child did get the lock, without which the takeover below would prove
    // nothing.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (int i = 0; i < 2; ++i) {  // made consistent by the first, plain for the second
        ASSERT_TRUE(mutex->Lock());
        mutex->Unlock();
    }
}

TEST_F(SharedMemoryTest, LockWaitsForItsHolderAndDiesWithIt)
{
    // The child reports through held whether it has the lock. Nothing is ever written to release,
    // so the child blocks on it until the kill.
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        plat::SharedMemoryLock lock;
        char c = lock.Acquire(name, std::chrono::milliseconds(0)) ? 'y' : 'n';
        (void)!write(held[1], &c, 1);
        (void)!read(release[0], &c, 1);  // killed here, holding the lock
        _exit(0);
    }
    ASSERT_GT(holder, 0);
    char got = 0;
    ASSERT_EQ(read(held[0], &got, 1), 1);
    ASSERT_EQ(got, 'y');
    {
        plat::SharedMemoryLock refused;
        EXPECT_FALSE(refused.Acquire(name, std::chrono::milliseconds(20)));
    }
    kill(holder, SIGKILL);
    // Waiting for the child makes sure it is gone, so the Acquire below can do with a wait of 0
    // ms.
    waitpid(holder, nullptr, 0);
    for (int fd : {held[0], held[1], release[0], release[1]})
        close(fd);
    plat::SharedMemoryLock lock;
    EXPECT_TRUE(lock.Acquire(name, std::chrono::milliseconds(0)));
}

TEST(ProcessTest, ExistenceOfProcesses)
{
    EXPECT_TRUE(plat::ProcessExists(plat::CurrentProcessId()));
    EXPECT_EQ(plat::CurrentProcessId(), static_cast<uint32_t>(getpid()));
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // A child that has ended keeps its process id until it is waited for, so the check has to come
    // after this.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(plat::ProcessExists(static_cast<uint32_t>(child)));
    EXPECT_FALSE(plat::ProcessExists(0));           // would address the own process group
    EXPECT_FALSE(plat::ProcessExists(0xFFFFFFFFu)); // -1: every process
}

}  // namespace
