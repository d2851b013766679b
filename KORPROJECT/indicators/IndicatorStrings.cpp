/*
 * Supplies caption strings by id. The first call registers the built-in German texts, and every
 * lookup then goes through the resource tables, so registration has to come first.
 */
#include "KORPROJECT/indicators/IndicatorStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace indicators {
namespace {

constexpr const char* kProgramModule = "KorQProject";
constexpr const char* kOwnModule = "KorQIndicators";

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    // call_once also makes a second thread wait until the texts are registered.
    std::call_once(once, [] {
        plat::RegisterResourceModule(kOwnModule, {{{kStrDate, "Datum"},
                                                   {kStrTime, "Zeit"},
                                                   {kStrMin, "Min"},
                                                   {kStrMax, "Max"},
                                                   {kStrMean, "Mittel"},
                                                   {kStrLastValue, "Letzter Wert"},
                                                   {kStrCount, "Z\xE4hlwert"},
                                                   {kStrCountStart, "Beginn der Z\xE4hlung"}},
                                                  {},
                                                  {}});
    });
    // The lookup names the program's module, not the one registered above. An id without a string
    // gives an empty text, which Caption turns into a lone ":".
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

std::string Caption(uint32_t id)
{
    return LoadString(id) + ":";
}

}  // namespace indicators
