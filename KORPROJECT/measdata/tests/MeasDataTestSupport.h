#pragma once

#include "KORPROJECT/measdata/MeasDataElem.h"
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "PLATFORM/testing/HexBytes.h"
#include "VASKO32/time/VkTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace measdata::testing {

using plat::testing::Hex;
using plat::testing::ToHex;

// 2026-12-09 at that time of day, UTC.
VkTime Dec9(int hour, int minute, int second, int milliseconds = 0);

MeasDataElem Device(const std::string& name, uint16_t number = 3, uint16_t version = 2);
MeasDataElem Channel(uint16_t type, uint8_t index, uint32_t averageTime = 600);
MeasDataElem Value(uint16_t type, uint8_t index, double value, const VkTime& stamp);

// A writer's pair over DEV<n>DIR.kqv / DEV<n>DATA.kqv in the folder.
struct PairPaths {
    std::string dir;
    std::string data;
};
PairPaths PathsIn(const std::string& folder, int device = 3);
std::unique_ptr<MeasDataFilePair> OpenWriter(const PairPaths& paths, uint32_t dataLimit, bool append);
std::unique_ptr<MeasDataFilePair> OpenReader(const PairPaths& paths);

// The value records a reader delivers, in order, as "type.index=value@seconds".
std::vector<std::string> ReadValues(MeasDataFilePair& pair);
std::string Describe(const MeasDataElem& value);

// Writes a whole recording: device record, channel records, values.
void WriteRecording(const PairPaths& paths, uint32_t dataLimit, bool append, const MeasDataElem& device,
                    const std::vector<MeasDataElem>& channels, const std::vector<MeasDataElem>& values,
                    bool close = true);

}  // namespace measdata::testing
