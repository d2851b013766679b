#pragma once

#include "KORPROJECT/measdata/MeasDataFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class MeasDataUi;

// The names of a pair, found from either one.
struct MeasDataPairNames {
    std::string dir;
    std::string data;
};
// The text in front of "DATA.kqv" (or else "DIR.kqv") names both files;
// nothing when the path holds neither.
std::optional<MeasDataPairNames> PairNames(const std::string& path);

// DIR.kqv (device and channel records of each recording) and DATA.kqv (value
// records in a ring) of one device: the only way stored values are written
// and read. One pair serves one writer or one reader; it takes no lock.
class MeasDataFilePair {
public:
    MeasDataFilePair() = default;
    MeasDataFilePair(std::unique_ptr<CMeasDataFile> dirFile, std::unique_ptr<CMeasDataFile> dataFile);
    ~MeasDataFilePair();
    MeasDataFilePair(const MeasDataFilePair&) = delete;
    MeasDataFilePair& operator=(const MeasDataFilePair&) = delete;

    // Lets the user choose a file of a pair, starting in folder, and opens
    // both for reading; a file that cannot be opened is shown in a message box.
    bool OpenByDialog(MeasDataUi& ui, const std::string& folder);
    // Opens both for reading; throws CFileException (the DATA file, once
    // opened, stays in the pair).
    void OpenForReading(const MeasDataPairNames& names);
    // Positions both files for a new recording behind the last one.
    void OpenForAppend();
    // Device and channel records go to DIR.kqv, value records to DATA.kqv.
    bool Append(MeasDataElem& element);
    // Value records in one write to DATA.kqv (two when they reach the wrap);
    // false, writing none, when one is of another kind, and false when the
    // file refuses the write.
    bool Append(std::span<const MeasDataElem> values);
    // The system's error number of the last value append the file refused.
    int DataWriteError() const { return m_dataFile ? m_dataFile->LastWriteError() : 0; }
    // Records the data end in the recording's device record.
    void Close();
    void CloseFiles();

    bool GetFile(uint8_t tag, CMeasDataFile*& file);
    // Device and channel records in file order; value records oldest first,
    // each once.
    bool ReadFirst(uint8_t tag, MeasDataElem& element);
    bool ReadFirst(uint8_t tag, std::unique_ptr<MeasDataElem>& element);
    bool ReadNext(uint8_t tag, MeasDataElem& element);
    bool ReadNext(uint8_t tag, std::unique_ptr<MeasDataElem>& element);
    // The last record of the kind in its file.
    bool FindLast(uint8_t tag, MeasDataElem& element);
    bool FindLast(uint8_t tag, std::unique_ptr<MeasDataElem>& element);
    // DATA position of the value record with the earliest time stamp (the
    // first of equals), 0 without one.
    uint32_t FindOldestValue();
    uint32_t GetChannelCount();
    uint32_t GetTimeRange(VkTime& first, VkTime& last);
    std::string GetFileName() const;
    // The DATA file's path as opened; empty without one.
    std::string GetDataPath() const;

private:
    using ReadFn = bool (MeasDataFilePair::*)(uint8_t, MeasDataElem&);
    bool Allocating(ReadFn read, uint8_t tag, std::unique_ptr<MeasDataElem>& element);
    bool ReadDirUntil(uint8_t tag, MeasDataElem& element);
    bool ReadValue(MeasDataElem& element);
    bool ReadValueAfterWrap(MeasDataElem& element);
    uint32_t ValueReadEnd(const MeasDataElem& device);
    uint32_t AppendPositionAfterOpenRecording();

    uint32_t m_devicePosition = 0;
    uint32_t m_readEnd = 0;
    bool m_wrapped = false;
    std::unique_ptr<CMeasDataFile> m_dirFile;
    std::unique_ptr<CMeasDataFile> m_dataFile;
};
