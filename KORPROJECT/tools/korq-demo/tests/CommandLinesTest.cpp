// The command lines of the programs a user starts by hand: help and version
// answer on standard output without a display or a bus; a wrong call is
// refused with the usage on standard error.
#include "PLATFORM/testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> args;  // the program's name first
    int exitCode;
    const char* out;  // a text the output holds; "" none expected
    const char* err;
    const char* env = nullptr;  // a setting the call has
};

TEST(CommandLinesTest, HelpAndVersionAnswerAtOnceAndWrongCallsAreRefused)
{
    const Case cases[] = {
        {{"KorQProject", "--help"}, 0, "--automation", ""},
        {{"KorQProject", "--version"}, 0, "KorQProject V ", ""},
        // Refused before Qt starts, in the usage's language; Qt's own options are left to Qt.
        {{"KorQProject", "--bogus"}, 2, "", "KorQProject: unbekannte Option \"--bogus\"\nAufruf: KorQProject"},
        {{"KorQProject", "-platform", "offscreen", "-style=Fusion", "a.prj", "b.prj"}, 2, "", "\"b.prj\" ist einer zu viel"},
        {{"korq-demo", "--help"}, 0, "prepare FOLDER", ""},
        {{"korq-demo", "--version"}, 0, "korq-demo ", ""},
        {{"korq-demo", "frobnicate", "x"}, 2, "", "usage: korq-demo"},
        {{"korq-demo", "--bogus"}, 2, "", "korq-demo: unknown option \"--bogus\"\nusage: korq-demo"},
        {{"korq-demo", "map"}, 2, "", "korq-demo: \"map\" takes one argument"},
        {{"korq-remote", "--help"}, 0, "CHANNEL", ""},
        {{"korq-remote", "--version"}, 0, "korq-remote ", ""},
        {{"korq-remote", "frobnicate"}, 2, "", "korq-remote: unknown command \"frobnicate\"\nusage: korq-remote"},
        {{"korq-remote", "--bogus"}, 2, "", "korq-remote: unknown option \"--bogus\""},
        {{"korq-remote", "values", "1", "2"}, 2, "", "korq-remote: wrong arguments for \"values\"\nusage: korq-remote"},
    };
    for (const Case& c : cases) {
        // Neither a display nor a bus: what only prints needs none.
        std::vector<std::string> args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                         "-u", "DBUS_SESSION_BUS_ADDRESS"};
        if (c.env) args.push_back(c.env);
        args.push_back(std::string(ZEB_BUILD_DIR "/bin/") + c.args[0]);
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const plat::testing::Finished f = plat::testing::RunToEnd("env", args);
        const std::string name = c.args[0] + " " + c.args[1];
        EXPECT_EQ(f.exitCode, c.exitCode) << name << "\n" << f.out << f.err;
        EXPECT_NE(f.out.find(c.out), std::string::npos) << name << ": " << f.out;
        EXPECT_NE(f.err.find(c.err), std::string::npos) << name << ": " << f.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(f.err, "") << name;
        }
    }
}

}  // namespace
