#pragma once

#include <cstdint>
#include <string>

class NvComponent;

// Names of the components the project tree inserts.
namespace projectdoc {

// String 130 and the count of nodes of the tree plus one, raised while the
// root or one of its direct children has that name.
std::string NewNodeName(NvComponent& parent);
// String 131, a blank and the device library's id.
std::string NewDeviceName(uint32_t deviceId);

}  // namespace projectdoc
