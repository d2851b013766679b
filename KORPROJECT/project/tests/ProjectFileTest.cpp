// The ".prj" file: its bytes both ways, the project folder with the device
// exports, and saves and loads that fail without harm.

#include "ProjectFixture.h"

#include "KORPROJECT/project/ProjectFile.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/archive/Archive.h"
#include "PLATFORM/files/FileException.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using plat::testing::TempDir;
namespace fs = std::filesystem;

// Saves project trees to disk and loads them back, comparing the file with fixed byte tables in
// both directions. The fixture builds small trees in its document, and the failing saves put an
// obstacle in the way and then check that the old file, the modified flag and the message are as
// they should be. Other tests cover leftover temporary files, a missing device export and
// malformed input. The byte tables depend on the names and ids the fixture's trees receive, so
// changing how a tree is built means changing its table too.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// One device (handle 1, id 1, "Gerät 1", no parameter file).
const std::string kOneDevice = Bytes({
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x4D, 0x61, 0x73, 0x74, 0x65, 0x72, 0x06, 0x4D, 0x61, 0x73,
    0x74, 0x65, 0x72, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x44, 0x65, 0x76,
    0x69, 0x63, 0x65, 0x07, 0x47, 0x65, 0x72, 0xE4, 0x74, 0x20, 0x31, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
});

// Master{Knoten1{Gerät 1}, Knoten2}.
const std::string kTwoNodes = Bytes({
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x4D, 0x61, 0x73, 0x74, 0x65, 0x72, 0x06, 0x4D, 0x61,
    0x73, 0x74, 0x65, 0x72, 0x00, 0x00, 0x02, 0x00,  //
    0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 0x4E, 0x76, 0x4E, 0x6F, 0x64, 0x65, 0x07, 0x4B, 0x6E, 0x6F, 0x74,
    0x65, 0x6E, 0x31, 0x02, 0x00, 0x01, 0x00,  //
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x44, 0x65, 0x76, 0x69, 0x63, 0x65, 0x07, 0x47, 0x65,
    0x72, 0xE4, 0x74, 0x20, 0x31, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,  //
    0x03, 0x80, 0x07, 0x4B, 0x6E, 0x6F, 0x74, 0x65, 0x6E, 0x32, 0x02, 0x00, 0x00, 0x00,
});

// Master{Gerät 1, Gerät 2}, both with id 1.
const std::string kTwoDevicesOneId = Bytes({
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x4D, 0x61, 0x73, 0x74, 0x65, 0x72, 0x06, 0x4D, 0x61, 0x73,
    0x74, 0x65, 0x72, 0x00, 0x00, 0x02, 0x00,  //
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x44, 0x65, 0x76, 0x69, 0x63, 0x65, 0x07, 0x47, 0x65, 0x72,
    0xE4, 0x74, 0x20, 0x31, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  //
    0x03, 0x80, 0x07, 0x47, 0x65, 0x72, 0xE4, 0x74, 0x20, 0x32, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
});

// Master{Innen{Gerät 1}}, the inner one a master too.
const std::string kMasterInMaster = Bytes({
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x4D, 0x61, 0x73, 0x74, 0x65, 0x72, 0x06, 0x4D, 0x61, 0x73,
    0x74, 0x65, 0x72, 0x00, 0x00, 0x01, 0x00,  //
    0x01, 0x80, 0x05, 0x49, 0x6E, 0x6E, 0x65, 0x6E, 0x02, 0x00, 0x01, 0x00,  //
    0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x4E, 0x76, 0x44, 0x65, 0x76, 0x69, 0x63, 0x65, 0x07, 0x47, 0x65, 0x72,
    0xE4, 0x74, 0x20, 0x31, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
});

// The name is held in a one-byte encoding, with 0xE4 for the umlaut, just as it stands in the byte
// tables. A UTF-8 literal would be one byte longer and match none of them.
const std::string kDevice1 = "Ger\xE4t 1";

std::string Stored(NvMaster& master)
{
    std::vector<uint8_t> bytes;
    CArchive archive(bytes, CArchive::store);
    archive << &master;
    // Closed before the copy, so that nothing the archive still buffers is left out of the result.
    archive.Close();
    return {bytes.begin(), bytes.end()};
}

