#include "PLATFORM/system/Spawn.h"

#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <unistd.h>

using SpawnTest = plat::testing::TempDirTest;

TEST_F(SpawnTest, StartedProgramWritesAFile)
{
    // A descriptor the caller forgot to mark close-on-exec.
    int leak[2];
    ASSERT_EQ(pipe(leak), 0);
    const std::string leakPath = "/proc/self/fd/" + std::to_string(leak[1]);

    // The program reports its pid, its session (fields 1 and 6 of its stat)
    // and whether it has the caller's descriptor.
    const std::string out = tmp.File("out.txt");
    const char* script =
        "o=$1; f=$2; [ -e $f ] && h=inherited || h=closed; set -- $(cat /proc/$$/stat); "
        "echo $1 $6 $h > \"$o.part\" && mv \"$o.part\" \"$o\"";
    const plat::SpawnResult started =
        plat::SpawnDetached("sh", {"-c", script, "sh", out, leakPath});
    close(leak[0]);
    close(leak[1]);
    ASSERT_TRUE(started) << started.error;

    std::string text;
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = plat::testing::TempDir::Read(out);
    }
    const std::string pid = std::to_string(started.pid);
    EXPECT_EQ(text, pid + " " + pid + " closed\n");  // its own session
}

TEST(Spawn, MissingProgramIsAnError)
{
    const plat::SpawnResult started = plat::SpawnDetached("/nonexistent/zeb-program");
    EXPECT_FALSE(started);
    EXPECT_EQ(started.error, ENOENT);
}
