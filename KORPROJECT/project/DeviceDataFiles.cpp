/*
 * Names a device's two measurement files, derives the DATA file's size limit and opens both for a
 * recording. OpenRecording opens the files, empties them or goes to their end for appending, and
 * only then writes the device record that starts the recording. The returned pair owns both files;
 * on failure they are released on the way out.
 */
#include "KORPROJECT/project/DeviceDataFiles.h"

#include "KORPROJECT/measdata/MeasDataElem.h"
#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/files/File.h"
#include "PLATFORM/files/FileException.h"
#include "WVS/log/Log.h"

#include <algorithm>

namespace nvproject {
namespace {

constexpr uint32_t kBytesPerMB = 1048576;

std::string DevicePrefix(const std::string& folder, uint32_t id) { return folder + "/DEV" + std::to_string(id); }

}  // namespace

std::string DirFilePath(const std::string& folder, uint32_t id) { return DevicePrefix(folder, id) + "DIR.kqv"; }

std::string DataFilePath(const std::string& folder, uint32_t id) { return DevicePrefix(folder, id) + "DATA.kqv"; }

uint32_t DataSizeLimit(uint32_t ringBufferMB)
{
    if (ringBufferMB == 0)
        return kMeasNoSizeLimit;
    // The product is formed in 64 bits: 4096 MB is 4294967296 bytes, which would wrap to 0 in 32
    // bits and slip under the minimum.
    return uint32_t(std::min<uint64_t>(uint64_t(ringBufferMB) * kBytesPerMB, kMeasLargestPosition));
}

std::unique_ptr<MeasDataFilePair> OpenRecording(KorDevice& device, uint32_t id, const std::string& name,
                                                const std::string& folder, RecordingFiles files)
{
    // Both files are opened before either is emptied: a device whose second
    // file fails keeps its earlier recordings.
    const unsigned flags = CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone | CFile::modeReadWrite;
    DataTransferInfo info;
    device.GetDataTransferInfo(info);
    // Both paths are built outside the try block because the handler needs dataPath for its
    // message.
    const std::string dataPath = DataFilePath(folder, id);
    const std::string dirPath = DirFilePath(folder, id);
    try {
        auto data = std::make_unique<CMeasDataFile>(dataPath.c_str(), flags, DataSizeLimit(info.SizeRingBuffer));
        auto dir = std::make_unique<CMeasDataFile>(dirPath.c_str(), flags, kMeasNoSizeLimit);
        // The owning pointers move into the pair below; these references still reach the files,
        // which stay alive as long as the pair does.
        CMeasDataFile& dataFile = *data;
        CMeasDataFile& dirFile = *dir;
        auto pair = std::make_unique<MeasDataFilePair>(std::move(dir), std::move(data));
        if (files == RecordingFiles::kAppend) {
            pair->OpenForAppend();
        } else {
            // The open flags keep existing contents, so a new recording has to empty both files
            // itself.
            dataFile.SetLength(0);
            dirFile.SetLength(0);
        }
        MeasDataElem record(kMeasTagDevice);
        MDDeviceData& body = record.Device();
        body.version = 2;
        body.deviceNumber = uint16_t(id);
        body.nominalVoltage = device.GetNominalVoltage();
        body.nominalFrequency = uint32_t(device.GetNominalFrequency());
        // Read after the branch above, because appending or emptying decides where this
        // recording's values begin.
        body.dataStart = dataFile.GetPosition();
        body.dataEnd = kMeasDataEndOpen;
        record.DeviceName() = name;
        if (pair->Append(record))
            return pair;
        zebutil::LogErr("Ger\xE4t %s: Ger\xE4tesatz nicht in %s geschrieben", name.c_str(), dirPath.c_str());
    } catch (const CFileException& failure) {
        // The literal is split after \xF6 because a hex escape takes in every hex digit that
        // follows, and the two letters f would count as such. When the exception carries no file
        // name, the DATA path is logged.
        zebutil::LogErr("Ger\xE4t %s: %s nicht ge\xF6" "ffnet oder geschrieben (%d)", name.c_str(),
                        failure.m_strFileName.empty() ? dataPath.c_str() : failure.m_strFileName.c_str(),
                        failure.m_lOsError);
    }
    return nullptr;
}

}  // namespace nvproject
