#pragma once

#include "KORPROJECT/measdata/MeasDataFilePair.h"
#include "PLATFORM/files/FileException.h"

#include <cstdint>
#include <string>

// What the export commands share.
namespace measdata {

// Message 156 (exclamation) with the file name of the exception.
void ShowCannotOpen(const CFileException& error);
// A file that could not be written whole (exclamation): its name and the
// system's text of the failure, as "name:\ntext"; message 156 when no system
// call failed.
void ShowWriteFailed(const CFileException& error);
// Message 161 (exclamation) with the name of the pair's DATA file.
void ShowNoValues(const MeasDataFilePair& pair);
// Message 163 (information).
void ShowExportDone();

// The export key: the measured-value type, but type 420 above index 2 is 421.
uint16_t ExportKey(uint16_t type, uint8_t index);

// Closes the pair's files at every end of a command; a failure to close a
// file only being read is of no consequence.
class PairCloser {
public:
    explicit PairCloser(MeasDataFilePair& pair) : m_pair(pair) {}
    ~PairCloser();
    PairCloser(const PairCloser&) = delete;
    PairCloser& operator=(const PairCloser&) = delete;

private:
    MeasDataFilePair& m_pair;
};

}  // namespace measdata
