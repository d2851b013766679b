/*
 * Looks up the strings of the result-value texts by id. The first LoadString call registers the
 * German defaults under this library's module; the lookup itself then asks for the program's
 * module.
 */
#include "KORPROJECT/results/ResultStrings.h"

#include "PLATFORM/resources/LanguageResources.h"

#include <mutex>

namespace results {
namespace {

constexpr const char* kProgramModule = "KorQProject";
constexpr const char* kOwnModule = "KorQResults";

}  // namespace

std::string LoadString(uint32_t id)
{
    static std::once_flag once;
    // Calls may come from several threads: the others wait here until the table is registered, so
    // none looks up too early.
    std::call_once(once, [] {
        plat::RegisterResourceModule(kOwnModule, {{{kStrMin, "Min"},
                                                   {kStrMax, "Max"},
                                                   {kStrInductive, "induktiv"},
                                                   {kStrCapacitive, "kapazitiv"},
                                                   {kStrReceived, "Bezug"},
                                                   {kStrDelivered, "Abgabe"},
                                                   {kStrTotal, "Summe"}},
                                                  {},
                                                  {}});
    });
    // An unknown id gives an empty text, not an error.
    return plat::FindResourceString(kProgramModule, id).value_or(std::string());
}

}  // namespace results
