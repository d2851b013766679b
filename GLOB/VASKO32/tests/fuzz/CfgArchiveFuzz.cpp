// Configuration archives from outside: the input's first byte chooses how a
// manager loads the rest (whole, defaults, dynamic list, or the manager as an
// object). A failed load throws CArchiveException and nothing else.
//
// Loaded nodes belong to the caller, except the default map's (the manager's
// FreeAllDefCfgData). This target frees every node it can reach exactly once
// itself, so a node the archive shares between places is not freed twice here:
// what remains unfreed was lost by the loader.

#include "VASKO32/config/XCfgData.h"
#include "VASKO32/config/XCfgManager.h"

#include "PLATFORM/archive/Archive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

using Nodes = std::unordered_set<XCfgData*>;

// The default map's nodes: every id in it was read from the input, so it
// stands there as two little-endian bytes.
void AddMapNodes(const XCfgManager& manager, const std::vector<uint8_t>& bytes, std::vector<XCfgData*>& out)
{
    std::unordered_set<uint16_t> tried;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        const uint16_t id = uint16_t(bytes[i] | bytes[i + 1] << 8);
        if (tried.insert(id).second) {
            if (XCfgData* node = manager.GetDefCfgData(id))
                out.push_back(node);
        }
    }
}

// Every node reachable from the roots through children and parents, each once
// (an archive may make any graph of them).
Nodes Reachable(std::vector<XCfgData*> pending)
{
    Nodes seen;
    while (!pending.empty()) {
        XCfgData* node = pending.back();
        pending.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        pending.push_back(node->GetParent());
        for (XCfgData* child : node->GetChildren())
            pending.push_back(child);
    }
    return seen;
}

void FreeLoaded(XCfgManager& manager, const std::vector<uint8_t>& bytes)
{
    std::vector<XCfgData*> roots(manager.GetDefList().begin(), manager.GetDefList().end());
    roots.insert(roots.end(), manager.GetDynList().begin(), manager.GetDynList().end());
    AddMapNodes(manager, bytes, roots);
    manager.UnRegisterAll();
    for (XCfgData* node : Reachable(roots))
        delete node;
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
