/*
 * Answers the requests that open, close, save and list projects, using the document service for
 * the current document and the project list for the numbers. A handler reads its input from the
 * request data, appends its answer to the reply and returns a result code; 641 also sends a status
 * word, so a refusal can arrive with result 0. Opening and closing check for a running transfer
 * and for a device in use before they replace the document, since both still need the project.
 * List numbers start at 1, and 0 stands for no entry.
 */
#include "KORPROJECT/remote/ProjectHandlers.h"

#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/remote/CurrentProject.h"
#include "KORPROJECT/remote/DocumentService.h"
#include "KORPROJECT/project/ProjectList.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <cstring>
#include <functional>
#include <string>

namespace remote {

namespace {

constexpr uint32_t kPathField = 512;

// A path in request data ends at its zero byte or at the end of the data.
std::string PathOf(const CGlbMem& request)
{
    // The data need not contain a zero byte, so the search for it is bounded by the data's size.
    // Without data the path is empty, which the callers handle themselves.
    const char* text = reinterpret_cast<const char*>(request.GetPtr());
    return text ? std::string(text, strnlen(text, request.GetSize())) : std::string();
}

}  // namespace

// Gives the status word and sets `result` apart from it, so a caller has to look at both: without
// a template the status is kOpened (0) while `result` carries kErrWrongState.
uint16_t ProjectHandlers::Open(uint32_t number, uint32_t& result)
{
    result = 0;
    // Whichever project was asked for: this one stays.
    if (ProjectInUse()) {
        result = kDeviceExchangeRuns;
        return kOpenFailed;
    }
    // The range is checked on the unsigned number, before the cast to int. With 3 entries, 0, 4
    // and 4294967295 all give an empty path and so kNotListed with result 0.
    const std::string path =
        number == 0 || number > uint32_t(m_projects.GetCount()) ? std::string() : m_projects.GetPath(int(number));
    // An empty entry names no project either: opening it would report success with nothing opened.
    if (path.empty() || path == ProjectList::kNoProject)
        return kNotListed;
    if (!m_documents.HasTemplate()) {
        zebutil::LogMsgLn("No DocumentTemplate found");
        result = kErrWrongState;
        return kOpened;
    }
    zebutil::LogMsgLn("  Dokumenttyp ermitteln");
    // This comes before the test for changes, so asking for the project that is open already
    // reports kAlreadyOpen even when it is modified. Likewise a modified project with a running
    // transfer reports kUnsavedChanges, not kTransferRunning.
    if (m_documents.IsOpen(path))
        return kAlreadyOpen;
    if (m_documents.HasDocument() && m_documents.IsModified())
        return kUnsavedChanges;
    if (m_documents.IsTransferRunning())
        return kTransferRunning;
    zebutil::LogMsgLn("  neues Dokument (%s) anlegen", path.c_str());
    if (!m_documents.OpenUnshown(path)) {
        zebutil::LogMsgLn("Error opening document %s", path.c_str());
        result = kErrWrongState;
        return kOpenFailed;
    }
    return kOpened;
}

bool ProjectHandlers::ProjectInUse()
{
    // The master is asked for only when there is a document; without either one no device can be
    // in use.
    NvMaster* master = m_documents.HasDocument() ? m_documents.GetMaster() : nullptr;
    return master && DeviceInUse(*master);
}

uint32_t ProjectHandlers::F_OpenProject(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_OpenProject");
    uint32_t result = 0;
    const uint16_t status = Open(ReadU32(request.GetPtr()), result);
    // The status is appended before the result is returned, so refusals carry it too: an unlisted
    // number sends the word 1 with result 0.
    if (!AppendU16(reply, status))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_OpenProject return");
    return result;
}

uint32_t ProjectHandlers::F_CloseProject(CGlbMem&, CGlbMem&)
{
    zebutil::LogMsgLn("F_CloseProject");
    if (!m_documents.HasTemplate()) {
        zebutil::LogMsgLn("No DocumentTemplate found");
        return kErrWrongState;
    }
    // A refused close keeps the changes it would have discarded.
    if (m_documents.IsTransferRunning()) {
        zebutil::LogMsgLn("Error closing document (creating empty new one)");
        return kErrWrongState;
    }
    if (ProjectInUse()) {
        zebutil::LogMsgLn("Error closing document: a device exchange runs");
        return kDeviceExchangeRuns;
    }
    if (m_documents.HasDocument() && m_documents.IsModified())
        m_documents.ClearModified();  // discarded, as the request asks
    zebutil::LogMsgLn("  Dokumenttyp ermitteln");
    zebutil::LogMsgLn(" neues Dokument anlegen (neues leeres Dok anlegen)");
    // Closing means asking the template for a new empty document; there is no separate close step.
    if (!m_documents.NewEmpty()) {
        zebutil::LogMsgLn("Error closing document (creating empty new one)");
        return kErrWrongState;
    }
    zebutil::LogMsgLn("F_CloseProject return");
    return 0;
}

// Sends the entry's own number with its path, not its position in the reply: with entry 2 of 3
// empty, the reply holds 1 and 3. These are the numbers that 641 and 647 take. An empty list gives
// an empty reply and result 0.
uint32_t ProjectHandlers::F_GetProjectList(CGlbMem&, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetProjectList");
    const int count = m_projects.GetCount();
    for (int n = 1; n <= count; ++n) {
        const std::string path = m_projects.GetPath(n);
        if (path.empty() || path == ProjectList::kNoProject)
            continue;
        if (!AppendU32(reply, uint32_t(n)) || !AppendTextField(reply, path.c_str(), kPathField))
            return kErrOutOfMemory;
    }
    zebutil::LogMsgLn("F_GetProjectList return");
    return 0;
}

uint32_t ProjectHandlers::F_AddProject(CGlbMem& request, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_AddProject");
    const std::string path = PathOf(request);
    if (path.empty())
        return kBadRequest;
    const int number = m_projects.Add(path);
    // Numbers start at 1, so 0 can only mean that nothing was stored.
    if (number == 0) {
        zebutil::LogMsgLn("F_AddProject: %s not stored", path.c_str());
        return kBadRequest;
    }
    if (!AppendU32(reply, uint32_t(number)))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_AddProject return");
    return 0;
}

uint32_t ProjectHandlers::F_GetActualProject(CGlbMem&, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetActualProject");
    if (const uint32_t missing = NeedDocument(m_documents))
        return missing;
    const std::string path = m_documents.PathNameOrTitle();
    zebutil::LogMsgLn("Actual project = %s", path.c_str());
    zebutil::LogMsgLn("Search in project list ");
    // A document that is not in the list is no error: the reply then carries number 0 with its
    // path, or its title when it has no path yet.
    const int number = m_projects.Find(path);
    zebutil::LogMsgLn("id = %d", number);
    if (!AppendU32(reply, uint32_t(number)) || !AppendTextField(reply, path.c_str(), kPathField) ||
        !AppendU16(reply, m_documents.IsModified() ? 1 : 0))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_GetActualProject return");
    return 0;
}

// Saves first and lists the path only after the save succeeded. Result 0 also covers an empty
// path, where nothing is saved or listed.
uint32_t ProjectHandlers::F_SaveActualProject(CGlbMem& request, CGlbMem&)
{
    zebutil::LogMsgLn("F_SaveActualProject");
    if (NeedDocument(m_documents) != 0) {
        zebutil::LogMsgLn("No project to save !");
        return kErrWrongState;
    }
    const std::string path = PathOf(request);
    if (path.empty()) {
        zebutil::LogMsgLn("File name is empty - file not saved !");
        return 0;
    }
    zebutil::LogMsgLn("Attempt to save file %s", path.c_str());
    if (const uint32_t saved = m_documents.SaveAs(path)) {
        zebutil::TrcEC(saved);
        return kErrWrongState;  // a failed save is no success, and lists nothing
    }
    m_projects.Add(path);
    zebutil::LogMsgLn("F_SaveActualProject return");
    return 0;
}

uint32_t ProjectHandlers::F_RemoveProject(CGlbMem& request, CGlbMem&)
{
    zebutil::LogMsgLn("F_RemoveProject");
    const uint32_t number = ReadU32(request.GetPtr());
    // The number is not compared with the count here, so it is up to Remove to turn down one
    // without an entry.
    if (!m_projects.Remove(int(number))) {
        zebutil::LogMsgLn("F_RemoveProject: %u not removed", unsigned(number));
        return kBadRequest;
    }
    zebutil::LogMsgLn("F_RemoveProject return");
    return 0;
}

void ProjectHandlers::Register(RequestDispatcher& dispatcher)
{
    using namespace std::placeholders;
    // The second argument matches what a handler reads without a check of its own: 641 and 647
    // take one 32-bit number, hence 4. 644 and 646 take a path of any length and deal with an
    // empty one themselves, hence 0.
    dispatcher.Register(641, 4, std::bind(&ProjectHandlers::F_OpenProject, this, _1, _2));
    dispatcher.Register(642, 0, std::bind(&ProjectHandlers::F_CloseProject, this, _1, _2));
    dispatcher.Register(643, 0, std::bind(&ProjectHandlers::F_GetProjectList, this, _1, _2));
    dispatcher.Register(644, 0, std::bind(&ProjectHandlers::F_AddProject, this, _1, _2));
    dispatcher.Register(645, 0, std::bind(&ProjectHandlers::F_GetActualProject, this, _1, _2));
    dispatcher.Register(646, 0, std::bind(&ProjectHandlers::F_SaveActualProject, this, _1, _2));
    dispatcher.Register(647, 4, std::bind(&ProjectHandlers::F_RemoveProject, this, _1, _2));
}

}  // namespace remote
