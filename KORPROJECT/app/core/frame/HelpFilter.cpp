/*
 * Maps an F1 press to a help context number, or to none where no help is offered.
 */
#include "KORPROJECT/app/core/frame/HelpFilter.h"

namespace korproject {
namespace {

constexpr uint32_t kHelpCommandBase = 0x10000;
constexpr uint32_t kHelpResourceBase = 0x20000;
constexpr uint32_t kFirstStandardContext = 0x1E000;  // commands 0xE000-0xFFFF
constexpr uint32_t kExportNetworkAnalysis = 32819;
constexpr uint32_t kIconSize = 32810;

// Two rename commands share the help of their menu siblings.
uint32_t HelpCommandOf(uint32_t id)
{
    if (id == 32788) return 32820;
    if (id == 32789) return 32822;
    return id;
}

}  // namespace

std::optional<uint32_t> CommandHelpContext(uint32_t trackingId, uint32_t frameHelpId)
{
    const uint32_t tracked = HelpCommandOf(trackingId);
    if (tracked == kExportNetworkAnalysis || tracked == kIconSize) return std::nullopt;
    // A tracked 32788 has become 32820 (0x8034) and gives 0x18034; with nothing tracked, the
    // frame's id is offset by 0x20000 instead.
    const uint32_t context = tracked ? tracked + kHelpCommandBase : frameHelpId + kHelpResourceBase;
    // The upper bound keeps the frame's contexts, which start at 0x20000, out of this refusal.
    if (context >= kFirstStandardContext && context < kHelpResourceBase) return std::nullopt;
    return context;
}

}  // namespace korproject