// Answers the questions as a user who cancels and drops posted work, so a save can run without a
// screen. Only the progress calls leave a trace, in the four fields below.
class RecordingUi : public ProjectUi {
public:
    bool ChooseParameterFile(bool, std::string&, const std::string&) override { return false; }
    bool EditDataTransferInfo(KorDevice&, DataTransferInfo&) override { return false; }
    ClockChoice AskClockTime() override { return {}; }
    void ShowMeasuredValues(VkDeviceMgr&, VkDeviceList&, bool, const std::string&) override {}
    void BeginProgress(const std::string& text, int to) override
    {
        caption = text;
        range = to;
    }
    void StepProgress() override { ++steps; }
    void EndProgress() override { ++ended; }
    void ShowStatusLine(const std::string&) override {}
    void Post(std::function<void()>) override {}

    std::string caption;
    int range = 0;
    int steps = 0;
    int ended = 0;
};

class ProjectFileTest : public projecttest::ProjectTest {
protected:
    std::string ProjectPath() const { return tmp.File("Netz.prj"); }
    std::string ProjectFolder() const { return tmp.File("Netz"); }

    // Master{Knoten1{Gerät 1}, Knoten2}, saved.
    void SaveTwoNodes()
    {
        AddDevice(AddNode(Master(), "Knoten1"), kDevice1);
        AddNode(Master(), "Knoten2");
        // A failed ASSERT returns from this helper only. The calling test runs on, though it is
        // already marked as failed.
        ASSERT_TRUE(ProjectFile::Save(document, ProjectPath()));
    }

    // A project saved before, and a change not saved yet.
    void OldProjectAndAChange()
    {
        // Not a valid project, just a text that shows at once whether a failed save touched the
        // file.
        tmp.Write("Netz.prj", "old project");
        AddDevice(Master(), kDevice1);
        // Set by hand, so that a save which wrongly clears it is noticed.
        document.modified = true;
    }

    // Called after a save that returned false. It expects exactly one message and looks for the
    // given text anywhere in it, so callers may pass only the part that matters, such as a path.
    void ExpectFailedSaveKeptTheOldFile(const std::string& shown)
    {
        EXPECT_EQ(TempDir::Read(ProjectPath()), "old project");
        EXPECT_TRUE(document.modified);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find(shown), std::string::npos) << boxes.Boxes()[0].text;
    }
};

TEST_F(ProjectFileTest, OneDeviceStoresTheConformanceBytesAndItsExport)
{
    NvDevice& device = AddDevice(Master(), kDevice1);
    // The expected bytes and the folder name DEV1 hold only for the first device, so a different
    // handle stops the test here instead of as a puzzling byte difference.
    ASSERT_EQ(device.GetDeviceHandle(), 1u);
    RecordingUi ui;
    ProjectUi* before = SetProjectUi(&ui);
    document.modified = true;
    const bool saved = ProjectFile::Save(document, ProjectPath());
    // Put back before the first ASSERT, which could leave the test and keep the global pointer on
    // a local object that no longer exists.
    SetProjectUi(before);

    ASSERT_TRUE(saved);
    EXPECT_EQ(TempDir::Read(ProjectPath()), kOneDevice);
    EXPECT_TRUE(fs::is_regular_file(ProjectFolder() + "/DEV1/DEV1.kqd"));
    EXPECT_FALSE(document.modified);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ui.caption, "Speichere Projekt Netz.prj");
    EXPECT_EQ(ui.range, 3);  // 1 + master and device
    // Two steps against a range of 3: the progress ends one short of its range before it is
    // closed.
    EXPECT_EQ(ui.steps, 2);
    EXPECT_EQ(ui.ended, 1);
}

TEST_F(ProjectFileTest, TwoNodesStoreAndLoadTheConformanceBytes)
{
    SaveTwoNodes();
    EXPECT_EQ(TempDir::Read(ProjectPath()), kTwoNodes);

    std::unique_ptr<NvMaster> loaded = ProjectFile::Load(ProjectPath());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), "Master");
    EXPECT_EQ(loaded->GetParent(), nullptr);
    ASSERT_EQ(loaded->GetChildCount(), 2);
    NvComponent* first = loaded->GetFirstChild();
    // GetNextChild continues from the position GetFirstChild set in the parent, so these two calls
    // must stay in this order.
    NvComponent* second = loaded->GetNextChild();
    EXPECT_EQ(first->GetRuntimeClass(), &NvNode::runtimeClass);
    EXPECT_EQ(first->GetName(), "Knoten1");
    // The qualified name calls the base class version directly, past any override in the node's
    // class.
    EXPECT_EQ(first->NvComponent::GetId(), 0u);
    EXPECT_EQ(second->GetName(), "Knoten2");
    EXPECT_EQ(second->GetChildCount(), 0);
    auto* device = dynamic_cast<NvDevice*>(first->GetFirstChild());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetParent(), first);
    // The id comes from the file and also names the export folder, DEV2 here, from which the
    // device's parameters are read.
    EXPECT_EQ(device->GetId(), 2u);
    EXPECT_EQ(device->GetName(), kDevice1);
    ASSERT_NE(device->GetDevice(), nullptr);  // bound to a new device with the export's parameters
    EXPECT_EQ(device->GetDevice()->GetName(), kDevice1);
    // Storing the loaded tree gives the same bytes again, so the load lost nothing that the format
    // holds.
    EXPECT_EQ(Stored(*loaded), kTwoNodes);
}

