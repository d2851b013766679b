#include "PLATFORM/system/Spawn.h"

#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

using SpawnTest = plat::testing::TempDirTest;

TEST_F(SpawnTest, StartedProgramWritesAFile)
{
    const std::string out = tmp.File("out.txt");
    // The program reports its pid and its session (fields 1 and 6 of its stat).
    const char* script =
        "o=$1; set -- $(cat /proc/$$/stat); echo $1 $6 > \"$o.part\" && mv \"$o.part\" \"$o\"";
    const plat::SpawnResult started = plat::SpawnDetached("sh", {"-c", script, "sh", out});
    ASSERT_TRUE(started) << started.error;

    std::string text;
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = plat::testing::TempDir::Read(out);
    }
    const std::string pid = std::to_string(started.pid);
    EXPECT_EQ(text, pid + " " + pid + "\n");  // its own session
}

TEST(Spawn, MissingProgramIsAnError)
{
    const plat::SpawnResult started = plat::SpawnDetached("/nonexistent/zeb-program");
    EXPECT_FALSE(started);
    EXPECT_EQ(started.error, ENOENT);
}
