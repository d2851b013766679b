/*
 * Checks where trace and log messages go, depending on the trace switch, the class mask and the
 * log file. Trace output is read from stderr and log output from the file, and a table of calls
 * states the exact text expected in both. Both switches are global to the process, so each case
 * sets them again before its call. The remaining tests cover the file header, enabling with an
 * unusable or null path, number formatting under another locale and the namespace of the exported
 * functions.
 */
#include "WVS/log/Log.h"
#include "PLATFORM/testing/ExportedNames.h"
#include "PLATFORM/testing/GermanLocale.h"
#include "WVS/tests/LogTestSupport.h"

#include <cerrno>
#include <functional>

using namespace zebutil;
using plat::testing::TempDir;

namespace {

// Log files start with this line because an empty one would get a header, whose date cannot be
// compared exactly.
const std::string kOld = "old line\r\n";

// One call under given switches, with the exact text it should leave in both places.
struct OutputCase {
    const char* name;
    bool trace;
    uint32_t mask;
    std::function<void()> call;
    std::string debugger;  // expected on stderr
    std::string logged;    // expected behind the old contents of the log file
};

// Longer than any message limit tested. It lives at namespace scope, so the lambdas can use it
// without a capture.
const std::string k600(600, 'a');

// A message carries at most 511 characters; the line variants keep 509 and add "\r\n", which makes
// 511 again. Messages without a class are logged under any nonzero mask, those with a class only
// if their bit is set. The lambdas set errno themselves, directly before the call, because opening
// the log file may change it.
std::vector<OutputCase> OutputCases()
{
    return {
        {"class outside mask reaches trace only", true, 1, [] { LogMsgLn(256, "tel %d", 7); }, "tel 7\r\n", ""},
        {"class outside mask without trace", false, 1, [] { LogMsgLn(256, "tel"); }, "", ""},
        {"full mask keeps class 256", false, 0xFFFFFFFF, [] { LogMsgLn(256, "tel"); }, "", "tel\r\n"},
        {"error class", false, 1, [] { LogErr("e %s", "x"); }, "", "e x\r\n"},
        {"unclassed with any mask", false, 256, [] { LogMsg("plain"); }, "", "plain"},
        {"unclassed with trace and mask", true, 2, [] { LogMsgLn("both"); }, "both\r\n", "both\r\n"},
        {"nothing with both off", false, 0, [] { LogMsgLn("x"); LogErr("y"); }, "", ""},
        {"trace off", false, 1, [] { TrcMsg("t"); }, "", ""},
        {"trace never logs", true, 0xFFFFFFFF, [] { TrcMsgLn("t%d", 1); }, "t1\r\n", ""},
        {"message cut to 511", true, 1, [] { LogMsg("%s", k600.c_str()); }, std::string(511, 'a'), std::string(511, 'a')},
        {"line cut to 509", true, 1, [] { LogMsgLn("%s", k600.c_str()); }, std::string(509, 'a') + "\r\n", std::string(509, 'a') + "\r\n"},
        {"trace cut to 509", true, 0, [] { TrcMsgLn("%s", k600.c_str()); }, std::string(509, 'a') + "\r\n", ""},
        {"system error", false, 1, [] { errno = ENOENT; LogSysErr("open"); }, "", "open - SysError: No such file or directory\r\n"},
        {"system error of 0", false, 1, [] { errno = 0; LogSysErr("open"); }, "", ""},
        {"system error without text", false, 1, [] { errno = ENOENT; LogSysErr(nullptr); }, "", ""},
        {"system error number", false, 256, [] { LogSysErrMsg("read", EACCES); }, "",
         "read - SysErr-Description: \"Permission denied\".\r\n"},
        {"system error number 0", true, 1, [] { LogSysErrMsg("read", 0); }, "", ""},
        {"system error number with both off", false, 0, [] { LogSysErrMsg("read", EACCES); }, "", ""},
        {"last error ignores the trace switch", false, 0, [] { errno = 0; TrcLastSysErrTxt(); }, "ERROR_SUCCESS\r\n", ""},
        {"last error text", false, 0, [] { errno = ENOENT; TrcLastSysErrTxt(); }, "No such file or directory\r\n", ""},
    };
}

class LogOutput : public zebtest::LogTest {};

TEST_F(LogOutput, SwitchesClassesAndCuts)
{
    for (const OutputCase& c : OutputCases()) {
        SCOPED_TRACE(c.name);
        // The case name becomes a file name, so it must not contain a slash.
        const std::string file = tmp.Write(std::string(c.name) + ".log", kOld);
        std::string debugger;
        {
            // Capturing ends with this block, before the checks print anything of their own.
            zebtest::StderrCapture capture(tmp.File("stderr"));
            EnableLogOutput(c.mask, file.c_str());
            c.trace ? EnableTraceOutput() : DisableTraceOutput();
            c.call();
            debugger = capture.Text();
        }
        EXPECT_EQ(debugger, c.debugger);
        EXPECT_EQ(TempDir::Read(file), kOld + c.logged);  // appended, no header
    }
}

TEST_F(LogOutput, HeaderOnlyOnAnEmptyFile)
{
    const std::string file = tmp.File("new.log");
    EnableLogOutput(file.c_str());
    LogMsgLn("first");
    // Enabling the same file again finds it filled, so it must add no second header.
    EnableLogOutput(file.c_str());
    LogMsgLn("second");

    const std::string text = TempDir::Read(file);
    const std::string head = "Zeb-Logfile - created on ";
    // rfind with position 0 looks at the start only, so this asks whether the text begins with the
    // header.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // The date between the two fixed parts is skipped, and the text is compared from the closing
    // dot on.
    const size_t end = text.find(".\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(end), ".\r\n\r\nfirst\r\nsecond\r\n");
    // The search starts at 1 to pass over the header at 0; any further hit would be a second one.
    EXPECT_EQ(text.find(head, 1), std::string::npos);
}

TEST_F(LogOutput, FileThatCannotOpenChangesOnlyTheMask)
{
    const std::string file = tmp.Write("kept.log", kOld);
    EnableLogOutput(1, file.c_str());
    EnableLogOutput(256, tmp.File("no/such/folder.log").c_str());
    // Class 256 is outside the first mask of 1, so this line reaches the old file only if the new
    // mask was taken and the old path kept.
    LogMsgLn(256, "still here");
    EXPECT_EQ(TempDir::Read(file), kOld + "still here\r\n");
}

TEST_F(LogOutput, DisableKeepsThePath)
{
    const std::string file = tmp.Write("kept.log", kOld);
    EnableLogOutput(file.c_str());
    DisableLogOutput();
    LogMsgLn("off");
    // A null path means going on with the file set before.
    EnableLogOutput(1, nullptr);
    LogErr("on");
    EXPECT_EQ(TempDir::Read(file), kOld + "on\r\n");
}

TEST_F(LogOutput, NumbersInTheCLocale)
{
    const std::string file = tmp.Write("num.log", kOld);
    {
        plat::testing::GermanLocale german;
        ZEB_REQUIRE_GERMAN_NUMERIC(german);
        EnableLogOutput(file.c_str());
        // With the German decimal comma this would come out as "1,5".
        LogMsg("%.1f", 1.5);
    }
    EXPECT_EQ(TempDir::Read(file), kOld + "1.5");
}

// The framework exports the same names; a global copy could interpose.
TEST(LogExports, OnlyInTheUtilityLibrarysNamespace)
{
    // The names are listed by hand, so a newly exported log function has to be added here to be
    // checked.
    plat::testing::ExpectExportedOnlyInNamespace(
        reinterpret_cast<const void*>(&zebutil::TrcLastSysErrTxt), "zebutil",
        {"TrcMsg", "TrcMsgLn", "EnableLogOutput", "DisableLogOutput", "LogMsg", "LogMsgLn", "LogSysErrMsg",
         "TrcLastSysErrTxt", "LogErr", "LogSysErr"});
}

}  // namespace
