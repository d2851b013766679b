// The device's parameter text, as a recorder sends it, read into a new tree
// when it holds a key, as the commands take it. Reading must end, and the
// tree must then write its text and print.

#include "Lib/commands/ParameterSet.h"
#include "Lib/components/DistHarmonic.h"
#include "Lib/components/KorBinaryOutput.h"
#include "Lib/components/KorCommon.h"
#include "Lib/components/KorContinuousRecording.h"
#include "Lib/components/KorDevConnection.h"
#include "Lib/components/KorDistortionRecording.h"
#include "Lib/components/KorPrConnection.h"
#include "Lib/components/KorQContainer.h"
#include "Lib/components/KorWorkRecording.h"
#include "Lib/components/RecorderTree.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/channel/VkChannel.h"
#include "VASKO32/config/XCfgManager.h"
#include "WVS/print/LinePrinter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The recordings call this for their channels. Each one comes from new and is left to the fuzz
// function, which deletes it after both passes.
VkChannel* MakeChannel()
{
    return new VkChannel(nullptr, VkRange(0.0, 0.0));
}

// Every component of the tree, in tree order (the network before the recordings).
template <typename Visit>
void ForEachComponent(VkCfgComp* component, Visit visit)
{
    // Goes depth first, the parent before its children; a component that is no container ends the
    // descent.
    visit(component);
    if (auto* container = dynamic_cast<VkCfgCtr*>(component))
        for (VkCfgComp* child : container->GetChildren())
            ForEachComponent(child, visit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Being static, one folder serves all runs of the process, and in.txt is written over each
    // time.
    static plat::testing::TempDir folder;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!korqdev::HoldsParameters(text))
        return 0;
    const std::string in = folder.Write("in.txt", text);
    const std::string out = folder.File("out.txt");
    XCfgManager manager;
    KorQContainer root(&manager);
    AddRecorderComponents(root, &manager);
    root.Initialize();
    // Collects the channels of all three kinds of recording in one list.
    std::vector<VkChannel*> channels;
    // Read first, then write and list channels, as the device does.
    for (const bool reading : {true, false})
        ForEachComponent(&root, [&](VkCfgComp* c) {
            // The first pass reads the input into the whole tree, the second writes out.txt from
            // it. In a single joint pass a component would write before those after it had been
            // read.
            const std::string& file = reading ? in : out;
            // The first cast that fits picks the reading and writing methods; a component of none
            // of these types is passed over.
            if (auto* p = dynamic_cast<KorPrConnection*>(c)) {
                reading ? p->ReadASCIIParams(file) : p->MakeASCIIParams(file);
            } else if (auto* o = dynamic_cast<KorBinaryOutput*>(c)) {
                reading ? o->ReadASCIIParams(file) : o->MakeASCIIParams(file);
            } else if (auto* m = dynamic_cast<KorCommon*>(c)) {
                reading ? m->ReadASCIIParams(file) : m->MakeASCIIParams(file);
            } else if (auto* i = dynamic_cast<KorDevConnection*>(c)) {
                // A conditional with one void branch needs the other to be void too, so the value
                // MakeCommParams returns is cast away.
                reading ? i->ReadCommParams(file) : void(i->MakeCommParams(file));
            } else if (auto* r = dynamic_cast<KorContinuousRecording*>(c)) {
                reading ? r->ReadASCIIParams(file) : r->MakeASCIIParams(file);
                // Channels are asked for in the writing pass, when the modes and the network
                // already hold what the text set.
                if (!reading)
                    r->GetActiveChannelList(&channels, MakeChannel);
            } else if (auto* w = dynamic_cast<KorWorkRecording*>(c)) {
                reading ? w->ReadASCIIParams(file) : w->MakeASCIIParams(file);
                if (!reading)
                    w->GetActiveChannelList(&channels, MakeChannel);
            } else if (auto* d = dynamic_cast<KorDistortionRecording*>(c)) {
                reading ? d->ReadASCIIParams(file) : d->MakeASCIIParams(file);
                if (!reading)
                    d->GetActiveChannelList(&channels, MakeChannel);
            }
        });
    // The list holds raw pointers, which would otherwise leak in each run.
    for (VkChannel* channel : channels)
        delete channel;
    LinePrinter printer(nullptr);
    root.GetPrintLines(&printer);
    return 0;
}
