#pragma once

#include "KORPROJECT/project/NvComponent.h"

// Codes of CTreeCtrl::Expand.
inline constexpr unsigned TVE_COLLAPSE = 1;
inline constexpr unsigned TVE_EXPAND = 2;

// What the components ask of the project tree control.
class CTreeCtrl {
public:
    virtual ~CTreeCtrl() = default;
    virtual bool Expand(HTREEITEM item, unsigned code) = 0;
};
