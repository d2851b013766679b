#pragma once

#include "WVS/errors/ResultCode.h"

#include <cstdint>

// Result codes of the project's data transfer and of its devices' use.
namespace nvproject {

// A data folder or a device's data file could not be made or written.
inline constexpr uint32_t kMeasDataFileError = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 3);
inline constexpr uint32_t kNoTransferRunning = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 7);
// A device exchange uses what the act would remove or replace.
inline constexpr uint32_t kDeviceExchangeRuns = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 10);
// The running data transfer uses what the act would change: the device's
// connection, its settings or its channels.
inline constexpr uint32_t kTransferUsesDevice = zebutil::MakeResultCode(zebutil::CompKorvenQProject, 11);

}  // namespace nvproject
