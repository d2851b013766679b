#pragma once

#include "KORPROJECT/project/ProjectResults.h"
#include "WVS/errors/ResultCode.h"

#include <cstdint>

// Result codes of remote requests and of the automation object's transfer parts.
namespace remote {

using zebutil::kErrOutOfMemory;  // 257
using zebutil::kErrWrongState;   // 3: no project, no device, refused
constexpr uint32_t kNotSupported = 259;

constexpr uint32_t kBadRequest = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 2);        // size or code
using nvproject::kMeasDataFileError;
constexpr uint32_t kNoDeviceWithId = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 4);
constexpr uint32_t kNoActiveChannelList = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 6);
using nvproject::kNoTransferRunning;
// A request that would change the project while the program is busy, one
// code per cause: a dialog (or a command, a menu, an editing window) waits for
// the user, a save runs, a device exchange uses the device or the project,
// the data transfer uses the device.
constexpr uint32_t kProgramBusy = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 8);
constexpr uint32_t kSaveRuns = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 9);
using nvproject::kDeviceExchangeRuns;
using nvproject::kTransferUsesDevice;

constexpr uint32_t kPartOutOfOrder = zebutil::MakeResultCode(zebutil::CompOLEGeneric, 1);
constexpr uint32_t kPartTooShort = zebutil::MakeResultCode(zebutil::CompOLEGeneric, 5);

}  // namespace remote
