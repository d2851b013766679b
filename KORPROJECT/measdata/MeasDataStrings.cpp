/*
 * Looks up the strings of the measurement data commands and fills in their argument. The first
 * LoadString registers the built-in German texts under kOwnModule, while the lookup itself asks
 * for kProgramModule.
 */
#include "KORPROJECT/measdata/MeasDataStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <map>
#include <mutex>

namespace measdata {
namespace {

constexpr const char* kProgramModule = "KorQProject";
constexpr const char* kOwnModule = "KorQMeasData";

std::map<uint32_t, std::string> BuiltInStrings()
{
    // The literal is split after \xF6 because a hex escape takes every hex digit that follows,
    // here the two f; \xFCr needs no split.
    return {
        {kStrFileFilter, "KORVEN Q Messdaten (*.KQV)|*.kqv||"},
        {kStrCannotOpenFile, "Die Datei \n%s \nkann nicht ge\xF6" "ffnet werden."},
        {kStrDate, "Datum"},
        {kStrTime, "Zeit"},
        {kStrNoValues, "In der Datei \n%s \nbefinden sich keine Messwerte."},
        {kStrExportDone, "Die Daten konnten erfolgreich ausgelagert werden."},
        {kStrExportPqTitle, "Daten exportieren f\xFCr TALMIR PQ"},
        {kStrExportAsciiTitle, " ASCII-Datei exportieren"},
        {kStrThreshold, "Schwellwert"},
    };
}

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterResourceModule(kOwnModule, {BuiltInStrings(), {}, {}}); });
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

std::string FormatString(uint32_t id, const std::string& argument)
{
    // An id without a string gives an empty text, and only the first %s is replaced.
    std::string text = LoadString(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

}  // namespace measdata
