/*
 * Keeps the configuration trees and the frames that show them. Nodes hang in a parent's child list
 * or in one of two top lists, and changes made through Register, UnRegister and Replace are passed
 * on to the open frames. The manager owns the default nodes held in m_defMap; other registered
 * nodes belong to their creators.
 */
#include "VASKO32/config/XCfgManager.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/config/XCfgData.h"
#include "VASKO32/entry/Resources.h"

#include <algorithm>
#include <atomic>
#include <utility>

ZEB_IMPLEMENT_SERIAL(XCfgManager, CObject, 1)

namespace {

// Shared by all managers and used by those without a factory of their own; atomic, so that it can
// be set and read from different threads.
std::atomic<XCfgFrameFactory*> g_defaultFactory{nullptr};

bool Contains(const std::vector<XCfgData*>& list, const XCfgData* node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

bool Remove(std::vector<XCfgData*>& list, const XCfgData* node)
{
    const auto it = std::find(list.begin(), list.end(), node);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

}  // namespace

XCfgManager::XCfgManager() : m_title(vasko32::LoadResString(vasko32::kStrCfgTitle))
{
}

XCfgManager::~XCfgManager() = default;

void XCfgManager::SetDefaultFrameFactory(XCfgFrameFactory* factory)
{
    g_defaultFactory = factory;
}

XCfgFrameFactory* XCfgManager::GetFrameFactory() const
{
    return m_factory ? m_factory : g_defaultFactory.load();
}

int XCfgManager::RegisterDyn(XCfgData* node, XCfgData* parent, const char* name)
{
    return Register(m_dynList, node, parent, name);
}

int XCfgManager::RegisterDef(XCfgData* node, XCfgData* parent, const char* name)
{
    return Register(m_defList, node, parent, name);
}

// The node must not be registered already, because a second entry would survive UnRegister, which
// removes one. With a null parent the node goes into the given top list.
int XCfgManager::Register(std::vector<XCfgData*>& topList, XCfgData* node, XCfgData* parent,
                          const char* name)
{
    if (name)
        node->SetName(std::string(name));
    (parent ? parent->m_children : topList).push_back(node);
    node->m_manager = this;
    node->m_parent = parent;
    // Sent after the links are set, so a frame that reads the tree now finds the node in place.
    NotifyAllFrames(parent);
    return 1;
}

// The parent pointer alone proves nothing, as SetParent sets it without touching the parent's
// list; hence the search in the list itself.
std::vector<XCfgData*>* XCfgManager::ListHolding(XCfgData* node)
{
    if (node->m_parent && Contains(node->m_parent->m_children, node))
        return &node->m_parent->m_children;
    if (Contains(m_dynList, node))
        return &m_dynList;
    if (Contains(m_defList, node))
        return &m_defList;
    return nullptr;
}

int XCfgManager::UnRegister(XCfgData* node, XCfgData*)
{
    std::vector<XCfgData*>* list = ListHolding(node);
    if (list)
        Remove(*list, node);
    // The list is emptied before the children go, so a tree that holds itself
    // (as a damaged file may) still comes to an end.
    const std::vector<XCfgData*> children = std::exchange(node->m_children, {});
    // The child's parent no longer lists it, so this call usually returns 0; the result is ignored
    // and the child is still detached.
    for (XCfgData* child : children)
        UnRegister(child);
    // The parent link is needed for this call, so it is cleared only afterwards.
    NotifyAllFrames(node->m_parent);
    RemoveFromFrames(node);
    node->m_manager = nullptr;
    node->m_parent = nullptr;
    return list ? 1 : 0;
}

void XCfgManager::UnRegisterAll()
{
    m_defList.clear();
    m_dynList.clear();
}

void XCfgManager::UnRegisterAllDefaults()
{
    // The nodes themselves stay in m_defMap, where GetDefCfgData still finds them.
    m_defList.clear();
}

XCfgData* XCfgManager::Replace(XCfgData* old, XCfgData* newNode)
{
    // Looked up first: the children move only when old is really replaced.
    std::vector<XCfgData*>* list = ListHolding(old);
    // Null tells the caller that old was in no list and that neither node was changed.
    if (!list)
        return nullptr;
    newNode->TransferChildren(old);
    *std::find(list->begin(), list->end(), old) = newNode;
    newNode->m_manager = this;
    newNode->m_parent = old->m_parent;
    NotifyAllFrames(newNode->m_parent);
    RemoveFromFrames(old);
    old->m_manager = nullptr;
    old->m_parent = nullptr;
    return old;
}

int XCfgManager::SetDefCfgData(int id, XCfgData* node, XCfgData* parent)
{
    // Ids are cut to 16 bits here and in GetDefCfgData: 65537 becomes 1 and shares the slot of id
    // 1.
    const auto key = static_cast<uint16_t>(id);
    // A node already in the map is refused because two entries would delete it twice. On 0 the
    // caller keeps the node; on 1 the map owns it.
    if (m_defMap.count(key) || IsDefault(node))
        return 0;
    m_defMap[key].reset(node);
    return RegisterDef(node, parent, vasko32::LoadResString(key).c_str());
}

XCfgData* XCfgManager::GetDefCfgData(int id) const
{
    const auto it = m_defMap.find(static_cast<uint16_t>(id));
    return it != m_defMap.end() ? it->second.get() : nullptr;
}

bool XCfgManager::IsDefault(const XCfgData* node) const
{
    return node && std::any_of(m_defMap.begin(), m_defMap.end(),
                               [node](const auto& entry) { return entry.second.get() == node; });
}

void XCfgManager::FreeAllDefCfgData()
{
    m_defList.clear();
    // Taken out first: a node's destructor finds the map empty.
    std::map<uint16_t, std::unique_ptr<XCfgData>> nodes = std::move(m_defMap);
    // A moved-from map is not guaranteed to be empty, so it is cleared explicitly.
    m_defMap.clear();
}

// A frame passed in is started as it is; root and parent matter only when the factory has to make
// one.
void XCfgManager::Configure(XCfgData* root, void* parent, XCfgFrame* frame)
{
    if (!frame) {
        XCfgFrameFactory* factory = GetFrameFactory();
        frame = factory ? factory->MakeFrame(this, root, parent) : nullptr;
    }
    StartFrame(frame);
}

void XCfgManager::StartFrame(XCfgFrame* frame)
{
    if (!frame) {
        AfxMessageBox(vasko32::LoadResString(vasko32::kStrCfgFatal));
        return;
    }
    frame->SetHelpFile(m_helpFile);
    frame->SetHelpID(m_helpId);
    // Listed before the start: a frame that ends while starting removes itself.
    m_frames.push_back(frame);
    // Nothing may touch the frame after this call, since it deletes itself once it has ended.
    frame->Start(m_title);
}

void XCfgManager::Expand(XCfgData* node)
{
    for (XCfgFrame* frame : std::vector<XCfgFrame*>(m_frames))
        frame->Expand(node);
}

void XCfgManager::NotifyAllFrames(XCfgData* node)
{
    // The loop runs over a copy because a frame that ends during the call removes itself from
    // m_frames, which would invalidate the iterators.
    for (XCfgFrame* frame : std::vector<XCfgFrame*>(m_frames))
        frame->Notify(node);
}

void XCfgManager::RemoveFromFrames(XCfgData* node)
{
    for (XCfgFrame* frame : std::vector<XCfgFrame*>(m_frames))
        frame->RemoveNode(node);
}

void XCfgManager::RemoveFrame(XCfgFrame* frame)
{
    // A frame that is not listed leaves the list unchanged.
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
}

// The page is made on first demand and then kept. Update(0) runs just for a new page, so asking
// again does not overwrite the backup with edited values.
XCfgPage* XCfgManager::Dialog(XCfgData* node)
{
    if (!node->m_dialog) {
        node->m_dialog.reset(node->MakeDialog(0));
        if (node->m_dialog)
            node->Update(0);
    }
    return node->m_dialog.get();
}

void XCfgManager::SetConfigFileName(const char* title)
{
    m_title = title ? title : "";
}
