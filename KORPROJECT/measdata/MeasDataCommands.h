#pragma once

#include <cstdint>
#include <string>

class MeasDataUi;

// The project document's commands on a recording chosen by the user; the
// file dialog starts in folder (where the project keeps its data). Output
// files go to the folder of the chosen file; results and failures are shown
// in message boxes.
namespace measdata {

inline constexpr uint32_t kCmdExportAscii = 32816;  // also the period dialog's help id

// Tab-separated text files, one per quantity.
void OnExportAscii(MeasDataUi& ui, const std::string& folder = {});
// The ".pqi" section file for network analysis; source is the SOURCE line's
// text (the program's title and version).
void OnExportPQ(MeasDataUi& ui, const std::string& source, const std::string& folder = {});
// One line per record of the pair.
void OnConvertMeasDataFile(MeasDataUi& ui, const std::string& folder = {});

}  // namespace measdata
