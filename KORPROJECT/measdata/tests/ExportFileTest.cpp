// Export files appear under their names only when whole.

#include "KORPROJECT/measdata/ExportTextFile.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/measdata/tests/ExportFixture.h"
#include "PLATFORM/testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace measdata::testing;
using plat::testing::TempDir;
namespace fs = std::filesystem;

std::set<std::string> FileNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ExportFileTest : public ExportFixture {};

// What a kill during an export would leave: nothing under the file's name
// until Close has the file whole, and a temporary file that the next export
// there removes; an export abandoned without Close leaves nothing.
TEST_F(ExportFileTest, TheNameAppearsOnlyWhenTheFileIsWhole)
{
    const std::string path = tmp.File("Q1.txt");
    const std::string line(99, 'x');
    const std::set<std::string> before = FileNames(tmp.Path());
    const pid_t killed = ::fork();
    if (killed == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    tmp.Write(".Q1.txt.tmp" + std::to_string(killed) + ".0", "cut");
    for (const bool closed : {false, true}) {
        ExportTextFile file;
        file.Open(path);
        for (int n = 0; n < 2000; ++n)  // past the buffer: most of it is on disk
            file.Write(line + "\n");
        EXPECT_FALSE(fs::exists(path));
        if (!closed)
            continue;
        file.Close();
        EXPECT_EQ(fs::file_size(path), 2000u * 101u);
    }
    std::set<std::string> after = FileNames(tmp.Path());
    EXPECT_EQ(after.erase("Q1.txt"), 1u);
    EXPECT_EQ(after, before) << "a temporary file was left";
}

// A file that cannot be written to its end (a file-size limit stands in for a
// full disk) is named with the system's text of the failure; no cut file and
// no temporary file stay, and an older export of that name stays as it was.
TEST_F(ExportFileTest, AWriteFailureNamesTheFileAndLeavesTheOlderOne)
{
    WriteFixture();
    const std::set<std::string> recording = FileNames(tmp.Path());
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string file;  // the first file an export writes out
    } const cases[] = {
        {"text export", [&] { measdata::OnExportAscii(ui); }, "Q1 - Spannung.txt"},
        {"pqi export", [&] { measdata::OnExportPQ(ui, "source"); }, "Q1.pqi"},
        {"dump", [&] { measdata::OnConvertMeasDataFile(ui); }, "Q1.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.Write(c.file, "older\r\n");
        const size_t shown = BoxTexts().size();
        {
            const plat::testing::FileSizeLimit full(40);
            ASSERT_TRUE(full.IsSet());
            c.run();
        }
        ASSERT_EQ(BoxTexts().size(), shown + 1);
        EXPECT_EQ(BoxTexts().back(), tmp.File(c.file) + ":\n" + std::system_category().message(EFBIG));
        EXPECT_EQ(TempDir::Read(tmp.File(c.file)), "older\r\n");
        std::set<std::string> left = FileNames(tmp.Path());
        left.erase(c.file);
        EXPECT_EQ(left, recording);
        fs::remove(tmp.File(c.file));
    }
}

}  // namespace