TEST_F(ProjectFileTest, AnExistingDeviceFolderIsWrittenAgain)
{
    fs::create_directories(ProjectFolder() + "/DEV1");
    tmp.Write("Netz/DEV1/DEV1.kqd", "stale");
    AddDevice(Master(), kDevice1);
    ASSERT_TRUE(ProjectFile::Save(document, ProjectPath()));
    EXPECT_NE(TempDir::Read(ProjectFolder() + "/DEV1/DEV1.kqd"), "stale");
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The project folder, a device folder or an export that cannot be made fails
// the save: the old file stays, the document stays modified, the user is told.
TEST_F(ProjectFileTest, AProjectFolderThatCannotBeMadeFailsTheSave)
{
    OldProjectAndAChange();
    // A plain file already has the folder's name, so the directory cannot be created. This works
    // for every user, unlike withdrawn permissions.
    tmp.Write("Netz", "a file in the way");
    EXPECT_FALSE(ProjectFile::Save(document, ProjectPath()));
    ExpectFailedSaveKeptTheOldFile("Systemfehler:");
}

TEST_F(ProjectFileTest, ADeviceFolderThatCannotBeMadeFailsTheSave)
{
    OldProjectAndAChange();
    fs::create_directory(ProjectFolder());
    tmp.Write("Netz/DEV1", "a file in the way");
    EXPECT_FALSE(ProjectFile::Save(document, ProjectPath()));
    // The same obstacle one level deeper; here the message must name the path of the device
    // folder.
    ExpectFailedSaveKeptTheOldFile(ProjectFolder() + "/DEV1");
}

TEST_F(ProjectFileTest, AFailedExportFailsTheSave)
{
    OldProjectAndAChange();
    // A directory stands where the export file should go, and a file cannot take its place. Both
    // folders above it exist, so the save gets as far as the export before it fails.
    fs::create_directories(ProjectFolder() + "/DEV1/DEV1.kqd");
    EXPECT_FALSE(ProjectFile::Save(document, ProjectPath()));
    ExpectFailedSaveKeptTheOldFile("Die Parameter konnten nicht gespeichert werden!\n" + kDevice1);
}

TEST_F(ProjectFileTest, AProjectFileThatCannotBeReplacedFailsTheSave)
{
    AddDevice(Master(), kDevice1);
    document.modified = true;
    // The project path itself is a directory, and the entry inside keeps it from being replaced as
    // an empty one might be. There is no old text to compare here, so the shared check is not
    // used.
    fs::create_directories(tmp.File("Netz.prj/inside"));
    EXPECT_FALSE(ProjectFile::Save(document, ProjectPath()));
    EXPECT_TRUE(document.modified);
    EXPECT_TRUE(fs::is_directory(tmp.File("Netz.prj/inside")));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("Systemfehler: " + ProjectPath()), std::string::npos);
}

