// Request packets through the dispatcher, its handlers that need no project
// and the device handlers on a tree Master{Knoten1{Gerät 1}} whose device has
// no device of the library, and the same bytes as automation transfer parts:
// every packet ends with a result, and a reply head only comes with result 0.

#include "../FakeDocuments.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/remote/BasicHandlers.h"
#include "KORPROJECT/remote/DeviceHandlers.h"
#include "KORPROJECT/remote/RecordingHandlers.h"
#include "KORPROJECT/remote/RequestBudget.h"
#include "KORPROJECT/remote/TransferHandlers.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/TransferParts.h"
#include "WVS/memory/GlbMem.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NvMaster master;
    static remotetest::FakeDocuments documents;
    static remote::DeviceHandlers devices(documents);
    static remote::TransferHandlers transfers(documents, devices);
    static remote::RecordingHandlers recordings(documents);
    // The handlers keep the dispatcher they registered with.
    static remote::RequestDispatcher dispatcher;
    static const bool registered = [] {
        auto* node = new NvNode;
        master.AddChild(node);
        node->AddChild(new NvDevice);
        documents.master = &master;
        remote::RegisterBasicHandlers(dispatcher);
        devices.Register(dispatcher);
        transfers.Register(dispatcher);
        recordings.Register(dispatcher);
        return true;
    }();
    (void)registered;
    CGlbMem request, reply;
    request.AddTail(data, uint32_t(size));
    const uint32_t result = dispatcher.DispatchRequest(request, reply);
    if (result == 0 && reply.GetSize() < 12)
        __builtin_trap();

    remote::RequestBudget budget;
    remote::ITirOLEDataTransferSrv srv(dispatcher, budget);
    std::vector<uint8_t> part;
    const std::span<const uint8_t> bytes(data, size);
    if (size > 0 && data[0] % 2)
        srv.PutRequestPart(bytes);
    if (srv.ProcessRequest(bytes, part) == 0 && part.size() < 8)
        __builtin_trap();
    while (srv.GetReplyPart(part) == 0) {
    }
    return 0;
}
