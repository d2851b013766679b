#include "KORPROJECT/app/core/messages/ErrorMessages.h"
#include "KORPROJECT/app/core/print/PrintFont.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/errors/ErrText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace korproject {
namespace {

TEST(ErrorMessagesTest, ResultCodeTextAloneOrUnderItsContext)
{
    // A text longer than 100 bytes is shown whole.
    const std::string longText = "Die Messdatendatei " + std::string(150, 'x') + " ist besch\xE4" "digt.";
    zebutil::RegisterErrText(zebutil::CompKorvenQProject, 903, longText.c_str(), zebutil::LangDefault);
    const uint32_t code = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 903);
    plat::testing::MessageBoxRecorder boxes;
    ShowErrMsg(0, "");
    ShowErrMsg(code, "Datentransfer konnte nicht gestoppt werden!");
    ShowErrMsg(code, "");
    ShowWin32Err(0, "Systemfehler:");
    ShowWin32Err(ENOENT, "Systemfehler:");
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_EQ(boxes.Boxes()[0].text, "NoError");
    EXPECT_EQ(boxes.Boxes()[1].text, "Datentransfer konnte nicht gestoppt werden!:\n" + longText);
    EXPECT_EQ(boxes.Boxes()[2].text, longText);
    EXPECT_EQ(boxes.Boxes()[3].text, std::string("Systemfehler::\n") + std::strerror(ENOENT));
}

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
