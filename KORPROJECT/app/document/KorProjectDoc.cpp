/*
 * Runs the life of the one open project and binds the menu commands to it. User commands and
 * remote callers share LoadProject and OnSaveDocument; the former report failures in boxes, the
 * latter get a result and leave the reason in the log. OnNewDocument and LoadProject replace the
 * tree without asking about unsaved changes or a busy device, so their callers settle that first.
 * m_stored records whether the project has a file, and with it whether Save must ask for a path.
 */
#include "KORPROJECT/app/document/KorProjectDoc.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/version/VersionRecord.h"
#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/DocumentUi.h"
#include "KORPROJECT/measdata/MeasDataCommands.h"
#include "KORPROJECT/project/DataFolders.h"
#include "KORPROJECT/project/DeviceUse.h"
#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectFile.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "PLATFORM/command/CmdUI.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/dialogs/WaitCursor.h"
#include "PLATFORM/profile/AppProfile.h"
#include "WVS/log/Log.h"

#include <filesystem>
#include <system_error>

ZEB_IMPLEMENT_DYNAMIC(CKorProjectDoc, CXTreeDocument)

namespace {

constexpr uint32_t kNoTransferRunning = 0x70007;
constexpr size_t kMaxMessage = 511;  // the message's text buffer
constexpr int kSmallIcons = 1;
constexpr int kLargeIcons = 2;

// Only the first mark is replaced and the inserted text is not searched again, so a path that
// contains "%1" stays intact. A text without the mark comes back unchanged.
std::string Replace(std::string text, const std::string& mark, const std::string& with)
{
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), with);
    return text;
}

}  // namespace

// The document keeps a reference to the dialogs, so they must outlive it.
CKorProjectDoc::CKorProjectDoc(DocumentUi& ui) : m_ui(ui)
{
    OnCommand(kIdStartTransfer, [this] { OnStartTransfer(); });
    // The transfer's runs would talk to a device that a remote exchange talks to.
    OnUpdateCommandUI(kIdStartTransfer, [this](CCmdUI* item) { item->Enable(!InUse()); });
    OnCommand(kIdStopTransfer, [this] { OnStopTransfer(); });
    OnCommand(kIdIconSize, [this] { OnIconSize(); });
    OnUpdateCommandUI(kIdIconSize, [this](CCmdUI* item) { OnUpdateIconSize(item); });
    OnCommand(kIdExportAscii, [this] { measdata::OnExportAscii(m_ui.MeasData(), MeasDataFolder()); });
    OnCommand(kIdExportNetworkAnalysis, [this] {
        measdata::OnExportPQ(m_ui.MeasData(),
                             korproject::LoadString(korproject::kStrAppTitle) + " " + korproject::GetVersionStrings(),
                             MeasDataFolder());
    });
    OnCommand(kIdConvertMeasDataFile, [this] { measdata::OnConvertMeasDataFile(m_ui.MeasData(), MeasDataFolder()); });
    OnCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    // A project that has no file yet turns Save into Save As.
    OnCommand(ID_FILE_SAVE, [this] { DoSave(!m_stored); });
    OnCommand(ID_FILE_SAVE_AS, [this] { DoSave(true); });
    // Starting a transfer is not in this list: it stays enabled while one runs, and
    // OnStartTransfer then answers with its own box.
    for (uint32_t id : {uint32_t(ID_FILE_NEW), uint32_t(ID_FILE_OPEN), uint32_t(ID_FILE_CLOSE), uint32_t(ID_FILE_SAVE),
                        uint32_t(ID_FILE_SAVE_AS), uint32_t(kIdExportAscii), uint32_t(kIdExportNetworkAnalysis)})
        EnableWhileIdle(id);
}

CKorProjectDoc::~CKorProjectDoc() = default;

void CKorProjectDoc::EnableWhileIdle(uint32_t id)
{
    // The state is read anew at each update of the item, not when the handler is bound.
    OnUpdateCommandUI(id, [this](CCmdUI* item) { item->Enable(!IsTransferRunning() && !InUse()); });
}

bool CKorProjectDoc::InUse()
{
    NvMaster* master = GetMaster();
    return master && DeviceInUse(*master);
}

bool CKorProjectDoc::RefusedWhileInUse()
{
    NvMaster* master = GetMaster();
    // The leading :: picks the free function; without it the name would mean this member, which
    // takes no argument.
    return master && ::RefusedWhileInUse(*master);
}

