/*
 * Serves the program's built-in texts by number from a resource module that the first LoadString
 * call registers, so callers need no start-up step. The texts are Windows-1252 bytes, not UTF-8.
 */
#include "KORPROJECT/app/core/AppStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace korproject {
namespace {

constexpr const char* kOwnModule = "KorQProjectApp";
// The transfer pane is as wide as this text.
const std::string kPaneWidth(59, '#');

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    // Concurrent first callers wait here until the table is registered, so none looks up an id too
    // early.
    std::call_once(once, [] {
        // A literal is split after an escape such as \xFC when the next letter is also a hex
        // digit; unsplit, the b after it would be read as part of the escape.
        plat::RegisterResourceModule(
            kOwnModule,
            {{{kStrPrintPage, "Seite"},
              {kStrPrintVersion, "Version"},
              {kStrCloseRefused,
               "Es l\xE4uft noch eine Daten\xFC" "bertragung. Bitte beenden Sie Daten\xFC" "bertragung bevor Sie die "
               "Anwendung verlassen."},
              {kStrCommServerProblem, "Es gab Probleme beim Start des Kommunikationsservers:"},
              {kStrInvalidDate, "Bitte geben Sie ein g\xFCltiges Datum ein!"},
              {kStrLanguageChanged,
               "Die Spracheinstellungen wurden ge\xE4ndert. Die neuen Einstellungen werden beim n\xE4" "chsten "
               "Start des Programmes wirksam."},
              {kStrNoProjectDocument, "Projektdateien k\xF6nnen mit diesem Programm nicht ge\xF6" "ffnet werden."},
              {kStrNegativeInterval, "Das Intervall darf nicht negativ sein!"},
              {kStrNegativeRingSize, "Die Gr\xF6\xDF" "e des Ringspeichers darf nicht negativ sein!"},
              {kStrAppTitle, "TALMIR Q Manager"},
              {kStrTransferRunning, "Daten\xFC" "bertragung l\xE4uft"},
              {kStrTransferPane, kPaneWidth}},
             {},
             {}});
    });
    // An id that is not found gives an empty string, not an error.
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

}  // namespace korproject
