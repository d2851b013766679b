// Every program answers "--help" and "--version" on standard output with exit
// code 0, before it runs anything.
#include "PLATFORM/testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kPrograms[] = {
    "zeb-simrecorder",    "zeb-logctl",          "zeb-serialports", "bench_regexp",      "bench_measdata",
    "bench_project",      "bench_device_model",  "bench_commsrv",   "bench_device_link", "bench_redirector",
    "bench_status_window", "soak_commsrv",
};

TEST(InfoSwitches, HelpAndVersionAnswerOnStandardOutput)
{
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const std::string path = plat::testing::BesideTestProgram(program);
        const plat::testing::Finished version = plat::testing::RunToEnd(path, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, std::string(program) + " " ZEB_VERSION "\n");
        EXPECT_EQ(version.err, "");

        const plat::testing::Finished help = plat::testing::RunToEnd(path, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find(program), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

}  // namespace
