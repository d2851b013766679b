// A whole tree written and read inside one profile scope gives the files it
// gives key by key.

#include "Recorder.h"

#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/time/Clock.h"

#include <gtest/gtest.h>

namespace {

using plat::testing::TempDir;

// One recorder writes both the plain and the scoped files, so a difference between them can come
// just from the way they were written.
class ScopedFilesTest : public plat::testing::TempDirTest, public ::testing::WithParamInterface<bool> {
protected:
    ScopedFilesTest()
    {
        // The clock stands still, as the files are written one after another and a time in them
        // must not move on.
        plat::SetClock([] { return std::time_t{1796800000}; });
        if (GetParam())
            recorder.SetConformanceSettings();
    }
    ~ScopedFilesTest() override { plat::SetClock({}); }

    rectest::Recorder recorder;
};

TEST_P(ScopedFilesTest, ParameterFileAndTextAreTheSame)
{
    const std::string plainFile = tmp.File("plain.kqd");
    const std::string plainText = tmp.File("plain.txt");
    // Written without a scope, as the pair the scoped files are measured against.
    ASSERT_EQ(recorder.Root().Export(plainFile), 1);
    recorder.MakeASCIIParams(plainText);

    const std::string scopedFile = tmp.File("scoped.kqd");
    const std::string scopedText = tmp.File("scoped.txt");
    {
        // Both scopes are open at once, so each has to keep to the writes for its own path.
        plat::IniDocumentScope file(scopedFile);
        plat::IniDocumentScope text(scopedText);
        ASSERT_EQ(recorder.Root().Export(scopedFile), 1);
        recorder.MakeASCIIParams(scopedText);
        EXPECT_TRUE(file.Flush());
        EXPECT_TRUE(text.Flush());
    }
    EXPECT_EQ(TempDir::Read(scopedFile), TempDir::Read(plainFile));
    EXPECT_EQ(TempDir::Read(scopedText), TempDir::Read(plainText));

    // The reading side: a fresh tree takes the plain file in through a scope. A value missed there
    // would stay at its default and show in the file written again.
    rectest::Recorder reread;
    {
        plat::IniDocumentScope file(plainFile);
        reread.Root().Import(plainFile);
    }
    const std::string again = tmp.File("again.kqd");
    {
        plat::IniDocumentScope file(again);
        ASSERT_EQ(reread.Root().Export(again), 1);
        ASSERT_TRUE(file.Flush());
    }
    EXPECT_EQ(TempDir::Read(again), TempDir::Read(plainFile));
}

INSTANTIATE_TEST_SUITE_P(DefaultsAndConformanceSettings, ScopedFilesTest, ::testing::Bool());

}  // namespace
