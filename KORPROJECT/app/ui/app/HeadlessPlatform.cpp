/*
 * Picks Qt's platform through the environment, before a QApplication exists to ask, and routes
 * message boxes to standard error.
 */
#include "KORPROJECT/app/ui/app/HeadlessPlatform.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <string_view>

namespace korproject {

void UseOffscreenWhereNoWindowShows(int argc, char** argv)
{
    bool windowless = false;
    for (int k = 1; k < argc && argv; ++k) {
        // A null entry reads as empty, since a string_view must not be built from a null pointer.
        const std::string_view arg = argv[k] ? argv[k] : "";
        windowless = windowless || arg == "--automation" || arg == "--print";
    }
    if (!windowless || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    // Qt takes the first platform of the list that starts.
    QByteArray platforms;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms += "xcb;";
    // With only DISPLAY set the list is "xcb;offscreen"; with neither display variable it is
    // "offscreen" alone.
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
}

void PrintMessageBoxesToStandardError()
{
    plat::SetMessageBoxHandler([](const std::string& text, const std::string&, uint32_t type) {
        // The temporary byte array lives until fprintf returns, so its pointer stays valid.
        std::fprintf(stderr, "KorQProject: %s\n", plat::Cp1252ToQString(text).toLocal8Bit().constData());
        return plat::DefaultMessageBoxAnswer(type);
    });
}

}  // namespace korproject
