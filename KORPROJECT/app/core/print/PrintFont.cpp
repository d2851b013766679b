#include "KORPROJECT/app/core/print/PrintFont.h"

#include "PLATFORM/profile/AppProfile.h"

#include <cstring>
#include <string>

namespace korproject {
namespace {

constexpr const char* kPrintFontSection = "ParPrintFont";
constexpr int32_t kDefaultHeight = 50;
constexpr const char* kDefaultName = "Courier New";
// Fixed pitch in the modern family: without the face, a monospace one is taken.
constexpr uint8_t kFixedPitchModern = 0x01 | 0x30;

}  // namespace

LOGFONT ReadPrintFont()
{
    LOGFONT font;
    font.lfHeight = plat::GetProfileInt(kPrintFontSection, "Height", kDefaultHeight);
    const std::string name = plat::GetProfileString(kPrintFontSection, "Name", kDefaultName);
    // A longer name keeps its first 31 characters.
    std::strncpy(font.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = kFixedPitchModern;
    plat::WriteProfileString(kPrintFontSection, "Name", name);
    plat::WriteProfileInt(kPrintFontSection, "Height", font.lfHeight);
    return font;
}

std::unique_ptr<CFont> CreatePrintFont(const LOGFONT& description)
{
    auto font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&description)) return nullptr;
    return font;
}

}  // namespace korproject
