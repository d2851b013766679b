/*
 * Runs the bench_device_link program as a child process and judges it by exit code and output
 * alone, first its switches and then one short transfer. The program's path is worked out once,
 * before the tests run, and a test skips itself when no such file exists, so a build without the
 * benchmark does not fail here.
 */
#include "PLATFORM/testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kProgram = plat::testing::BesideTestProgram("bench_device_link");

}  // namespace

TEST(BenchDeviceLink, ChecksItsSwitches)
{
    if (!std::filesystem::exists(kProgram))
        GTEST_SKIP() << "bench_device_link is not built here";
    const plat::testing::Finished help = plat::testing::RunToEnd(kProgram, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: bench_device_link", 0), 0u) << help.out;

    for (const char* bad : {"--baud", "--file-size", "--rounds"}) {
        // Zero is out of range for these switches; the refusal must name the switch on standard
        // error.
        const plat::testing::Finished f = plat::testing::RunToEnd(kProgram, {bad, "0"});
        EXPECT_EQ(f.exitCode, 2) << bad;
        EXPECT_NE(f.err.find(std::string("bad value for ") + bad), std::string::npos) << f.err;
    }
}

TEST(BenchDeviceLink, ReceivesTheFileItAskedForByteForByte)
{
    if (!std::filesystem::exists(kProgram))
        GTEST_SKIP() << "bench_device_link is not built here";
    // A small file on a fast line keeps the run short; the blocks end unevenly.
    const plat::testing::Finished f =
        plat::testing::RunToEnd(kProgram, {"--baud", "921600", "--file-size", "5000", "--rounds", "3"});
    EXPECT_EQ(f.exitCode, 0) << f.out;
    EXPECT_NE(f.out.find("file of 5000 bytes"), std::string::npos) << f.out;
    EXPECT_NE(f.out.find("every byte as sent"), std::string::npos) << f.out;
    EXPECT_EQ(f.out.find("failed"), std::string::npos) << f.out;
}
