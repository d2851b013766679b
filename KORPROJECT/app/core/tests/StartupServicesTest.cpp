#include "KORPROJECT/app/core/print/PrintFont.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

namespace korproject {
namespace {

class PrintFontTest : public plat::testing::TempDirTest {
protected:
    void SetUp() override { plat::SetProfileKey("VELTRAX", "TALMIR Q Manager"); }
    plat::testing::ScopedEnv m_registry{"ZEB_REGISTRY_DIR", tmp.Path()};
};

TEST_F(PrintFontTest, EmptyProfileGivesCourierNew50AndWritesBothKeys)
{
    const LOGFONT font = ReadPrintFont();
    EXPECT_STREQ(font.lfFaceName, "Courier New");
    EXPECT_EQ(font.lfHeight, 50);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfItalic + font.lfWidth + font.lfEscapement, 0);
    EXPECT_EQ(plat::GetProfileString("ParPrintFont", "Name", ""), "Courier New");
    EXPECT_EQ(plat::GetProfileInt("ParPrintFont", "Height", 0), 50);
    const std::unique_ptr<CFont> made = CreatePrintFont(font);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetLogFont().lfFaceName, "Courier New");
}

TEST_F(PrintFontTest, ProfileValuesAndALongNameCutTo31Characters)
{
    const std::string name(40, 'N');
    plat::WriteProfileString("ParPrintFont", "Name", name);
    plat::WriteProfileInt("ParPrintFont", "Height", 35);
    const LOGFONT font = ReadPrintFont();
    EXPECT_EQ(std::string(font.lfFaceName), name.substr(0, 31));
    EXPECT_EQ(font.lfHeight, 35);
    EXPECT_EQ(plat::GetProfileString("ParPrintFont", "Name", ""), name);
}

}  // namespace
}  // namespace korproject