// The order of the tests counts: a refusal comes before the user is asked anything. The last test
// can still give false after a "yes" has already written the file.
bool CKorProjectDoc::SaveModifiedUnlessInUse()
{
    // Asked before the question, and again once it is answered: an exchange
    // may have started while it was open.
    return !RefusedWhileInUse() && SaveModified() && !RefusedWhileInUse();
}

bool CKorProjectDoc::OnNewDocument()
{
    if (!CXTreeDocument::OnNewDocument()) return false;
    auto* master = new NvMaster;
    master->SetName("Master");
    master->SetDocument(this);
    SetRoot(master);
    // The next Save asks for a path, since the new project has no file.
    m_stored = false;
    UpdateAllViews();
    return true;
}

bool CKorProjectDoc::OnOpenDocument(const std::string& path)
{
    // LoadProject empties the document before it reads, so a failed open does not bring the
    // earlier project back.
    if (LoadProject(path)) return true;
    AfxMessageBox(Replace(projectdoc::LoadString(projectdoc::kStrOpenFailed), "%1", path), MB_ICONEXCLAMATION);
    return false;
}

bool CKorProjectDoc::LoadProject(const std::string& path)
{
    // The old project goes first, so its changes must have been saved or given up before this
    // call.
    DeleteContents();
    std::unique_ptr<NvMaster> master;
    try {
        master = ProjectFile::Load(path);
    } catch (const std::exception& failure) {
        SetModifiedFlag(false);
        UpdateAllViews();
        zebutil::LogMsgLn("Project %s not read: %s", path.c_str(), failure.what());
        return false;
    }
    master->SetDocument(this);
    // The document takes the tree over from the unique_ptr here; until then a failure would free
    // it.
    SetRoot(master.release());
    SetPathName(path);
    // Cleared after the tree and the path are set, so that a freshly read project counts as
    // unmodified whatever those steps did.
    SetModifiedFlag(false);
    m_stored = true;
    UpdateAllViews();
    return true;
}

bool CKorProjectDoc::OnSaveDocument(const std::string& path, korproject::FailureOutlet outlet)
{
    // Path and stored flag change only after a successful write, so a failed Save As leaves the
    // document with its earlier file.
    if (!ProjectFile::Save(*this, path, outlet)) return false;
    SetPathName(path);
    m_stored = true;
    return true;
}

bool CKorProjectDoc::DoSave(bool askForPath)
{
    std::string path = GetPathName();
    if (askForPath) {
        // Without a path the title makes the proposal: "Plant" is offered as "Plant.prj".
        const std::optional<std::string> chosen = m_ui.ChooseSavePath(path.empty() ? GetTitle() + ".prj" : path);
        if (!chosen) return false;
        path = *chosen;
    }
    // The default outlet has already told the user of a failure, so nothing more is shown, and the
    // path stays out of the recent files.
    if (!OnSaveDocument(path)) return false;
    m_ui.AddToRecentFiles(path);
    return true;
}

