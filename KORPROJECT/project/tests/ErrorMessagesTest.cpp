/*
 * Checks the message boxes shown for result codes and for system error numbers, with a recorder
 * standing in for the screen. A text registered first gives the test a known code to show, and the
 * boxes are then compared in call order.
 */
#include "KORPROJECT/project/ErrorMessages.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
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
    // Five calls give four boxes: result code 0 still shows "NoError", while system error 0 shows
    // nothing.
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_EQ(boxes.Boxes()[0].text, "NoError");
    EXPECT_EQ(boxes.Boxes()[1].text, "Datentransfer konnte nicht gestoppt werden!:\n" + longText);
    EXPECT_EQ(boxes.Boxes()[2].text, longText);
    // The separator ":\n" is added even to a context that ends in a colon, hence the double one.
    EXPECT_EQ(boxes.Boxes()[3].text, std::string("Systemfehler::\n") + std::strerror(ENOENT));
}

}  // namespace
}  // namespace korproject
