/*
 * Converts between one flag per harmonic order and lists of order numbers, for the parameter text
 * and the printout. Order h sits at index h - 1 throughout, and the printout takes its orders from
 * SelectedOrders, so both follow the same ascending sequence.
 */
#include "Lib/components/HarmonicOrders.h"

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/ComponentSupport.h"
#include "Lib/entry/Resources.h"

#include <cstdint>

namespace korqdev {
namespace {

constexpr int32_t kOrders = 40;
constexpr size_t kOrdersPerLine = 8;
const char* const kFollowingHead = " \t \t";

}  // namespace

std::vector<int32_t> SelectedOrders(const HarmonicFlags& flags)
{
    std::vector<int32_t> orders;
    for (int32_t h = 1; h <= kOrders; ++h)
        if (flags[h - 1] == 1)
            orders.push_back(h);
    return orders;
}

void ReadHarmonicSet(const std::string& file, const std::string& section, const std::string& key,
                     HarmonicFlags& flags)
{
    // The zeros double as an end mark: entries left unfilled stop the loop below.
    int32_t numbers[kOrders] = {};
    KeyReader(file, section).List(key, numbers, kOrders, Whole(INT32_MIN, INT32_MAX));
    flags.fill(0);
    // The numbers 3, 50, 5, 0, 7 select orders 3 and 5: 50 is skipped, and the 0 ends the list
    // before 7.
    for (int32_t number : numbers) {
        if (number == 0)
            break;
        if (number >= 1 && number <= kOrders)
            flags[number - 1] = 1;
    }
}

void PrintHarmonicOrders(LinePrinter* printer, const HarmonicFlags& flags)
{
    std::string head = LoadResString(kStrPrintHarmonics);
    std::vector<int32_t> line;
    for (int32_t order : SelectedOrders(flags)) {
        line.push_back(order);
        // Ten orders print as a line of eight and a line of two; exactly eight print as one line,
        // which still ends in a comma.
        if (line.size() == kOrdersPerLine) {
            PrintLine(printer, head + JoinNumbers(line) + ",");
            head = kFollowingHead;
            line.clear();
        }
    }
    if (!line.empty())
        PrintLine(printer, head + JoinNumbers(line));
}

}  // namespace korqdev
