// Every program answers "--help" and "--version" on standard output with exit
// code 0, before it runs anything.
#include "PLATFORM/testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Program {
    std::string name;
    std::string version;  // the start of the version line
};

Program Tool(const char* name)
{
    // The line feed belongs to the expected start, so a version line that goes on after
    // ZEB_VERSION, with a suffix for example, does not match.
    return {name, std::string(name) + " " ZEB_VERSION "\n"};
}

const Program kPrograms[] = {
    Tool("zeb-simrecorder"),
    Tool("zeb-simmodem"),
    Tool("zeb-simdoran"),
    Tool("zeb-simkorvenr"),
    Tool("zeb-simquendor"),
    Tool("zeb-simvdew"),
    Tool("zeb-testcommsrv"),
    Tool("zeb-logctl"),
    Tool("zeb-errtexts"),
    Tool("zeb_log_peer"),
    Tool("zeb-serialports"),
    Tool("Zeb_CommSrv"),
    Tool("korq-remote"),
    Tool("korq-demo"),
    {"KorQProject", "KorQProject V "},  // the version of its version record
#if ZEB_BENCHMARKS  // the sanitizer builds make none
    Tool("bench_regexp"),
    Tool("bench_measdata"),
    Tool("bench_project"),
    Tool("bench_device_model"),
    Tool("bench_commsrv"),
    Tool("bench_device_link"),
    Tool("bench_redirector"),
    Tool("bench_status_window"),
    Tool("soak_commsrv"),
#endif
};

TEST(InfoSwitches, HelpAndVersionAnswerOnStandardOutput)
{
    for (const Program& program : kPrograms) {
        // The checks below do not name the program themselves; the trace adds it to a failure in
        // any of them.
        SCOPED_TRACE(program.name);
        const std::string path = plat::testing::BesideTestProgram(program.name);
        const plat::testing::Finished version = plat::testing::RunToEnd(path, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out.rfind(program.version, 0), 0u) << version.out;
        // The first line feed must also be the last character. For empty output both sides wrap to
        // the same largest value and agree, so it is the check of the line's start above that
        // catches a silent program.
        EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << "one line: " << version.out;
        EXPECT_EQ(version.err, "");

        const plat::testing::Finished help = plat::testing::RunToEnd(path, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        // Only the name is required, at any place, as the programs word their help differently.
        EXPECT_NE(help.out.find(program.name), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

}  // namespace
