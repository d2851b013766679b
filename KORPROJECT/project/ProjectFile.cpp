/*
 * Saves a project as device exports plus one tree file, and loads it back in the opposite order.
 * Save makes the folder, commits the exports, stores the tree in memory and only then replaces the
 * project file, so each step relies on the one before. Load reads and checks the tree first,
 * because its devices tell which exports to import. Save reports its failures through the outlet
 * and returns false, while Load and ReadTree throw.
 */
#include "KORPROJECT/project/ProjectFile.h"

#include "KORPROJECT/project/ErrorMessages.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectFolders.h"
#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/files/FileException.h"
#include "PLATFORM/profile/AtomicFile.h"
#include "PLATFORM/profile/ReplaceBatch.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

void ReportSystemError(korproject::FailureOutlet outlet, int error, const std::string& what)
{
    korproject::ReportWin32Err(outlet, error, nvproject::LoadString(nvproject::kStrSystemError) + " " + what);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CFileException(CFileException::fileNotFound, errno, path);
    // The iterators stop at a read error just as at the end of the file; only the bad() test below
    // tells a cut-off read from a complete one.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) throw CFileException(CFileException::hardIO, errno, path);
    return bytes;
}

// Each device names its folder and data files by its id, so two devices with
// one id would share them; and a master is only ever the root.
void CheckTree(NvMaster& master)
{
    // The master is itself an NvRoot and is collected too, so a sound tree gives exactly one.
    std::vector<NvComponent*> roots;
    master.CollectByClass(&NvRoot::runtimeClass, roots);
    if (roots.size() != 1) throw CArchiveException(CArchiveException::generic, "a project master inside the tree");
    std::set<uint32_t> ids;
    // insert reports false for an id already in the set: with ids 3, 5, 3 the third device throws.
    for (NvDevice* device : CollectDevices(master))
        if (!ids.insert(device->GetId()).second)
            throw CArchiveException(CArchiveException::generic, "two project devices with one id");
}

// The exports are swapped in together, and before the tree that names them.
bool ExportDevices(NvMaster& master, const std::string& folder, korproject::FailureOutlet outlet)
{
    // Has to exist before the first export and until Commit; a device that fails returns before
    // anything is committed.
    plat::ReplaceBatch exports;
    for (NvDevice* device : CollectDevices(master)) {
        if (!device->ExportParameters(folder, outlet)) return false;
        GetProjectUi().KeepResponsive();
    }
    // The lambda lets the user interface go on responding while Commit waits for the calls it
    // passes in.
    if (!exports.Commit([](const std::function<void()>& call) { GetProjectUi().WaitResponsive(call); })) {
        ReportSystemError(outlet, errno, folder);
        return false;
    }
    return true;
}

// A save killed half-way leaves the temporary files of its replaced files
// behind (hidden, beside them); a later load or save clears those whose
// process has ended.
void RemoveOrphanedSaveFiles(NvMaster& master, const std::string& path)
{
    const std::string projectFileFolder = std::filesystem::path(path).parent_path().string();
    // A bare file name such as "Netz.prj" has an empty parent path, which stands for the current
    // folder.
    plat::RemoveOrphanedTempFiles(projectFileFolder.empty() ? "." : projectFileFolder);
    const std::string folder = ProjectBasePath(path);
    for (NvDevice* device : CollectDevices(master))
        plat::RemoveOrphanedTempFiles(folder + "/" + device->GetFolderName());
}

}  // namespace

bool ProjectFile::Save(ProjectDocument& document, const std::string& path, korproject::FailureOutlet outlet)
{
    NvMaster* master = document.GetMaster();
    if (!master) return false;
    const std::string folder = ProjectBasePath(path);
    // The device exports go below this folder, so it must be there first.
    if (const int error = nvproject::MakeFolder(folder)) {
        ReportSystemError(outlet, error, folder);
        return false;
    }
    RemoveOrphanedSaveFiles(*master, path);
    if (!ExportDevices(*master, folder, outlet)) return false;

    std::vector<uint8_t> bytes;
    // NvRoot::Serialize takes the file name for its progress caption from this path.
    master->SetArchivePath(path);
    try {
        // The tree goes into memory first, so an archive failure leaves the project file
        // untouched. Only CArchiveException is turned into a report; other exceptions pass to the
        // caller.
        CArchive archive(bytes, CArchive::store);
        archive << master;
        archive.Close();
    } catch (const CArchiveException& failure) {
        korproject::ReportFailure(outlet, failure.what(), MB_ICONSTOP);
        return false;
    }
    if (!plat::ReplaceFileContents(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
        ReportSystemError(outlet, errno, path);
        return false;
    }
    // Reached only when the new file is in place; every earlier return leaves the document
    // modified.
    document.SetModifiedFlag(false);
    return true;
}

std::unique_ptr<NvMaster> ProjectFile::Load(const std::string& path)
{
    std::unique_ptr<NvMaster> master = ReadTree(ReadWholeFile(path));
    master->SetArchivePath(path);
    const std::string folder = ProjectBasePath(path);
    // Runs after ReadTree has ruled out shared ids, so no two devices import the same export. If
    // an import throws, the unique_ptr frees the whole tree.
    for (NvDevice* device : CollectDevices(*master))
        device->ImportParameters(folder);
    RemoveOrphanedSaveFiles(*master, path);
    return master;
}

std::unique_ptr<NvMaster> ProjectFile::ReadTree(std::vector<uint8_t> bytes)
{
    CArchive archive(bytes, CArchive::load);
    std::unique_ptr<NvRoot> root(archive.ReadObjectOf<NvRoot>());
    if (!root) throw CArchiveException(CArchiveException::badClass, "a project file without a project");
    if (root->GetParent()) throw CArchiveException(CArchiveException::generic, "a project root with a parent");
    std::unique_ptr<NvMaster> master(dynamic_cast<NvMaster*>(root.get()));
    if (!master) throw CArchiveException(CArchiveException::badClass, "a project file without a master");
    // From the cast to this line both pointers own the same object, so nothing that may throw or
    // return belongs in between. When the cast fails, master is empty and root frees the object.
    root.release();
    CheckTree(*master);
    return master;
}
