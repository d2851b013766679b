#pragma once

#include "KORPROJECT/project/NvContainer.h"

// A named group of devices and further nodes.
class NvNode : public NvContainer {
    ZEB_DECLARE_CLASS(NvNode)
public:
    NvNode() = default;

    _BMPIDS* GetImage() override;
    CMenu* CreateContextMenu() override;

    static _BMPIDS s_bmpIds;
};
