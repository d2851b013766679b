// The measurement data pair read from the input's bytes: the first two bytes
// give the length of DIR.kqv, the rest is DATA.kqv. Every reader must end,
// deliver each value record at most once, and an append after the recording
// (a delivery that repeats the file's first records, as a fetch that started
// over sends them) must leave files that read back the same way.

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "KORPROJECT/measdata/RepeatedValues.h"

#include "PLATFORM/testing/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kValueRecordSize = 18;
constexpr size_t kRepeatedAtMost = 8;

void ReadAll(MeasDataFilePair& pair, uint32_t dataLength)
{
    MeasDataElem element;
    pair.FindLast(kMeasTagDevice, element);
    for (bool ok = pair.ReadFirst(kMeasTagChannel, element); ok; ok = pair.ReadNext(kMeasTagChannel, element)) {
    }
    uint32_t values = 0;
    for (bool ok = pair.ReadFirst(kMeasTagValue, element); ok; ok = pair.ReadNext(kMeasTagValue, element))
        if (++values > dataLength / kValueRecordSize + 1)
            __builtin_trap();  // a record delivered twice
    VkTime first, last;
    pair.GetTimeRange(first, last);
    pair.GetChannelCount();
    if (pair.FindOldestValue() > dataLength)
        __builtin_trap();
}

uint32_t Length(const std::string& path) { return uint32_t(plat::testing::TempDir::Read(path).size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    if (size < 2)
        return 0;
    const size_t dirLength = std::min<size_t>(size - 2, size_t(data[0] | (data[1] << 8)));
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const MeasDataPairNames names{folder.Write("DEV1DIR.kqv", bytes.substr(0, dirLength)),
                                  folder.Write("DEV1DATA.kqv", bytes.substr(dirLength))};
    {
        MeasDataFilePair reader;
        reader.OpenForReading(names);
        ReadAll(reader, Length(names.data));
    }
    {
        // A ring just above what the file holds, so either append branch runs.
        const unsigned flags = CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate;
        const uint32_t limit = Length(names.data) + (data[0] & 1 ? 84 : 120);
        MeasDataFilePair writer(std::make_unique<CMeasDataFile>(names.dir.c_str(), flags, kMeasNoSizeLimit),
                                std::make_unique<CMeasDataFile>(names.data.c_str(), flags, limit));
        writer.OpenForAppend();
        MeasDataElem device(kMeasTagDevice);
        device.DeviceName() = "fuzz";
        writer.Append(device);
        std::vector<MeasDataElem> delivery;
        const std::string stored = bytes.substr(dirLength);
        for (size_t at = 0; at + kValueRecordSize <= stored.size() && delivery.size() < kRepeatedAtMost;
             at += kValueRecordSize) {
            delivery.emplace_back(kMeasTagValue);
            std::memcpy(&delivery.back().Value(), stored.data() + at + 1, sizeof(MDValueData));
        }
        delivery.emplace_back(kMeasTagValue);
        delivery.back().Value() = {400, 0, 230.0, 0xFFFFFFFE, 999};
        RepeatedValues repeats(writer);
        repeats.Append(std::span<const MeasDataElem>(delivery));
        writer.Close();
        writer.CloseFiles();
    }
    MeasDataFilePair reader;
    reader.OpenForReading(names);
    ReadAll(reader, Length(names.data));
    return 0;
}
