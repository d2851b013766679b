#pragma once

#include "PLATFORM/resources/LanguageResources.h"

#include <QIcon>

#include <cstdint>
#include <map>

// The program's own pictures, registered as bitmap resources at start-up:
// 128 the tool bar's buttons (16 x 16 each: new, open, save, start and stop
// of the transfer, print), 146 the drop cursor, 153/154 the master, 155/156
// a node, 157/158 a device (large 32 x 32, small 16 x 16), 165 and 166 the
// overlays, 173 the state images (16 x 16 on the mask colour 5).
namespace korproject {

inline constexpr uint16_t kBmpToolBar = 128;
inline constexpr int kToolBarButtonSize = 16;

// Once; later calls change nothing.
void RegisterAppBitmaps();

// The program's icon.
QIcon AppIcon();
// A button of the tool bar's strip, counted from 0.
QIcon ToolBarButton(int index);

namespace detail {
std::map<uint32_t, plat::ResourceBytes> AppImages();  // generated at build time
std::map<uint32_t, plat::ResourceBytes> AppIcons();   // generated at build time
}  // namespace detail

}  // namespace korproject
