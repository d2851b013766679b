#pragma once

#include <cstdint>
#include <functional>
#include <string>

class XCfgData;
class XCfgManager;
class VkCfgDataMgr;

// What the configuration model needs of the windows that show it. The model
// never includes a toolkit header: the frame dialog and the pages implement
// these interfaces, and a factory installed by the program makes the frames.
// Parent windows are opaque pointers that the model only passes on.

// A page that edits one node; the node owns it.
class XCfgPage {
public:
    virtual ~XCfgPage() = default;
    virtual uint32_t GetHelpId() const = 0;
};

// A frame that shows a tree of nodes with the page of the selected one. It
// deletes itself once it has ended; End clears the manager's frame
// (SetHDlg(nullptr)) and removes it from the manager's frames (RemoveFrame).
class XCfgFrame {
public:
    virtual void Start(const std::string& title) = 0;
    virtual void End() = 0;
    virtual void Expand(XCfgData* node) = 0;
    // The node or its children changed.
    virtual void Notify(XCfgData* node) = 0;
    // The node leaves the tree (and may be deleted next): its items go, its
    // page closes when shown, and it is no longer one whose page was shown.
    virtual void RemoveNode(XCfgData* node) = 0;
    virtual void SetHelpFile(const std::string& file) = 0;
    virtual void SetHelpID(uint32_t id) = 0;
    // Runs once OK has updated the nodes: never on cancel, nor after the
    // frame's root has left the tree.
    virtual void SetAcceptedHandler(std::function<void()> accepted) = 0;

protected:
    virtual ~XCfgFrame() = default;
};

// Makes the frames; null when no frame can be made.
class XCfgFrameFactory {
public:
    virtual ~XCfgFrameFactory() = default;
    // The general frame over the tree under root.
    virtual XCfgFrame* MakeFrame(XCfgManager* manager, XCfgData* root, void* parent) = 0;
    // The frame of one device, which checks the ranges of its tree on OK.
    virtual XCfgFrame* MakeDeviceFrame(XCfgManager* manager, VkCfgDataMgr* root, void* parent) = 0;
};
