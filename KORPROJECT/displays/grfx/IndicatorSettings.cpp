#include "KORPROJECT/displays/grfx/IndicatorSettings.h"

#include "PLATFORM/profile/PrivateProfile.h"

namespace {

// A bare name: the profile layer keeps it in the profile folder.
constexpr const char* kSettingsFile = "KorIndi.Ini";

}  // namespace

bool WriteRecentlyUsedLayout(const std::string& layoutPath)
{
    return plat::WritePrivateProfileString("Layout", "RecentlyUsedLayout", layoutPath, kSettingsFile);
}