TEST_F(ProjectFileTest, AReadOnlyProjectFolderFailsTheSave)
{
    OldProjectAndAChange();
    fs::create_directory(ProjectFolder());
    // Reading and entering stay allowed, but without the write permission no entry can be created
    // in the folder.
    fs::permissions(ProjectFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    // A privileged user may write regardless of the permission bits, so a real attempt decides
    // whether the test means anything.
    const bool writable = std::ofstream(ProjectFolder() + "/probe").good();
    if (writable) {
        fs::permissions(ProjectFolder(), fs::perms::owner_all);
        GTEST_SKIP() << "the permissions do not bind this user";
    }
    EXPECT_FALSE(ProjectFile::Save(document, ProjectPath()));
    // Given back before the checks, so that the temporary folder can be cleared away whatever they
    // find.
    fs::permissions(ProjectFolder(), fs::perms::owner_all);
    ExpectFailedSaveKeptTheOldFile("Systemfehler:");
}

// The id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test program.
    if (child == 0)
        ::_exit(0);
    // Waiting also reaps the child. Until then it would remain as a zombie whose id still counts
    // as an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A save killed half-way leaves hidden temporary files beside the files it
// replaces; the next load or save removes those whose process has ended.
TEST_F(ProjectFileTest, ALoadOrSaveRemovesTheTemporaryFilesOfEndedSaves)
{
    SaveTwoNodes();
    const std::string ended = std::to_string(EndedProcess()), living = std::to_string(::getpid());
    // A name is removed only if it has a leading dot, the name of the target file, ".tmp", the id
    // of an ended process, a dot and a number. Each of the last four entries breaks one of these
    // rules: the process is alive, "x" is no number, the leading dot is missing, or no target name
    // stands before ".tmp".
    struct File {
        std::string name;
        bool stays;
    } const files[] = {
        {".Netz.prj.tmp" + ended + ".0", false},
        {"Netz/DEV2/.DEV2.kqd.tmp" + ended + ".3", false},
        {"Netz/DEV2/.DEV2.lay.tmp" + ended + ".12", false},
        {"Netz/DEV2/.DEV2.kqd.tmp" + living + ".4", true},  // a save running now
        {"Netz/DEV2/.DEV2.kqd.tmp" + ended + ".x", true},
        {"Netz/DEV2/DEV2.kqd.tmp" + ended + ".1", true},
        {"Netz/DEV2/.tmp" + ended + ".1", true},
    };
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"load", [&] { ProjectFile::Load(ProjectPath()); }},
        {"save", [&] { ASSERT_TRUE(ProjectFile::Save(document, ProjectPath())); }},
    };
    for (const auto& [what, operation] : operations) {
        // Written anew for each operation, because the load has already removed the first three
        // and the save would find nothing to do.
        for (const File& file : files)
            tmp.Write(file.name, "cut");
        operation();
        for (const File& file : files)
            EXPECT_EQ(fs::exists(tmp.File(file.name)), file.stays) << what << ": " << file.name;
    }
}

TEST_F(ProjectFileTest, AMissingExportFailsTheLoadByItsName)
{
    SaveTwoNodes();
    fs::remove_all(ProjectFolder() + "/DEV2");
    // Caught by hand instead of with EXPECT_THROW, because the file name inside the exception is
    // checked as well. An exception of another type leaves the test and fails it.
    try {
        ProjectFile::Load(ProjectPath());
        FAIL() << "loaded without the export";
    } catch (const CFileException& missing) {
        EXPECT_NE(missing.m_strFileName.find("Netz/DEV2/DEV2"), std::string::npos) << missing.m_strFileName;
    }
}

TEST_F(ProjectFileTest, MalformedProjectFilesAreRefused)
{
    SaveTwoNodes();
    // The first two rows of the table, 17 + 8 = 25 bytes, belong to the master; cutting them off
    // leaves a node in front.
    std::string foreignRoot = kTwoNodes.substr(25);  // starts with the first node
    std::string ownParent = kOneDevice;
    ownParent[21] = 0x02;  // the master its own parent
    std::string wrongParent = kTwoNodes;
    // The byte was 0x04 and becomes 0x02, the value the two nodes carry for the master. This
    // position and the 21 above count from the start of their tables, so any change to the bytes
    // before them moves both.
    wrongParent[71] = 0x02;  // the device under the master while listed in Knoten1
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", kTwoNodes.substr(0, kTwoNodes.size() - 3)},
        {"a node as the root", foreignRoot},
        {"an unknown class", Bytes({0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00, 'A', 'b', 'c'})},
        {"another schema", Bytes({0xFF, 0xFF, 0x02, 0x00, 0x08, 0x00, 'N', 'v', 'M', 'a', 's', 't', 'e', 'r'})},
        {"a null root", Bytes({0x00, 0x00})},
        {"the master its own parent", ownParent},
        {"a child under a foreign parent", wrongParent},
        {"two devices with one id", kTwoDevicesOneId},
        {"a master inside the master", kMasterInMaster},
    };
    for (const auto& c : cases) {
        tmp.Write("Bad.prj", c.bytes);
        // No export folder lies beside Bad.prj, and a missing export would raise CFileException.
        // Each case must therefore be refused for its contents, before the exports matter.
        EXPECT_THROW(ProjectFile::Load(tmp.File("Bad.prj")), CArchiveException) << c.what;
    }
    // A project file that does not exist is a file error, kept apart from the archive error for
    // bad contents.
    EXPECT_THROW(ProjectFile::Load(tmp.File("None.prj")), CFileException);
}

}  // namespace
