/*
 * Tests the decisions taken around the program's start and end: which command the arguments mean,
 * which of them belong to Qt, when an automation server without callers may end, and where files
 * beside the program are looked for. The rules get their arguments, ticks and paths as plain
 * values, so the tests need no running Qt, clock or file.
 */
#include "KORPROJECT/app/core/startup/AutomationEnd.h"
#include "KORPROJECT/app/core/startup/CommandLine.h"
#include "KORPROJECT/app/core/startup/ProgramFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korproject {
namespace {

TEST(CommandLineTest, OneCommandAtMost)
{
    using C = CCommandLineInfo;
    struct Case {
        std::vector<std::string> args;
        C::ShellCommand command;
        std::string file;
    };
    // A second command makes the whole line Invalid, and the file read before it is gone from the
    // result, as in the row with "a.prj" and "b.prj".
    const Case cases[] = {
        {{}, C::FileNew, ""},
        {{"/home/u/Netz.prj"}, C::FileOpen, "/home/u/Netz.prj"},
        {{"--print", "Netz.prj"}, C::FilePrint, "Netz.prj"},
        {{"--automation"}, C::Automation, ""},
        {{"--print"}, C::Invalid, ""},
        {{"--print", ""}, C::Invalid, ""},
        {{"--help"}, C::Help, ""},
        {{"--version"}, C::Version, ""},
        {{"--help", "a.prj"}, C::Invalid, ""},
        {{"-"}, C::Invalid, ""},
        {{"a.prj", "b.prj"}, C::Invalid, ""},
        {{"--automation", "a.prj"}, C::Invalid, ""},
        {{"--print", "a.prj", "--automation"}, C::Invalid, ""},
    };
    for (const Case& c : cases) {
        const CCommandLineInfo info = ParseCommandLine(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(info.m_nShellCommand, c.command) << name;
        EXPECT_EQ(info.m_strFileName, c.file) << name;
        // The message is filled exactly when the command is Invalid.
        EXPECT_EQ(info.m_error.empty(), c.command != C::Invalid) << name;
    }
}

// What Qt takes for itself is no command of the program's.
TEST(CommandLineTest, QtsOwnOptionsAreLeftToQt)
{
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        Args rest;
    };
    // An option that takes a value removes the next word as well, unless the value follows "=" in
    // the same word. A "-platform" at the very end has no value to remove. Unknown options stay,
    // for the parser to refuse.
    const Case cases[] = {
        {{"-platform", "offscreen", "a.prj"}, {"a.prj"}},
        {{"--platform", "offscreen", "--print", "a.prj"}, {"--print", "a.prj"}},
        {{"-style=Fusion", "-reverse", "--automation"}, {"--automation"}},
        {{"-qmljsdebugger=port:1", "-platform"}, {}},
        {{"--bogus", "-", "a.prj"}, {"--bogus", "-", "a.prj"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutQtOptions(c.args), c.rest) << c.args[0];
}

TEST(AutomationEndRuleTest, EndsOnlyAfterTheWholeIdleTimeWithoutACaller)
{
    struct Step {
        uint32_t now;
        bool busy;
        bool ends;
    };
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<Step> steps;
    };
    // The time counts from the start or from the last busy step. From 1000, 60999 is one tick
    // short and 61000 completes 60000; a caller at 59000 moves the end to 119000. In the last case
    // 0x1000 ticks pass up to the wrap and 60000 - 0x1000 after it, so the difference must be
    // taken in unsigned 32-bit arithmetic.
    const Case cases[] = {
        {"idle from the start", 1000, {{60999, false, false}, {61000, false, true}}},
        {"a caller restarts the time", 0, {{59000, true, false}, {118999, false, false}, {119000, false, true}}},
        {"across the tick's wrap", 0xFFFFF000u, {{0xFFFFFFFFu, false, false}, {60000 - 0x1000, false, true}}},
    };
    for (const Case& c : cases) {
        // Each case needs its own rule, since the rule carries the time of the last caller from
        // step to step.
        AutomationEndRule rule(c.start, 60000);
        for (const Step& step : c.steps)
            EXPECT_EQ(rule.ShouldEnd(step.busy, step.now), step.ends) << c.name << " at " << step.now;
    }
}

TEST(ProgramFilesTest, LanguageFilesFollowTheProgramPath)
{
    struct Case {
        std::string program;
        std::string folder;
        std::string base;  // language "UK"
    };
    // The language key takes the place of the extension, so ".exe" is dropped before "UK" is
    // added. An unknown path gives an empty folder and an empty base, not a bare "UK".
    const Case cases[] = {
        {"/opt/zeb/bin/KorQProject", "/opt/zeb/bin", "/opt/zeb/bin/KorQProjectUK"},
        {"/opt/zeb/bin/KorQProject.exe", "/opt/zeb/bin", "/opt/zeb/bin/KorQProjectUK"},
        // A dot of a folder, or of a hidden file's name, starts no extension.
        {"/home/u/.local/bin/KorQProject", "/home/u/.local/bin", "/home/u/.local/bin/KorQProjectUK"},
        {"/home/u/bin/.KorQProject", "/home/u/bin", "/home/u/bin/.KorQProjectUK"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramFolder(c.program), c.folder) << c.program;
        EXPECT_EQ(LanguageBase(c.program, "UK"), c.base) << c.program;
    }
}

}  // namespace
}  // namespace korproject
