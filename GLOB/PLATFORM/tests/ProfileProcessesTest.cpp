#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <csignal>
#include <random>
#include <set>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;
using plat::testing::ScopedEnv;
using plat::testing::TempDir;
using plat::testing::TempDirTest;

namespace {

// A file large enough that one write takes a while: a writer that wrote in
// place leaves a short file in every run.
std::string Payload(char fill)
{
    return std::string(512 * 1024, fill);
}

std::string FileWith(const std::string& payload)
{
    return "[Big]\r\nData=" + payload + "\r\n";
}

// The child: rewrites the file over and over, alternating two payloads, and
// says once through the pipe that it has written a whole file.
[[noreturn]] void WriteForever(const std::string& file, int readyFd)
{
    const std::string payloads[] = {Payload('a'), Payload('b')};
    for (unsigned n = 0;; ++n) {
        if (!WritePrivateProfileString("Big", "Data", payloads[n % 2], file))
            ::_exit(1);
        if (n == 0 && ::write(readyFd, "!", 1) != 1)
            ::_exit(1);
    }
}

using PrivateProfileProcesses = TempDirTest;

TEST_F(PrivateProfileProcesses, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const std::string file = tmp.File("big.ini");
    ASSERT_TRUE(WritePrivateProfileString("Big", "Data", Payload('0'), file));
    const std::set<std::string> whole = {FileWith(Payload('0')), FileWith(Payload('a')),
                                         FileWith(Payload('b'))};
    std::mt19937 random(12345);

    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            WriteForever(file, ready[1]);
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never finished a write";
        ::close(ready[0]);

        // Another program's view while the writer runs, then the view after a kill.
        const int looks = std::uniform_int_distribution<int>(0, 4)(random);
        for (int look = 0; look < looks; ++look)
            EXPECT_EQ(whole.count(TempDir::Read(file)), 1u) << "a reader saw a mixed file";
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        const std::string after = TempDir::Read(file);
        ASSERT_EQ(whole.count(after), 1u) << "round " << round << ": a mixed file of "
                                          << after.size() << " bytes";
        const std::string value = GetPrivateProfileString("Big", "Data", "", file);
        EXPECT_EQ(value.size(), Payload('x').size());
    }
}

TEST_F(PrivateProfileProcesses, WritersInSeveralProcessesDoNotLoseEachOthersKeys)
{
    const std::string file = tmp.File("shared.ini");
    constexpr int kProcesses = 3, kKeys = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0; k < kKeys; ++k)
                if (!WritePrivateProfileString("Shared", "P" + std::to_string(p) + "K" + std::to_string(k),
                                               "1", file))
                    ::_exit(1);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(GetPrivateProfileKeyNames("Shared", file).size(), size_t{kProcesses * kKeys});
}

// Each child writes its own keys as a known-project list adds an entry: a
// scope reads the hive, writes a few values, and flushes; the other child does
// the same meanwhile, so most flushes meet a file the other one has changed since.
// A flush that wrote its own copy lost values within three scopes in every
// build, loaded or not; each scope reads the whole hive, so more scopes cost
// more than they find.
TEST_F(PrivateProfileProcesses, KeyStoreScopesInTwoProcessesKeepEachOthersValues)
{
    const ScopedEnv folder("ZEB_REGISTRY_DIR", tmp.File("registry"));
    constexpr int kWritesPerScope = 10;
    constexpr int writes = kWritesPerScope * 30;
    const char* const kKey = "Software\\Test\\Shared";
    std::vector<pid_t> children;
    for (const char* prefix : {"A", "B"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0; n < writes;) {
                KeyStoreScope scope(HKEY_CURRENT_USER);
                for (const int end = n + kWritesPerScope; n < end; ++n)
                    if (!RegWriteString(HKEY_CURRENT_USER, kKey, prefix + std::to_string(n), "v"))
                        ::_exit(1);
                if (!scope.Flush())
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (const char* prefix : {"A", "B"})
        for (int n = 0; n < writes; ++n) {
            std::string value;
            lost += !RegReadString(HKEY_CURRENT_USER, kKey, prefix + std::to_string(n), value);
        }
    EXPECT_EQ(lost, 0) << "of " << 2 * writes << " values";
}

}  // namespace
