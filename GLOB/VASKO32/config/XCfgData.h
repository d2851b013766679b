#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "VASKO32/config/CfgFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XCfgManager;

// A named node of a configuration tree, shown as a page in the frame. A name
// that begins with the byte 0xFF refers to a string of the resources: the next
// two bytes are the low and the high byte of its id. The node does not own its
// children; it owns its page. Loaded from an archive, every child is a node
// new in it (a loaded tree has no cycles and no node under two parents) and
// the parent one read before; a load that fails deletes the children it read.
class ZEB_EXPORT XCfgData : public CObject {
    ZEB_DECLARE_CLASS(XCfgData)
public:
    // With a name, that name; else the string `id` when it loads; else "XCfgData".
    XCfgData(uint32_t id, const char* name);
    // Copies the name only.
    XCfgData(const XCfgData& other);
    XCfgData& operator=(const XCfgData&) = delete;
    ~XCfgData() override;

    void Serialize(CArchive& ar) override;

    // 0 right after the page was made, 1 when the frame closes with OK.
    virtual void Update(int mode);
    // The frame was cancelled.
    virtual void Canceled();
    // The name, or for a string reference the string (loaded once, then kept).
    virtual const std::string& GetName();
    // A changed name notifies the frames while the node is registered.
    virtual void SetName(const std::string& name);
    virtual uint16_t Id();
    // A new page for the node (modal or inside a frame); null without one.
    virtual XCfgPage* MakeDialog(int modal);

    // Refers to the string `id`.
    void SetName(uint16_t id);

    XCfgData* GetParent() const { return m_parent; }
    void SetParent(XCfgData* parent) { m_parent = parent; }
    const std::vector<XCfgData*>& GetChildren() const { return m_children; }
    int HasChildren() const { return m_children.empty() ? 0 : 1; }
    XCfgManager* GetManager() const { return m_manager; }
    // The page when one has been made, else null.
    XCfgPage* GetDialog() const { return m_dialog.get(); }
    void DeleteDialog();
    // This node's children become those of `from`, which keeps its own list.
    void TransferChildren(XCfgData* from);

protected:
    // Loading from an archive: no name.
    XCfgData() = default;

private:
    friend class XCfgManager;

    void LoadChildren(CArchive& ar);
    // Deletes the node and every node below it.
    static void DeleteTree(XCfgData* root);
    bool IsStringReference() const;
    void NameChanged();

    std::unique_ptr<XCfgPage> m_dialog;
    XCfgData* m_parent = nullptr;
    std::string m_name;
    std::string m_nameText;  // text of a string reference, once loaded
    XCfgManager* m_manager = nullptr;
    std::vector<XCfgData*> m_children;
};
