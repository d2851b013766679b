/*
 * Checks the framework log through the file it writes: switching on and off, appending, cutting
 * long texts, system error texts and number formatting. The log path and the source of error texts
 * are process-wide, so the fixture resets output and source after each test, and the test that
 * needs a log without a path runs in a child process. Files are read back while the log is still
 * on, so a message must have reached the file when its call returns.
 */
#include "VASKO32/log/Log.h"

#include "PLATFORM/testing/ExportedNames.h"
#include "PLATFORM/testing/GermanLocale.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using plat::testing::TempDir;

class LogTest : public plat::testing::TempDirTest {
protected:
    void TearDown() override
    {
        vasko32::DisableLogOutput();
        // Takes out the source set by SystemErrorTexts, whose fixed text would otherwise turn up
        // in later tests.
        vasko32::detail::SetSystemErrorTextSource(nullptr);
    }
};

// Only whole files in the current folder, each as "<name>:<content>;".
std::string FolderContents()
{
    // The order of a directory iteration is unspecified, so comparing the whole listing works for
    // at most one file.
    std::string listing;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        listing += entry.path().filename().string() + ":" + TempDir::Read(entry.path()) + ";";
    return listing;
}

// Before any path is given, switching the log on leaves it off: the line goes
// to no file, not even one of a default name. Other tests here give the log
// paths, so this runs in a process of its own.
TEST(LogStartTest, WithoutAPathSwitchingOnLeavesTheLogOff)
{
    // The style is a global gtest flag, so the old value is kept and put back for the other tests.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new process, not a fork of this one
    // The child makes an empty folder its current one, so a log under a default name would show in
    // the listing. The parent sees the result as the exit code. std::exit runs no destructors of
    // local objects, so the child leaves the folder and removes it by hand.
    EXPECT_EXIT(
        {
            const TempDir tmp;
            std::filesystem::current_path(tmp.Path());
            vasko32::EnableLogOutput(nullptr);
            vasko32::LogMsgLn("lost");
            vasko32::EnableLogOutput("given.log");
            vasko32::LogMsgLn("kept");
            const bool onlyKept = FolderContents() == "given.log:kept\r\n;";
            std::filesystem::current_path("/");
            std::filesystem::remove_all(tmp.Path());
            std::exit(onlyKept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(LogTest, SwitchesOnOffAndOnAgain)
{
    const std::string created = tmp.File("new.log");
    vasko32::EnableLogOutput(created.c_str());
    // LogMsg adds no line end and LogMsgLn adds CR LF, so the two calls make one line.
    vasko32::LogMsg("a%d", 1);
    vasko32::LogMsgLn("b%s", "2");
    EXPECT_EQ(TempDir::Read(created), "a1b2\r\n");

    vasko32::EnableLogOutput(tmp.File("missing/x.log").c_str());  // cannot open: unchanged
    vasko32::LogMsgLn("c");
    EXPECT_EQ(TempDir::Read(created), "a1b2\r\nc\r\n");

    vasko32::DisableLogOutput();
    vasko32::LogMsgLn("off");
    EXPECT_EQ(TempDir::Read(created), "a1b2\r\nc\r\n");

    // The path that could not be opened must not have replaced the remembered one, or the null
    // path would not lead back to new.log.
    vasko32::EnableLogOutput(nullptr);  // the kept path
    vasko32::LogMsgLn("on");
    EXPECT_EQ(TempDir::Read(created), "a1b2\r\nc\r\non\r\n");
}

TEST_F(LogTest, AppendsToExistingFileAndCutsLongTexts)
{
    const std::string path = tmp.Write("vasko.log", "old\r\n");
    vasko32::EnableLogOutput(path.c_str());
    EXPECT_EQ(TempDir::Read(path), "old\r\n");  // not truncated

    const std::string longText(700, 'x');
    vasko32::LogMsg("%s", longText.c_str());
    vasko32::LogMsgLn("%s", longText.c_str());
    // Of 700 characters LogMsg keeps 512 and LogMsgLn 515, and the CR LF still follows the cut
    // text. With the 5 bytes already there the file has 5 + 512 + 515 + 2 = 1034 bytes.
    EXPECT_EQ(TempDir::Read(path),
              "old\r\n" + std::string(512, 'x') + std::string(515, 'x') + "\r\n");
}

TEST_F(LogTest, SystemErrorTexts)
{
    const std::string path = tmp.Write("vasko.log", "");
    vasko32::EnableLogOutput(path.c_str());
    // Code 0 means no error, so nothing is written, not even the method name.
    vasko32::LogSysErrMsg("CFoo::Bar", 0);
    EXPECT_EQ(TempDir::Read(path), "");

    vasko32::LogSysErrMsg("CFoo::Open", ENOENT);
    vasko32::LogSysErrMsg("CFoo::Odd", 99999);
    EXPECT_EQ(TempDir::Read(path),
              "CFoo::Open - SysErr-Description: \"No such file or directory\".\r\n"
              "CFoo::Odd - SysErr-Description: \"Unknown error 99999\".\r\n");

    // The text ends in CR LF, which the log has to strip, or the closing quote would land on a
    // line of its own.
    vasko32::detail::SetSystemErrorTextSource(
        [](int32_t) { return std::string("Zugriff verweigert.\r\n"); });
    vasko32::LogSysErrMsg("CFoo::Bar", 5);
    EXPECT_EQ(TempDir::Read(path),
              "CFoo::Open - SysErr-Description: \"No such file or directory\".\r\n"
              "CFoo::Odd - SysErr-Description: \"Unknown error 99999\".\r\n"
              "CFoo::Bar - SysErr-Description: \"Zugriff verweigert.\".\r\n");
}

TEST_F(LogTest, FormatsInTheCLocale)
{
    plat::testing::GermanLocale german;
    ZEB_REQUIRE_GERMAN_NUMERIC(german);
    const std::string path = tmp.Write("vasko.log", "");
    vasko32::EnableLogOutput(path.c_str());
    // Plain printf formatting under a German numeric locale would give 1,5; the log must not
    // depend on the locale the program has set.
    vasko32::LogMsgLn("%.1f", 1.5);
    EXPECT_EQ(TempDir::Read(path), "1.5\r\n");
}

// The utility library exports the same names; a global copy could interpose.
TEST(LogExports, OnlyInTheFrameworksNamespace)
{
    plat::testing::ExpectExportedOnlyInNamespace(
        reinterpret_cast<const void*>(&vasko32::DisableLogOutput), "vasko32",
        {"TrcMsg", "TrcMsgLn", "EnableLogOutput", "DisableLogOutput", "LogMsg", "LogMsgLn", "LogSysErrMsg",
         "TrcLastSysErrTxt"});
}

}  // namespace
