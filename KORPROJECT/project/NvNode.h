#pragma once

#include "KORPROJECT/project/NvContainer.h"

// A named group of devices and further nodes.
class NvNode : public NvContainer {
    ZEB_DECLARE_CLASS(NvNode)
public:
    NvNode() = default;

    _BMPIDS* GetImage() override;
    CMenu* CreateContextMenu() override;
    // Its deletion is grey while a remote request's exchange talks to a device under it.
    bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info) override;

    static _BMPIDS s_bmpIds;
};
