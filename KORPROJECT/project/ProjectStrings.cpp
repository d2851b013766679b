/*
 * Supplies the project model's message texts by numeric id. The first LoadString registers the
 * built-in German table under this module's own name; each call then looks the id up under the
 * program's name. An id found nowhere yields an empty string, not an error.
 */
#include "KORPROJECT/project/ProjectStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <map>
#include <mutex>

namespace nvproject {
namespace {

constexpr const char* kProgramModule = "KorQProject";
constexpr const char* kOwnModule = "KorQProjectModel";

std::map<uint32_t, std::string> BuiltInStrings()
{
    // kStrTransferFailed takes the device name first and the error text second; TransferWatch
    // fills the "%s" marks strictly in that order, so a changed or translated text must keep it.
    return {
        {kStrParametersNotSaved, "Die Parameter konnten nicht gespeichert werden!"},
        {kStrSystemError, "Systemfehler:"},
        {kStrNoDevices, "Es sind keine Ger\xE4te projektiert."},
        {kStrSavingProject, "Speichere Projekt"},
        {kStrSaveProjectFirst,
         "Bitte speichern Sie das Projekt zuerst, bevor Sie Messdaten anzeigen k\xF6nnen."},
        {kStrReceiveParametersFailed, "Parameter empfangen fehlgeschlagen"},
        {kStrSendParametersFailed, "Parameter senden fehlgeschlagen"},
        {kStrSetTimeFailed, "Senden von Datum, Uhrzeit fehlgeschlagen!"},
        {kStrStopped, "Die Messung wurde gestoppt!"},
        {kStrStopFailed, "Stoppen der Messung fehlgeschlagen"},
        {kStrStopClearFailed, "Stoppen der Messung mit L\xF6schen fehlgeschlagen"},
        {kStrStoppedCleared, "Die Messung wurde gestoppt und der Puffer gel\xF6scht!"},
        {kStrStarted, "Die Messung wurde gestartet!"},
        {kStrStartFailed, "Starten der Messung fehlgeschlagen"},
        {kStrRestartFailed, "Das Ger\xE4t konnte nicht neu gestartet werden."},
        {kStrStateFailed, "Der Status vom Ger\xE4t konnte nicht empfangen werden."},
        {kStrIdentificationFailed, "Die Identifikation des Ger\xE4tes konnte nicht empfangen werden."},
        {kStrTransferFailed, "Daten\xFC" "bertragung von Ger\xE4t %s fehlgeschlagen: %s"},
    };
}

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    // Concurrent first callers wait here until the table is registered. Should the registration
    // throw, the flag stays unset and the next call tries again.
    std::call_once(once, [] { plat::RegisterResourceModule(kOwnModule, {BuiltInStrings(), {}, {}}); });
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

}  // namespace nvproject
