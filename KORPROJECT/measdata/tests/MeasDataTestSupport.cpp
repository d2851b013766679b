/*
 * Builds sample records with fixed nominal data and runs whole recordings for the tests. PathsIn()
 * names the DIR and DATA files that link the two halves: OpenWriter() and WriteRecording() produce
 * them, OpenReader() and ReadValues() take them back as text that tests can compare.
 */
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"

#include <gtest/gtest.h>


namespace measdata::testing {

VkTime Dec9(int hour, int minute, int second, int milliseconds)
{
    return VkTime(2026, 12, 9, uint8_t(hour), uint8_t(minute), uint8_t(second), uint16_t(milliseconds));
}

MeasDataElem Device(const std::string& name, uint16_t number, uint16_t version)
{
    MeasDataElem element(kMeasTagDevice);
    element.Device().version = version;
    element.Device().deviceNumber = number;
    element.Device().nominalVoltage = 230.0;
    element.Device().nominalFrequency = 50;
    element.DeviceName() = name;
    return element;
}

MeasDataElem Channel(uint16_t type, uint8_t index, uint32_t averageTime)
{
    MeasDataElem element(kMeasTagChannel);
    element.Channel() = {type, index, averageTime};
    return element;
}

MeasDataElem Value(uint16_t type, uint8_t index, double value, const VkTime& stamp)
{
    MeasDataElem element(kMeasTagValue);
    element.Value() = {type, index, value, stamp.GetStdTimeSec(), stamp.GetStdTimeMSec()};
    return element;
}

PairPaths PathsIn(const std::string& folder, int device)
{
    const std::string stem = folder + "/DEV" + std::to_string(device);
    return {stem + "DIR.kqv", stem + "DATA.kqv"};
}

std::unique_ptr<MeasDataFilePair> OpenWriter(const PairPaths& paths, uint32_t dataLimit, bool append)
{
    // modeCreate alone empties existing files; modeNoTruncate keeps them, and OpenForAppend() then
    // prepares the pair for going on. The limit applies to DATA only, DIR is opened without one.
    unsigned flags = CFile::modeReadWrite | CFile::modeCreate | CFile::shareDenyNone;
    if (append)
        flags |= CFile::modeNoTruncate;
    auto pair = std::make_unique<MeasDataFilePair>(std::make_unique<CMeasDataFile>(paths.dir.c_str(), flags, kMeasNoSizeLimit),
                                                   std::make_unique<CMeasDataFile>(paths.data.c_str(), flags, dataLimit));
    if (append)
        pair->OpenForAppend();
    return pair;
}

std::unique_ptr<MeasDataFilePair> OpenReader(const PairPaths& paths)
{
    auto pair = std::make_unique<MeasDataFilePair>();
    pair->OpenForReading({paths.dir, paths.data});
    return pair;
}

std::string Describe(const MeasDataElem& value)
{
    const MDValueData& v = value.Value();
    std::ostringstream text;
    // The index is a byte and would print as a character without the cast. Milliseconds are left
    // out and the stream keeps six significant digits, so values that differ only there give the
    // same text.
    text << v.type << "." << int(v.index) << "=" << v.value << "@" << v.seconds;
    return text.str();
}

std::vector<std::string> ReadValues(MeasDataFilePair& pair)
{
    std::vector<std::string> values;
    MeasDataElem element;
    for (bool ok = pair.ReadFirst(kMeasTagValue, element); ok; ok = pair.ReadNext(kMeasTagValue, element)) {
        values.push_back(Describe(element));
        if (values.size() > 100000)
            break;  // a reader that never ends
    }
    return values;
}

void WriteRecording(const PairPaths& paths, uint32_t dataLimit, bool append, const MeasDataElem& device,
                    const std::vector<MeasDataElem>& channels, const std::vector<MeasDataElem>& values, bool close)
{
    auto pair = OpenWriter(paths, dataLimit, append);
    CMeasDataFile* data = nullptr;
    pair->GetFile(kMeasTagValue, data);
    MeasDataElem header = device;
    // Read before any value is appended, so that it is the offset at which this recording's values
    // begin.
    header.Device().dataStart = data->GetPosition();
    header.Device().dataEnd = kMeasDataEndOpen;
    // A failed ASSERT_TRUE returns from this function only, which must be void for that; the
    // calling test runs on.
    ASSERT_TRUE(pair->Append(header));
    for (MeasDataElem channel : channels)
        ASSERT_TRUE(pair->Append(channel));
    for (MeasDataElem value : values)
        ASSERT_TRUE(pair->Append(value));
    // Passing false skips only Close(); the files are released either way, so the test can open
    // them again.
    if (close)
        pair->Close();
    pair->CloseFiles();
}

}  // namespace measdata::testing
