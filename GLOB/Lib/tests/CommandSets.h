#pragma once

// Sets of command values for the tables of what each connection kind carries.

#include "Lib/commands/CommCmdInterface.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace devtest {

inline std::set<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::set<uint32_t> values;
    for (uint32_t v = first; v <= last; ++v)
        values.insert(v);
    return values;
}

inline std::set<uint32_t> Join(std::initializer_list<std::set<uint32_t>> parts)
{
    std::set<uint32_t> all;
    for (const auto& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

// What each kind offers and what it runs, including both inconsistencies:
// fixed serial runs 6-10 without offering them, Profibus offers 18 and 19
// without running them; kind 6 is unknown.
struct KindCommands {
    CommCmdInterfaceTp kind;
    std::set<uint32_t> carried, run;
};

inline std::vector<KindCommands> CommandsOfEachKind()
{
    return {
        {CommCmdInterfaceNone, {}, {}},
        {CommCmdInterfaceSerial, Range(1, 21), Range(1, 21)},
        {CommCmdInterfaceFixedSerial, Join({Range(1, 5), Range(11, 21)}), Range(1, 21)},
        {CommCmdInterfaceModem, Join({Range(1, 10), {14}, Range(17, 21)}), Join({Range(1, 10), {14}, Range(17, 21)})},
        {CommCmdInterfaceProfibusDP, Join({Range(1, 10), Range(18, 21)}), Join({Range(1, 10), {20, 21}})},
        {CommCmdInterfaceRedirector, Join({Range(1, 10), {14}, Range(18, 21), {1000, 1001}}),
         Join({Range(1, 10), {14}, Range(18, 21), {1000, 1001}})},
        {CommCmdInterfaceTp(6), {}, {}},
    };
}

}  // namespace devtest