// True means that the caller may go on: nothing was changed, the save succeeded, or the user
// declined it. Declining leaves the modified flag set.
bool CKorProjectDoc::SaveModified()
{
    if (!IsModified()) return true;
    const std::string question = Replace(projectdoc::LoadString(projectdoc::kStrAskToSave), "%1", GetTitle());
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return DoSave(!m_stored);
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CKorProjectDoc::CanCloseFrame(bool clientsHold)
{
    // This refusal shows its own box, so returning at once spares the user a second one.
    if (RefusedWhileInUse()) return false;
    if (IsTransferRunning() || clientsHold) {
        AfxMessageBox(projectdoc::LoadString(projectdoc::kStrCloseRefused), MB_ICONEXCLAMATION);
        return false;
    }
    return SaveModifiedUnlessInUse();
}

// The project's newest data folder; empty for a project without a file.
std::string CKorProjectDoc::MeasDataFolder()
{
    const NvMaster* master = GetMaster();
    if (!master) return {};
    const std::string project = master->GetProjectFolder();
    return project.empty() ? std::string() : nvproject::NewestDataFolder(project);
}

// The program has one document: closing it leaves a new, empty project.
void CKorProjectDoc::OnFileClose()
{
    // Cancelling the question or failing to save keeps the present project open.
    if (SaveModifiedUnlessInUse()) OnNewDocument();
}

void CKorProjectDoc::OnStartTransfer()
{
    NvMaster* master = GetMaster();
    if (!master) return;
    if (master->IsTransferRunning()) {
        AfxMessageBox(projectdoc::LoadString(projectdoc::kStrTransferAlreadyRunning), MB_ICONEXCLAMATION);
        return;
    }
    // The user has to save separately; the start is given up here and not resumed after a save.
    if (IsModified()) {
        AfxMessageBox(nvproject::LoadString(nvproject::kStrSaveProjectFirst), MB_ICONINFORMATION);
        return;
    }
    const std::optional<int> mode = m_ui.ChooseStorageMode();
    if (!mode) return;
    uint32_t result = 0;
    std::string folder;
    {
        // The inner block ends the wait cursor before any of the boxes below opens.
        CWaitCursor wait;
        result = master->StartDataTransfer(*mode, folder);
    }
    // Only the low word tells of a failure: 0x70000 passes as a start, 0x70007 does not.
    if ((result & 0xFFFF) != 0) {
        korproject::ShowErrMsg(result, projectdoc::LoadString(projectdoc::kStrStartFailed));
        return;
    }
    if (!master->IsDataSaving()) {
        // The transfer runs but stores nothing, so there is no folder to name and no box is shown.
        m_dataFolder = "...";
        return;
    }
    // The master names the folder it writes to; the process's current
    // directory stays where it is.
    m_dataFolder = folder;
    // The mark is replaced as text, not formatted, so percent signs in the folder name do no harm.
    std::string text = Replace(projectdoc::LoadString(projectdoc::kStrTransferStarted), "%s", m_dataFolder);
    if (text.size() > kMaxMessage) text.resize(kMaxMessage);
    AfxMessageBox(text, MB_ICONINFORMATION);
}

void CKorProjectDoc::OnStopTransfer()
{
    NvMaster* master = GetMaster();
    if (!master) return;
    uint32_t result = 0;
    {
        CWaitCursor wait;
        result = master->StopDataTransfer();
    }
    // Unlike the start, the whole result is compared here: 0 is success, 0x70007 means that
    // nothing was running, and other values go to the error box.
    if (result == 0)
        AfxMessageBox(projectdoc::LoadString(projectdoc::kStrTransferStopped), MB_ICONINFORMATION);
    else if (result == kNoTransferRunning)
        AfxMessageBox(projectdoc::LoadString(projectdoc::kStrNoTransfer), MB_ICONEXCLAMATION);
    else
        korproject::ShowErrMsg(result, projectdoc::LoadString(projectdoc::kStrStopFailed));
}

void CKorProjectDoc::OnUpdateIconSize(CCmdUI* item)
{
    // The item names the size a click leads to, not the present one: with large icons it offers
    // the small ones.
    item->SetText(projectdoc::LoadString(NvComponent::GetIconSize() == kLargeIcons ? projectdoc::kStrSmallIcons
                                                                                   : projectdoc::kStrLargeIcons));
}

void CKorProjectDoc::OnIconSize()
{
    // A size other than 1 or 2 is left as it is, though it is still written to the profile.
    const int size = NvComponent::GetIconSize();
    if (size == kSmallIcons)
        NvComponent::SetIconSize(kLargeIcons);
    else if (size == kLargeIcons)
        NvComponent::SetIconSize(kSmallIcons);
    plat::WriteProfileInt("Icons", "Size", NvComponent::GetIconSize());
    UpdateAllViews();
}

bool CKorProjectDoc::IsOpen(const std::string& path) const
{
    if (GetPathName().empty()) return false;
    std::error_code error;
    // This compares the files and not the spelling, so a relative and an absolute path to one file
    // match. With the error argument a missing file gives false instead of an exception.
    return std::filesystem::equivalent(GetPathName(), path, error);
}

uint32_t CKorProjectDoc::SaveAs(const std::string& path)
{
    // Success also makes the path the document's own, as with the user's Save As. The log outlet
    // keeps boxes away from a remote call.
    return OnSaveDocument(path, korproject::FailureOutlet::Log) ? 0 : kSaveFailed;
}

std::string CKorProjectDoc::PathNameOrTitle() const
{
    return GetPathName().empty() ? GetTitle() : GetPathName();
}

bool CKorProjectDoc::IsTransferRunning() const
{
    // A document without a tree gives a null pointer here and counts as not running.
    const auto* master = dynamic_cast<const NvMaster*>(GetRoot());
    return master && master->IsTransferRunning();
}
