#pragma once

#include <cstdint>
#include <string>

class CGlbMem;
class DocumentService;

namespace remote {

class RequestDispatcher;

// The program's name and version as request 521 reports them.
struct ProgramVersion {
    std::string appName;
    std::string versionText;   // "V 1.02.03"
    uint32_t versionWord = 0;  // major << 24 | minor << 16 | third field
};

// Request 521: the software state, a zero-filled 1157-byte record that is
// appended even without a current document (then all zeros, result 3).
class SoftwareStateHandler {
public:
    SoftwareStateHandler(DocumentService& documents, ProgramVersion version)
        : m_documents(documents), m_version(std::move(version))
    {
    }
    uint32_t F_GetSWState(CGlbMem& request, CGlbMem& reply);
    // The handler keeps a reference to this object.
    void Register(RequestDispatcher& dispatcher);

private:
    DocumentService& m_documents;
    ProgramVersion m_version;
};

}  // namespace remote
