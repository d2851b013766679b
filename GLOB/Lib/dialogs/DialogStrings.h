/*
 * Names the string ids the command dialogs load their messages by and declares the table that
 * holds the texts. An id added here needs its entry in DialogStrings() as well.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Ids of the strings of the command dialogs.
namespace korqdev {

inline constexpr uint32_t kStrCalibrated = 18845;
inline constexpr uint32_t kStrCalibrationFailed = 18846;
inline constexpr uint32_t kStrVoltageRange = 18849;
inline constexpr uint32_t kStrCurrentRange = 18850;
inline constexpr uint32_t kStrAddressNotSent = 18851;
inline constexpr uint32_t kStrAddressSent = 18852;
inline constexpr uint32_t kStrFirmwareSent = 18853;
inline constexpr uint32_t kStrFirmwareNotSent = 18854;
inline constexpr uint32_t kStrIdentificationFailed = 18858;
inline constexpr uint32_t kStrCalibrationStep1 = 18947;
// Its text carries the marks %1 for the current and %2 for the voltage, which CKalibrateDlg fills
// in before showing it.
inline constexpr uint32_t kStrCalibrationStep2 = 18948;
inline constexpr uint32_t kStrNoCalibration = 18949;
inline constexpr uint32_t kStrFirmwareCaption = 18975;
inline constexpr uint32_t kStrFirmwareMessage = 18976;
inline constexpr uint32_t kStrFirmwareFilter = 18994;

std::map<uint32_t, std::string> DialogStrings();

}  // namespace korqdev
