#pragma once

// A recorder's component tree for the tests, under a container root named
// "KORVEN Q", with the device's order of the parameter text and print-out.

#include "Lib/components/Channels.h"
#include "Lib/components/ComponentStrings.h"
#include "Lib/components/DistHarmonic.h"
#include "Lib/components/KorBinaryOutput.h"
#include "Lib/components/KorCommon.h"
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/KorDevConnection.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/components/KorQContainer.h"
#include "Lib/components/KorWorkRecording.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/config/XCfgManager.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace rectest {

// Owns the channels a component appends.
struct Channels {
    ~Channels();
    korqdev::ChannelList list;
};

// A new channel as the device's factory makes it.
VkChannel* MakeChannel();

class Recorder {
public:
    Recorder();
    // The settings of a tree made elsewhere, such as a device's.
    explicit Recorder(VkCfgComp& tree) : m_tree(&tree) {}

    VkCfgComp& Root() { return *m_tree; }
    KorPrConnection& Network();
    KorDevConnection& Interface();
    KorBinaryOutput& Output(int number);
    KorCommon& Common();
    KorContinuousRecording& Continuous(uint32_t nameId);
    KorWorkRecording& Work();
    KorDistortionRecording& Event(uint32_t nameId);

    void SetNetwork(int32_t netMode, int32_t frequency);
    // The settings of the conformance text: three-wire 50 Hz with transformers, ...
    void SetConformanceSettings();

    // The device's parameter text (every section but [Settings]), written and read in its order.
    void MakeASCIIParams(const std::string& file);
    void ReadASCIIParams(const std::string& file);

private:
    VkCfgComp& Find(uint32_t containerId, const std::string& name);

    XCfgManager m_manager;
    std::unique_ptr<KorQContainer> m_root;
    VkCfgComp* m_tree = nullptr;
};

// The lines one component prints.
std::vector<std::string> PrintLinesOf(VkCfgComp& component);

// The texts joined with "\r\n" after each: consecutive lines of a file.
std::string CrLfLines(const std::vector<std::string>& lines);

// The lines of one [section] of an INI file, header excluded.
std::vector<std::string> SectionLines(const std::string& file, const std::string& section);

// The continuous recordings' and the event recordings' display name ids in tree order.
extern const uint32_t kContinuousNames[13];
extern const uint32_t kEventNames[11];

}  // namespace rectest
