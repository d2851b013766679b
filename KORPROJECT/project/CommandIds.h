/*
 * Fixes the numbers by which a context menu entry and the code that carries out its command mean
 * the same thing, as compile-time constants shared by every source that includes them.
 */
#pragma once

#include <cstdint>

// Command ids of the device and master context menus that the components
// handle themselves.
namespace nvproject {

// The ids are not in ascending order: 32818, 32795 and 32809 follow 32799 here, and the group
// below starts again at 32782. Check a new id against both groups, since two equal values could
// not be told apart.
inline constexpr uint32_t kIdStartRecording = 32796;
inline constexpr uint32_t kIdStartAtTime = 32797;
inline constexpr uint32_t kIdStopRecording = 32798;
inline constexpr uint32_t kIdStopAndClear = 32799;
inline constexpr uint32_t kIdStartInInterval = 32818;
inline constexpr uint32_t kIdSetAllClocks = 32795;
inline constexpr uint32_t kIdShowAllValues = 32809;

inline constexpr uint32_t kIdReceiveParameters = 32782;
inline constexpr uint32_t kIdSendParameters = 32783;
inline constexpr uint32_t kIdEditParameters = 32784;
inline constexpr uint32_t kIdSaveParameterFile = 32785;
inline constexpr uint32_t kIdSaveParameterFileAs = 32786;
inline constexpr uint32_t kIdDelete = 32790;
inline constexpr uint32_t kIdDeleteNode = 32791;
inline constexpr uint32_t kIdOpenParameterFile = 32792;
inline constexpr uint32_t kIdShowValues = 32807;
inline constexpr uint32_t kIdConfigureConnection = 32824;
inline constexpr uint32_t kIdTransferProperties = 32825;
inline constexpr uint32_t kIdRestart = 32836;
inline constexpr uint32_t kIdSendTime = 32839;
inline constexpr uint32_t kIdIdentification = 32840;
inline constexpr uint32_t kIdDeviceState = 32841;

}  // namespace nvproject
