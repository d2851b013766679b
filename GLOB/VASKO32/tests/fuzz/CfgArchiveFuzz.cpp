// Configuration archives from outside: the input's first byte chooses how a
// manager loads the rest (whole, defaults, dynamic list, or the manager as an
// object). A failed load throws CArchiveException and nothing else.
//
// Loaded nodes belong to the caller, except those the default map takes (the
// manager frees them). A load makes trees: this target frees every node below
// the lists' roots that the map does not hold, each once, so what stays
// unfreed was lost by the loader and what is freed twice had two owners.

#include "VASKO32/config/XCfgData.h"
#include "VASKO32/config/XCfgManager.h"

#include "PLATFORM/archive/Archive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// The default map's nodes: every id in it was read from the input, so it
// stands there as two little-endian bytes.
std::unordered_set<XCfgData*> MapNodes(const XCfgManager& manager, const std::vector<uint8_t>& bytes)
{
    std::unordered_set<XCfgData*> nodes;
    std::unordered_set<uint16_t> tried;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        const uint16_t id = uint16_t(bytes[i] | bytes[i + 1] << 8);
        if (tried.insert(id).second) {
            if (XCfgData* node = manager.GetDefCfgData(id))
                nodes.insert(node);
        }
    }
    return nodes;
}

// Frees the loaded nodes that are the caller's: the lists' trees, and the
// children of the map's nodes, but not the map's nodes themselves.
void FreeLoaded(XCfgManager& manager, const std::vector<uint8_t>& bytes)
{
    const std::unordered_set<XCfgData*> mapNodes = MapNodes(manager, bytes);
    std::vector<XCfgData*> pending(manager.GetDefList().begin(), manager.GetDefList().end());
    pending.insert(pending.end(), manager.GetDynList().begin(), manager.GetDynList().end());
    pending.insert(pending.end(), mapNodes.begin(), mapNodes.end());
    manager.UnRegisterAll();
    std::unordered_set<XCfgData*> seen;
    while (!pending.empty()) {
        XCfgData* node = pending.back();
        pending.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        pending.insert(pending.end(), node->GetChildren().begin(), node->GetChildren().end());
    }
    for (XCfgData* node : seen) {
        if (!mapNodes.count(node))
            delete node;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    std::vector<uint8_t> bytes(data + 1, data + size);

    XCfgManager manager;
    std::unique_ptr<XCfgManager> loaded;
    try {
        CArchive ar(bytes, CArchive::load);
        switch (mode) {
        case 0:
            manager.Serialize(ar);
            break;
        case 1:
            manager.SerializeDef(ar);
            break;
        case 2:
            manager.SerializeDyn(ar);
            break;
        default: {
            XCfgManager* object = nullptr;
            ar >> object;
            loaded.reset(object);
        }
        }
    } catch (const CArchiveException&) {
    }
    FreeLoaded(manager, bytes);
    if (loaded)
        FreeLoaded(*loaded, bytes);
    return 0;
}
