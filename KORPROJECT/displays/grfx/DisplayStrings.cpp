/*
 * Registers the indicator display's German texts, as Windows-1252 bytes, on the first lookup and
 * answers lookups by id through the resource system.
 */
#include "KORPROJECT/displays/grfx/DisplayStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace grfx {
namespace {

constexpr const char* kProgramModule = "KorQProject";
constexpr const char* kOwnModule = "KorQIndicatorDisplay";
// GrfxDlg measures this text in the status bar's font to size a pane.
const std::string kPaneWidth(30, '#');

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    // Several threads may make the first lookup together: one registers, the others wait until the
    // table is there. Some literals are split because a hex escape would swallow a following
    // letter from a to f, such as the e after DF in the text for closing.
    std::call_once(once, [] {
        plat::RegisterResourceModule(
            kOwnModule,
            {{{kStrSystemError, "Nicht behebbarer Systemfehler !"},
              {kStrProperties, "Eigenschaften ..."},
              {kStrAddIndicator, "Anzeige hinzuf\xFCgen ..."},
              {kStrDeleteIndicator, "Anzeige l\xF6schen"},
              {kStrArrange, "Anzeigen anordnen"},
              {kStrClose, "Schlie\xDF" "en"},
              {kStrSaveLayout, "Layout speichern"},
              {kStrTransferStatus, "Status der Daten\xFC" "bertragung anzeigen..."},
              {kStrChooseChannel, "Sie m\xFCssen einen Kanal ausw\xE4hlen!"},
              {kStrWrongRange, "Die Eingabe des Minimal- und/oder Maximalwertes ist nicht korrekt!"},
              {kStrEqualLimits, "Minimal- und Maximalwert m\xFCssen unterschiedlich sein!"},
              {kStrSaveChanges, "Sie haben das Layout ge\xE4ndert. M\xF6" "chten Sie es speichern?"},
              {kStrReset, "Zur\xFC" "cksetzen"},
              {kStrLayoutIncomplete,
               "Das Layout ist nicht vollst\xE4ndig, da einige Anzeiger nicht verf\xFC" "gbar sind. "
               "Wahrscheinlich wurde die Parametrierung ge\xE4ndert."},
              {kStrRangeTooLarge,
               "Der gew\xE4hlte Anzeigebereich ist zu gro\xDF (Minimalwert >= %s, Maximalwert <= %s).\n"
               " W\xE4hlen Sie gegebenenfalls eine andere Einheit."},
              {kStrTransferRunning, "Daten\xFC" "bertragung l\xE4uft"},
              {kStrTransferStopped, "Daten\xFC" "bertragung l\xE4uft nicht!"},
              {kStrPaneTransfer, kPaneWidth},
              {kStrPaneEmpty, kPaneWidth}},
             {},
             {}});
    });
    // The lookup names the program's module although the table is registered under kOwnModule. An
    // id without a string gives an empty string, not an error.
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

}  // namespace grfx
