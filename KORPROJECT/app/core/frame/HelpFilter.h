#pragma once

#include <cstdint>
#include <optional>

namespace korproject {

// The help context of an F1 in the frame: the menu item tracked (0 when
// none), else the frame's own help id. None for the commands that offer no
// help: the network-analysis export, the icon size and the framework's
// standard commands.
std::optional<uint32_t> CommandHelpContext(uint32_t trackingId, uint32_t frameHelpId);

}  // namespace korproject
