#include "VASKO32/config/XCfgManager.h"

#include "PLATFORM/archive/Archive.h"
#include "VASKO32/config/XCfgData.h"

#include <unordered_set>

// The manager's archive form: the default list, the dynamic list and the
// default map, each as a count and object references.

// What one load has added, so that a load that fails leaves nothing of it.
struct XCfgManager::Loading {
    std::vector<size_t> listSizes;
    // Every node read, subtrees included, that the map does not own.
    std::unordered_set<const CObject*> read;
    std::vector<uint16_t> mapIds;

    // A node may stand in two places, but only one this load read: an object
    // of someone else must not reach the lists or the default map.
    CArchive::HeldTest ReadHere() const
    {
        return [this](const CObject* node) { return read.count(node) > 0; };
    }
    void AddTree(const XCfgData* root)
    {
        std::vector<const XCfgData*> left{root};
        while (!left.empty()) {
            const XCfgData* node = left.back();
            left.pop_back();
            if (node && read.insert(node).second)
                left.insert(left.end(), node->GetChildren().begin(), node->GetChildren().end());
        }
    }
};

void XCfgManager::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    Transfer(ar, {&m_defList, &m_dynList}, true);
}

void XCfgManager::SerializeDef(CArchive& ar)
{
    if (ar.IsLoading())
        FreeAllDefCfgData();
    Transfer(ar, {&m_defList}, true);
}

void XCfgManager::SerializeDyn(CArchive& ar)
{
    if (ar.IsLoading())
        m_dynList.clear();
    Transfer(ar, {&m_dynList}, false);
}

void XCfgManager::Transfer(CArchive& ar, std::initializer_list<std::vector<XCfgData*>*> lists,
                           bool withMap)
{
    if (ar.IsStoring()) {
        for (const std::vector<XCfgData*>* list : lists)
            StoreList(ar, *list);
        if (withMap)
            StoreMap(ar);
        return;
    }
    Loading loading;
    for (const std::vector<XCfgData*>* list : lists)
        loading.listSizes.push_back(list->size());
    try {
        for (std::vector<XCfgData*>* list : lists)
            LoadList(ar, *list, loading);
        if (withMap)
            LoadMap(ar, loading);
    } catch (...) {
        // Nobody else can reach what a failed load read: it goes again.
        const size_t* size = loading.listSizes.data();
        for (std::vector<XCfgData*>* list : lists)
            list->resize(*size++);
        for (uint16_t id : loading.mapIds)
            m_defMap.erase(id);
        for (const CObject* node : loading.read)
            delete node;
        throw;
    }
}

void XCfgManager::StoreList(CArchive& ar, const std::vector<XCfgData*>& list)
{
    ar.WriteCount(static_cast<uint32_t>(list.size()));
    for (XCfgData* node : list)
        ar << node;
}

void XCfgManager::StoreMap(CArchive& ar)
{
    ar.WriteCount(static_cast<uint32_t>(m_defMap.size()));
    for (auto& [id, node] : m_defMap)
        ar << id << node.get();
}

void XCfgManager::LoadList(CArchive& ar, std::vector<XCfgData*>& list, Loading& loading)
{
    const CArchive::HeldTest readHere = loading.ReadHere();
    for (uint32_t n = ar.ReadCount(); n > 0; --n) {
        XCfgData* node = ar.ReadNewObjectOf<XCfgData>(readHere);
        list.push_back(node);
        loading.AddTree(node);
    }
}

void XCfgManager::LoadMap(CArchive& ar, Loading& loading)
{
    // The map owns its nodes: each is new in the archive or one the lists
    // read, and no node stands under two ids.
    const CArchive::HeldTest untaken = loading.ReadHere();
    for (uint32_t n = ar.ReadCount(); n > 0; --n) {
        uint16_t id = 0;
        ar >> id;
        if (m_defMap.count(id))
            throw CArchiveException(CArchiveException::generic, "default node id given twice");
        XCfgData* node = ar.ReadNewObjectOf<XCfgData>(untaken);
        m_defMap.emplace(id, node);
        loading.mapIds.push_back(id);
        loading.AddTree(node);
        loading.read.erase(node);
    }
}
