// Figures of project files: a project of 100 and of 1000 recorder devices is
// saved and loaded through the project file, next to writing and reading the
// same files' bytes in the same folder; and one device's parameter export.
#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectFile.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/BenchArgs.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kUsage =
    "usage: bench_project\n"
    "  Saves and loads projects of 100 and 1000 recorder devices in a temporary folder, next\n"
    "  to writing and reading the same files' bytes, and times one device's parameter\n"
    "  export; prints the figures. Each ratio is the project file's time over the plain\n"
    "  file access's: 1 as fast, 2 twice as slow. No options.\n";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The least a document needs for saving: it owns the master and ignores flags and views. Its path
// is empty because ProjectFile::Save gets the path as an argument.
class BenchDocument : public ProjectDocument {
public:
    void SetModifiedFlag(bool) override {}
    bool IsModified() const override { return false; }
    bool IsStored() const override { return true; }
    std::string GetPathName() const override { return {}; }
    void UpdateAllViews() override {}
    NvMaster* GetMaster() override { return master.get(); }

    std::unique_ptr<NvMaster> master;
};

std::unique_ptr<NvMaster> MakeProject(int devices)
{
    auto master = std::make_unique<NvMaster>();
    master->SetName("Master");
    for (int n = 1; n <= devices; ++n) {
        auto* device = new NvDevice;
        device->CreateDevice(0);
        // The \xE4 escape ends at the "t" because that is no hex digit; a letter from a to f after
        // it would be taken into the escape. The number keeps the names distinct.
        device->SetName("Ger\xE4t " + std::to_string(n));
        master->AddChild(device);
    }
    return master;
}

// Every file below the folder (and the project file beside it), with its bytes.
struct StoredFile {
    // Relative to the project folder, so WriteFiles can build the same tree below another one.
    fs::path relative;
    std::string bytes;
};

// A file that cannot be opened gives an empty string, without an error.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads the files as the load does: the project file, then each export.
std::vector<StoredFile> ReadFiles(const fs::path& top)
{
    std::vector<StoredFile> files;
    // The walk through the folders is part of the measured reading time.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
        if (entry.is_regular_file())
            files.push_back({entry.path().lexically_relative(top), ReadBytes(entry.path())});
    return files;
}

// Writes the files' bytes below the folder as the save does: a folder per
// device, then the file.
void WriteFiles(const fs::path& top, const std::vector<StoredFile>& files)
{
    for (const StoredFile& file : files) {
        const fs::path path = top / file.relative;
        // Needed before the file is opened, since a stream does not create folders; the first call
        // makes the top folder as well. Where the folder already exists, the call changes nothing.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, within the measured time.
        std::ofstream(path, std::ios::binary).write(file.bytes.data(), std::streamsize(file.bytes.size()));
    }
}

// The ratio is the project file's time over the reference's: 1 as fast as
// plain file access, more when slower.
void PrintRatio(const char* what, int devices, double seconds, const char* reference, double referenceSeconds)
{
    std::printf("%s %d devices: %.3f s, %s: %.3f s, ratio %.4f\n", what, devices, seconds, reference,
                referenceSeconds, seconds / referenceSeconds);
}

// The order matters: the save creates the files that the load and the plain reading use, and the
// bytes read are what the plain writing writes.
void ProjectFigures(int devices)
{
    plat::testing::TempDir tmp;
    // The project has a folder of its own because ReadFiles takes everything below it; the copy
    // goes beside it, not inside.
    const fs::path top = fs::path(tmp.Path()) / "project";
    fs::create_directories(top);
    const std::string path = (top / "Netz.prj").string();
    BenchDocument document;
    // Built before the clock starts, so the save figure does not include making the devices.
    document.master = MakeProject(devices);

    auto start = Clock::now();
    // Without the files there is nothing to load or compare, so the remaining figures of this size
    // are dropped.
    if (!ProjectFile::Save(document, path)) {
        std::printf("save %d devices: failed\n", devices);
        return;
    }
    const double saving = SecondsSince(start);

    start = Clock::now();
    // Kept in a variable until the function ends; freeing the loaded project would otherwise count
    // as loading time.
    const std::unique_ptr<NvMaster> loaded = ProjectFile::Load(path);
    const double loading = SecondsSince(start);

    start = Clock::now();
    const std::vector<StoredFile> files = ReadFiles(top);
    const double reading = SecondsSince(start);

    const fs::path copy = fs::path(tmp.Path()) / "copy";
    start = Clock::now();
    WriteFiles(copy, files);
    const double writing = SecondsSince(start);

    PrintRatio("load", devices, loading, "read files", reading);
    PrintRatio("save", devices, saving, "write files", writing);
}

void ExportFigure()
{
    plat::testing::TempDir tmp;
    const std::unique_ptr<NvMaster> master = MakeProject(1);
    // The device belongs to the project, so the master must outlive this reference. front() is
    // valid because the project was made with one device.
    NvDevice& device = *CollectDevices(*master).front();
    // One export is short, so the time is averaged over 20 rounds into the same folder: 0.5 s in
    // all would print as 25 ms.
    constexpr int kRounds = 20;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i)
        if (!device.ExportParameters(tmp.Path())) {
            std::printf("export one device: failed\n");
            return;
        }
    std::printf("export one device: %.2f ms\n", SecondsSince(start) * 1000 / kRounds);
}

}  // namespace

int main(int argc, char** argv)
{
    plat::testing::TakeNoOptions(argc, argv, kUsage);
    // Messages go to stderr, which keeps stdout to the figures, and are answered with OK so that
    // the run does not stop.
    plat::SetMessageBoxHandler([](const std::string& text, const std::string&, uint32_t) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return IDOK;
    });
    // Declared before the environment variable that points into it: the variable is undone first,
    // the folder deleted after that. With both in place before the profile key is set, settings
    // land in the temporary folder instead of the user's.
    plat::testing::TempDir registryDir;
    const plat::testing::ScopedEnv registry("ZEB_REGISTRY_DIR", registryDir.File("registry"));
    plat::SetProfileKey("Zeb", "bench_project");
    int index = -1;
    DeviceMgr::Instance()->AddDeviceMgr(new KorQDevCollection, index);

    // Two sizes ten times apart show whether the time per device stays the same as a project
    // grows.
    ProjectFigures(100);
    ProjectFigures(1000);
    ExportFigure();

    // Both shared objects are torn down only after the last figure, when the projects built by the
    // functions above are already gone.
    DeviceMgr::Destroy();
    CKorQDevConnectionmanager::CleanUp(true);
    return 0;
}
