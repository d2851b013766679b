#pragma once

#include <cstdint>

class CMenu;

// The project tree's menu resources as data.
inline constexpr uint32_t kMenuComponent = 133;  // the base menu: "Umbenennen"
inline constexpr uint32_t kMenuMaster = 134;     // merged into 133 for the master
inline constexpr uint32_t kMenuDevice = 141;
inline constexpr uint32_t kMenuNode = 142;

// Appends the menu resource (a bar with one popup) to the menu; false for an
// unknown id.
bool LoadProjectMenu(CMenu& menu, uint32_t menuId);
