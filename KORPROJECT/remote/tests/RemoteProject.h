#pragma once

// The handlers of the devices, the data transfer and the recordings on a
// project whose devices talk to simulated recorders: every device command
// they give is kept, then runs on the device (or gets the test's answer).

#include "KORPROJECT/project/tests/RecorderProject.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/remote/DeviceHandlers.h"
#include "KORPROJECT/remote/RecordingHandlers.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/TransferHandlers.h"
#include "FakeDocuments.h"
#include "RemoteTestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace remotetest {

class RemoteProject : public cmdtest::RecorderProject {
protected:
    // A device command as a handler gave it.
    struct Command {
        const KorDevice* device;
        CommCmdTp code;
        bool silent;
        std::string text;  // "(none)" without a text block
        bool operator==(const Command&) const = default;
    };
    using Answer = std::function<uint32_t(CommCmdTp, CGlbMem*)>;

    RemoteProject()
    {
        documents.master = master.get();
        deviceHandlers.Register(dispatcher);
        transferHandlers.Register(dispatcher);
        recordingHandlers.Register(dispatcher);
    }

    Dispatched Run(uint16_t code, const Bytes& data) { return Dispatch(dispatcher, Request(code, data)); }

    NvNode& AddNode(NvContainer& parent, const std::string& name)
    {
        auto* node = new NvNode;
        parent.AddChild(node);
        node->SetName(name);
        return *node;
    }

    FakeDocuments documents;
    std::vector<Command> commands;
    Answer answer;  // set: answers in place of the device

    remote::RequestDispatcher dispatcher;

private:
    void Record(const KorDevice& device, CommCmdTp code, bool silent, const CGlbMem* text)
    {
        commands.push_back({&device, code, silent,
                            text ? std::string(reinterpret_cast<const char*>(text->GetPtr()), text->GetSize())
                                 : std::string("(none)")});
    }
    remote::HandedCommandRun RecordedHanded()
    {
        return [this](korqdev::HandedCommand& handed, CGlbMem* text) {
            Record(*handed.Origin(), handed.Command(), true, text);
            return answer ? answer(handed.Command(), text) : handed.Execute(text);
        };
    }

protected:
    remote::DeviceHandlers deviceHandlers{documents, RecordedHanded()};
    remote::TransferHandlers transferHandlers{documents, deviceHandlers};
    remote::RecordingHandlers recordingHandlers{documents};
};

}  // namespace remotetest
