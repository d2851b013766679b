#pragma once

#include "PLATFORM/Export.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class LinePrinter;

// The selection of harmonic orders 1 to 40, as the continuous and the event
// recording keep it.
namespace korqdev {

using HarmonicFlags = std::array<int32_t, 40>;

// The selected orders, ascending.
ZEB_EXPORT std::vector<int32_t> SelectedOrders(const HarmonicFlags& flags);

// A "Set" key: up to 40 numbers, taken up to the first 0; each order from 1
// to 40 is selected, other numbers name no order and are skipped.
void ReadHarmonicSet(const std::string& file, const std::string& section, const std::string& key,
                     HarmonicFlags& flags);

// The orders eight to a line after "Harmonische", the full lines ending in ",".
void PrintHarmonicOrders(LinePrinter* printer, const HarmonicFlags& flags);

}  // namespace korqdev
