#include "Lib/components/ComponentStrings.h"
#include "Lib/device/DeviceStrings.h"
#include "Lib/entry/KorQDevEntry.h"
#include "Lib/entry/Resources.h"

#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace korqdev;

class LibraryEntryTest : public plat::testing::TempDirTest {
protected:
    ~LibraryEntryTest() override { detail::InitKorQDevFrom(tmp.Path(), "GR"); }
};

TEST_F(LibraryEntryTest, KeepsTheCodeAndReadsItsLanguageTableWhenThereIsOne)
{
    const std::string folder = plat::ModuleDir(reinterpret_cast<const void*>(&InitKorQDevDLL));
    ASSERT_FALSE(folder.empty());

    detail::InitKorQDevFrom(tmp.Path(), "UK");  // no table: built-in texts, code kept
    EXPECT_EQ(LanguageCode(), "UK");
    EXPECT_EQ(HelpFilePath(), folder + "/KorQDevUK.hlp");
    EXPECT_EQ(LoadResString(kStrNetwork), "Netzparameter");

    tmp.Write("KorQDevUK.lng", "[Strings]\r\n18812=Network\r\n");
    detail::InitKorQDevFrom(tmp.Path(), "UK");
    EXPECT_EQ(LoadResString(kStrNetwork), "Network");
    EXPECT_EQ(LoadResString(kStrImportDevice), "Ger\xE4t %s importieren.") << "an id the table lacks keeps its built-in text";

    detail::InitKorQDevFrom(tmp.Path(), "FR");
    EXPECT_EQ(LoadResString(kStrNetwork), "Netzparameter") << "the former table stayed";
    EXPECT_EQ(HelpFilePath(), folder + "/KorQDevFR.hlp");
}

}  // namespace
