#pragma once

#include <cstdint>

class CGlbMem;
class DocumentService;
class ProjectList;

namespace remote {

class RequestDispatcher;

// The requests on the project list and the open project (641-647).
class ProjectHandlers {
public:
    // Status words of 641.
    enum OpenStatus : uint16_t {
        kOpened = 0,
        kNotListed = 1,
        kUnsavedChanges = 2,
        kAlreadyOpen = 3,
        kOpenFailed = 4,
        kTransferRunning = 5,
    };

    ProjectHandlers(DocumentService& documents, ProjectList& projects)
        : m_documents(documents), m_projects(projects)
    {
    }

    uint32_t F_OpenProject(CGlbMem& request, CGlbMem& reply);
    uint32_t F_CloseProject(CGlbMem& request, CGlbMem& reply);
    uint32_t F_GetProjectList(CGlbMem& request, CGlbMem& reply);
    uint32_t F_AddProject(CGlbMem& request, CGlbMem& reply);
    uint32_t F_GetActualProject(CGlbMem& request, CGlbMem& reply);
    uint32_t F_SaveActualProject(CGlbMem& request, CGlbMem& reply);
    uint32_t F_RemoveProject(CGlbMem& request, CGlbMem& reply);

    // The handlers keep a reference to this object.
    void Register(RequestDispatcher& dispatcher);

private:
    // 641 without its status word.
    uint16_t Open(uint32_t number, uint32_t& result);
    // A device exchange uses a device of the current project: it stays open.
    bool ProjectInUse();

    DocumentService& m_documents;
    ProjectList& m_projects;
};

}  // namespace remote
