#pragma once

#include "PLATFORM/Export.h"

class VkCfgCtr;
class XCfgManager;

// Adds a recorder's configuration under the root: the containers
// "Grundeinstellungen", "kontinuierliche Messung" and "Messung bei Störung"
// with their components, named from the string table and typed, and the
// harmonics child of the two harmonic event recordings. The caller then
// initialises the tree.
ZEB_EXPORT void AddRecorderComponents(VkCfgCtr& root, XCfgManager* manager);
