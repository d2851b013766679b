/*
 * Leads the handlers from the current document to its tree, to a device in it and to that device's
 * last measuring state. CurrentMaster builds on NeedDocument, so callers need to test just for
 * null. The pointers returned lead into the tree and must not be kept beyond the life of the node.
 */
#include "KORPROJECT/remote/CurrentProject.h"

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/DocumentService.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "WVS/log/Log.h"

#include <memory>

namespace remote {

uint32_t NeedDocument(const DocumentService& documents)
{
    if (!documents.HasTemplate()) {
        zebutil::LogMsgLn("No document template found");
        return kErrWrongState;
    }
    if (!documents.HasDocument()) {
        zebutil::LogMsgLn("No document found");
        return kErrWrongState;
    }
    return 0;
}

NvMaster* CurrentMaster(DocumentService& documents)
{
    if (NeedDocument(documents) != 0)
        return nullptr;
    NvMaster* master = documents.GetMaster();
    if (!master)
        zebutil::LogMsgLn("No document found");
    return master;
}

NvDevice* FindDeviceNode(NvMaster& master, uint32_t componentId)
{
    for (NvDevice* device : CollectDevices(master))
        if (device->GetId() == componentId)
            return device;
    return nullptr;
}

std::optional<MeasStateTp> LastMeasState(const std::function<uint32_t(KorQStatus**)>& read)
{
    KorQStatus* reported = nullptr;
    // A failed read and a missing status both give nothing; ownership is taken only after both
    // tests.
    if (read(&reported) != 0 || !reported)
        return std::nullopt;
    const std::unique_ptr<KorQStatus> status(reported);  // the caller's
    return status->GetMeasState();
}

}  // namespace remote
