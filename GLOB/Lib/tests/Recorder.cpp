/*
 * Builds a complete recorder component tree for the tests and gives typed access to its parts. The
 * accessors look a component up by its resource string through Find and cast it to its class, so a
 * test can change its storage directly. MakeASCIIParams and ReadASCIIParams pass one file through
 * the components in turn. The free functions at the end turn print output and parameter files into
 * lines that tests can compare.
 */
#include "Recorder.h"

#include "Lib/components/RecorderTree.h"
#include "Lib/entry/Resources.h"
#include "PLATFORM/files/WholeFile.h"
#include "WVS/print/Line.h"
#include "WVS/print/LinePrinter.h"

#include <gtest/gtest.h>

using namespace korqdev;

namespace rectest {

const uint32_t kContinuousNames[13] = {
    kStrVoltage,         kStrCurrent,         kStrFrequency, kStrActivePower,  kStrReactivePower,
    kStrApparentPower,   kStrPowerFactor,     kStrSymmetry,  kStrFlickerShort, kStrFlickerLong,
    kStrHarmonicVoltage, kStrHarmonicCurrent, kStrThd,
};

// The continuous names without the two flicker values, for which there is no event recording to
// look up.
const uint32_t kEventNames[11] = {
    kStrVoltage,         kStrCurrent,         kStrFrequency,   kStrActivePower,
    kStrReactivePower,   kStrApparentPower,   kStrPowerFactor, kStrSymmetry,
    kStrHarmonicVoltage, kStrHarmonicCurrent, kStrThd,
};

// The list owns its channels, so a channel put into it must come from new and must not be deleted
// elsewhere.
Channels::~Channels()
{
    for (VkChannel* channel : list)
        delete channel;
}

// The caller takes ownership, for example by putting the channel into a Channels list.
VkChannel* MakeChannel()
{
    return new VkChannel(nullptr, VkRange(0.0, 0.0));
}

// The components are added before Initialize runs on the root, so that it meets a complete tree.
// m_tree points at the same root without owning it, and all lookups go through it.
Recorder::Recorder() : m_root(std::make_unique<KorQContainer>(&m_manager))
{
    m_root->SetName(LoadResString(kStrDevice));
    AddRecorderComponents(*m_root, &m_manager);
    m_root->Initialize();
    m_tree = m_root.get();
}

// With containerId 0 the name is looked up at the root, otherwise inside the container whose name
// the id stands for. The container is needed because names repeat: Continuous(kStrVoltage) and
// Event(kStrVoltage) search for the same string in different containers.
VkCfgComp& Recorder::Find(uint32_t containerId, const std::string& name)
{
    VkCfgComp* container = containerId ? m_tree->GetComp(LoadResString(containerId)) : m_tree;
    EXPECT_NE(container, nullptr) << containerId;
    VkCfgComp* found = container ? container->GetComp(name) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

KorPrConnection& Recorder::Network()
{
    // A cast to a reference throws std::bad_cast on a component of another class, so a wrong type
    // ends the test instead of giving a null pointer.
    return dynamic_cast<KorPrConnection&>(Find(0, LoadResString(kStrNetwork)));
}

KorDevConnection& Recorder::Interface()
{
    return dynamic_cast<KorDevConnection&>(Find(0, LoadResString(kStrDeviceConnection)));
}

KorBinaryOutput& Recorder::Output(int number)
{
    // The outputs share one resource string and differ by the number after a blank, which starts
    // at 1.
    return dynamic_cast<KorBinaryOutput&>(
        Find(0, LoadResString(kStrBinaryOutput) + " " + std::to_string(number)));
}

KorCommon& Recorder::Common()
{
    return dynamic_cast<KorCommon&>(Find(0, LoadResString(kStrCommon)));
}

KorContinuousRecording& Recorder::Continuous(uint32_t nameId)
{
    return dynamic_cast<KorContinuousRecording&>(Find(kStrContinuous, LoadResString(nameId)));
}

KorWorkRecording& Recorder::Work()
{
    // Work sits in the continuous container beside the others but has a class of its own, so
    // Continuous(kStrWork) would throw on the cast.
    return dynamic_cast<KorWorkRecording&>(Find(kStrContinuous, LoadResString(kStrWork)));
}

KorDistortionRecording& Recorder::Event(uint32_t nameId)
{
    return dynamic_cast<KorDistortionRecording&>(Find(kStrEvent, LoadResString(nameId)));
}

void Recorder::SetNetwork(int32_t netMode, int32_t frequency)
{
    Network().Storage().NetMode = netMode;
    Network().Storage().Frequency = frequency;
}

// Fills a fixed set of settings that differ between components. It changes only the fields named
// here and leaves the others as they are, so it is meant for a newly built recorder.
void Recorder::SetConformanceSettings()
{
    KorCfgPrConnectionDataStorage& network = Network().Storage();
    network.NetMode = 1;
    network.Frequency = 1;
    network.ConvU = 1;
    network.ConvVoltagePrimary = 20000;
    network.ConvVoltageSecondary = 100;
    network.ConvI = 1;
    network.ConvCurrentPrimary = 500;
    network.ConvCurrentSecondary = 5;

    Continuous(kStrCurrent).Storage().RecordingMode = {1, 1, 1, 0};
    Continuous(kStrActivePower).Storage().RecordingMode = {0, 0, 0, 2};
    Continuous(kStrActivePower).Storage().Timebase = 22;
    // The work recording has five mode entries where the other continuous recordings have four.
    Work().Storage().RecordingMode = {1, 0, 0, 0, 1};
    Work().Storage().Timebase = 22;

    Output(1).Storage().BinaryOpMode = 2;
    Output(1).Storage().Power = 0.25;
    Output(2).Storage().BinaryOpMode = 8;
    Output(2).Storage().cosphi = 0.9;

    KorCfgCommonDataStorage& common = Common().Storage();
    common.RecordingMode = 2;
    // The day comes first, then month and year; start and stop lie seven days apart at the same
    // time of day.
    common.RecordingStart = {9, 12, 2026, 7, 0};
    common.RecordingStop = {16, 12, 2026, 7, 0};

    KorCfgDistortionRecordingDataStorage& current = Event(kStrCurrent).Storage();
    current.RecordingMode = {1, 1, 1, 1};
    // Only the first trigger entry is set; the remaining ones keep what they had.
    current.TriggerValue[0] = {10, 0, 30, 0, 0};

    KorDistortionRecording& harmonics = Event(kStrHarmonicVoltage);
    harmonics.Storage().RecordingMode = {1, 0, 0, 0};
    harmonics.Harmonics()->Storage().HarmonicSelection[2] = 1;
    harmonics.Harmonics()->Storage().HarmonicSelection[4] = 1;
}

// Each component writes its own part to the same file. A component added to the tree has to be
// entered here and in ReadASCIIParams, as neither walks the tree by itself.
void Recorder::MakeASCIIParams(const std::string& file)
{
    Network().MakeASCIIParams(file);
    Common().MakeASCIIParams(file);
    Output(1).MakeASCIIParams(file);
    Output(2).MakeASCIIParams(file);
    for (uint32_t name : kContinuousNames)
        Continuous(name).MakeASCIIParams(file);
    Work().MakeASCIIParams(file);
    for (uint32_t name : kEventNames)
        Event(name).MakeASCIIParams(file);
}

void Recorder::ReadASCIIParams(const std::string& file)
{
    Network().ReadASCIIParams(file);
    // The outputs are read before Common, the other way round than MakeASCIIParams writes them.
    Output(1).ReadASCIIParams(file);
    Output(2).ReadASCIIParams(file);
    Common().ReadASCIIParams(file);
    for (uint32_t name : kContinuousNames)
        Continuous(name).ReadASCIIParams(file);
    Work().ReadASCIIParams(file);
    for (uint32_t name : kEventNames)
        Event(name).ReadASCIIParams(file);
}

// The texts are copied into strings of their own because the printer and its lines end with this
// function.
std::vector<std::string> PrintLinesOf(VkCfgComp& component)
{
    LinePrinter printer(nullptr);
    component.GetPrintLines(&printer);
    std::vector<std::string> lines;
    for (const auto& line : printer.GetLines())
        lines.push_back(line->GetText());
    return lines;
}

// The last line gets its CR LF too, so {"a", "b"} becomes "a\r\nb\r\n" and an empty list becomes
// empty text.
std::string CrLfLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Works on the raw bytes instead of the profile functions, so order, repeated keys and empty lines
// stay visible. If the section occurs twice, the lines of both are returned one after the other.
std::vector<std::string> SectionLines(const std::string& file, const std::string& section)
{
    std::string bytes;
    plat::ReadWholeFile(file, bytes);
    std::vector<std::string> lines;
    bool inside = false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        // A last line without CR LF still counts. In "[A]\r\nx" the second pass starts at 5, ends
        // at 6 and sets start to 8, which ends the loop.
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 2;
        // Any line that begins with a bracket closes the current section, and only an exact match
        // opens the wanted one. Header lines themselves are not returned.
        if (!line.empty() && line.front() == '[')
            inside = line == "[" + section + "]";
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

}  // namespace rectest
