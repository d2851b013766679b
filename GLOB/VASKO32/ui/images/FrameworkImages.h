#pragma once

#include "PLATFORM/resources/LanguageResources.h"

#include <cstdint>
#include <map>

// The framework's own pictures, PNG image records of the resource chain:
// 3000 the tree list's symbol strip, 3001 the frame tree's folders and leaf,
// 3102 the frame tree's overlay icon.
namespace vasko32 {

inline constexpr uint32_t kBmpTreeListSymbols = 3000;
inline constexpr uint32_t kBmpFrameTreeImages = 3001;
inline constexpr uint32_t kIconFrameOverlay = 3102;

// Enters the pictures once; every user calls it before a lookup.
void RegisterFrameworkImages();

namespace detail {
std::map<uint32_t, plat::ResourceBytes> EmbeddedImages();  // generated at build time
}  // namespace detail

}  // namespace vasko32
