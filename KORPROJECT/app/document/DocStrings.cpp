/*
 * Registers the built-in German texts on the first lookup and then answers each request by id.
 * Registration uses this library's own module name, while the lookup asks under the program's
 * name.
 */
#include "KORPROJECT/app/document/DocStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace projectdoc {
namespace {

constexpr const char* kProgramModule = "KorQProject";
constexpr const char* kOwnModule = "KorQProjectDoc";

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    // Threads that arrive during the registration wait for it, so no lookup runs before the texts
    // are in place.
    std::call_once(once, [] {
        // Literals are split where a letter after an escape is itself a hex digit, as in "M\xF6"
        // "chten": unsplit, the escape would swallow the "c". The marks %s and %1 are filled in by
        // the document through plain text replacement, so a replaced text needs the same marks.
        plat::RegisterResourceModule(
            kOwnModule,
            {{{kStrNodeName, "Knoten"},
              {kStrDeviceName, "Ger\xE4t"},
              {kStrNoTransfer, "Es l\xE4uft kein Datentransfer!"},
              {kStrTransferAlreadyRunning, "Datentransfer l\xE4uft bereits."},
              {kStrStartFailed, "Datentransfer kann nicht gestartet werden"},
              {kStrTransferStarted,
               "Der Datentransfer wurde erfolgreich gestartet!\nDie Messdaten werden in dem Verzeichnis \n%s "
               "\nabgelegt."},
              {kStrTransferStopped, "Datentransfer wurde gestoppt!"},
              {kStrAskDeleteNode, "M\xF6" "chten Sie den Knoten und seinen Inhalt wirklich l\xF6schen?"},
              {kStrSmallIcons, "Kleine Symbole"},
              {kStrLargeIcons, "Gro\xDF" "e Symbole"},
              {kStrStopFailed, "Datentransfer konnte nicht gestoppt werden!"},
              {kStrCloseRefused,
               "Es l\xE4uft noch eine Daten\xFC" "bertragung. Bitte beenden Sie Daten\xFC" "bertragung bevor Sie die "
               "Anwendung verlassen."},
              {kStrUntitled, "Unbenannt"},
              {kStrAskToSave, "\xC4nderungen in %1 speichern?"},
              {kStrOpenFailed, "Die Datei %1 konnte nicht ge\xF6" "ffnet werden."},
              {kStrPrintFailed, "Der Druckvorgang konnte nicht gestartet werden."}},
             {},
             {}});
    });
    // An id without a text gives an empty string, not an error.
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

}  // namespace projectdoc
