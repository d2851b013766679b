#pragma once

#include "Lib/status/KorQStatus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class DocumentService;
class NvDevice;
class NvMaster;

// The current project as the handlers reach it: its document, its tree and
// the tree's devices, known to the protocol by their component ids.
namespace remote {

// 0 with a current document, else 3 after logging what is missing.
uint32_t NeedDocument(const DocumentService& documents);
// The current document's tree, or null after logging what is missing.
NvMaster* CurrentMaster(DocumentService& documents);
// The device node of a component id; null when no device has it.
NvDevice* FindDeviceNode(NvMaster& master, uint32_t componentId);
// The measuring state a device last reported, through a reader of its
// status (a handed command's); nothing when it has none.
std::optional<MeasStateTp> LastMeasState(const std::function<uint32_t(KorQStatus**)>& read);

}  // namespace remote
