#include "KORPROJECT/app/ui/app/HeadlessPlatform.h"

#include <QtGlobal>

#include <string_view>

namespace korproject {

void UseOffscreenForAutomationWithoutDisplay(int argc, char** argv)
{
    bool automation = false;
    for (int k = 1; k < argc && argv; ++k)
        automation = automation || (argv[k] && std::string_view(argv[k]) == "--automation");
    if (!automation) return;
    for (const char* given : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(given)) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace korproject
