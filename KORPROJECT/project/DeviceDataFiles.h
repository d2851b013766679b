#pragma once

#include <cstdint>
#include <memory>
#include <string>

class KorDevice;
class MeasDataFilePair;

// A device's measurement data files in a data folder, named after its
// component id: DEV<id>DIR.kqv and DEV<id>DATA.kqv.
namespace nvproject {

std::string DirFilePath(const std::string& folder, uint32_t id);
std::string DataFilePath(const std::string& folder, uint32_t id);

// The DATA file's size limit for a ring buffer of that many megabytes: none
// for 0, else the product, at most the largest position a file reaches.
uint32_t DataSizeLimit(uint32_t ringBufferMB);

// How a recording opens its files.
enum class RecordingFiles {
    kNew,     // both files created empty
    kAppend,  // a further recording behind the earlier ones
};

// Opens the pair and writes the recording's device record. Null when a file
// cannot be opened or the record cannot be written; the log names the device
// and the file.
std::unique_ptr<MeasDataFilePair> OpenRecording(KorDevice& device, uint32_t id, const std::string& name,
                                                const std::string& folder, RecordingFiles files);

}  // namespace nvproject
