#pragma once

#include <cstdint>
#include <string>

class CGlbMem;
class DocumentService;
class MeasDataFilePair;

namespace remote {

class RequestDispatcher;

// The requests that read a device's recordings in the current data folder
// (517, 518). The files are named by the device's component id.
class RecordingHandlers {
public:
    explicit RecordingHandlers(DocumentService& documents) : m_documents(documents) {}

    uint32_t F_GetDevDirectory(CGlbMem& request, CGlbMem& reply);
    uint32_t F_GetDevChannelValues(CGlbMem& request, CGlbMem& reply);

    // The handlers keep a reference to this object.
    void Register(RequestDispatcher& dispatcher);

private:
    // Opens the pair of the device id for reading: 0, 3 without a stored
    // project or its data folder, or 0x70003.
    uint32_t OpenRecordings(uint32_t deviceId, MeasDataFilePair& pair);

    DocumentService& m_documents;
};

}  // namespace remote
