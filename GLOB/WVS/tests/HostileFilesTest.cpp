#include "PLATFORM/testing/ScopedCurrentFolder.h"
#include "PLATFORM/testing/TimeScale.h"
#include "WVS/errors/ErrTextFiles.h"
#include "WVS/errors/ErrTextKey.h"
#include "WVS/errors/ErrTextRegistry.h"
#include "WVS/tests/LogTestSupport.h"
#include "WVS/tests/SpawnedProcess.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace zebutil;
using plat::testing::TempDir;

namespace {

const std::string kUkSerialTexts = "[17]\r\nUK=Timeout\r\n";
const std::string kSerialFallback = "Error #17 in component >>CommSerial<<.";

void MakeFifo(const TempDir& dir, const std::string& name)
{
    ASSERT_EQ(mkfifo(dir.File(name).c_str(), 0600), 0);
}

void LinkToDevZero(const TempDir& dir, const std::string& name)
{
    std::filesystem::create_symlink("/dev/zero", dir.File(name));
}

// A real combined file that only its size makes unacceptable.
void OversizedCombinedFile(const TempDir& dir, const std::string& name)
{
    std::string bytes = "[3_17]\r\nUK=from the combined file\r\n";
    bytes.resize(kMaxErrTextFileSize + 1, ' ');
    ApplyErrTextKey(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    dir.Write(name, bytes);
}

struct HostileCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::string text;      // of 0x30011 in English
    bool refusalLogged;
};

// The library starts from its folder and the current folder: neither a FIFO
// nor a device nor a huge file there may hang or end it.
class HostileFiles : public zebtest::LogTest {};

TEST_F(HostileFiles, StartupAndLookupsGoOnWithoutThem)
{
    const std::vector<HostileCase> cases = {
        {"FIFO as the combined file", [](const TempDir& d) { MakeFifo(d, "ZebErrTexts.Bin"); }, "Timeout", true},
        {"/dev/zero as the combined file", [](const TempDir& d) { LinkToDevZero(d, "ZebErrTexts.Bin"); }, "Timeout",
         true},
        {"oversized combined file", [](const TempDir& d) { OversizedCombinedFile(d, "ZebErrTexts.Bin"); }, "Timeout",
         true},
        {"FIFO as the generic component's file", [](const TempDir& d) { MakeFifo(d, "ErrGeneric.Txt"); }, "Timeout",
         false},
        {"FIFO as the component's file",
         [](const TempDir& d) {
             std::filesystem::remove(d.File("ErrCommSerial.Txt"));
             MakeFifo(d, "ErrCommSerial.Txt");
         },
         kSerialFallback, false},
        {"/dev/zero as the component's file",
         [](const TempDir& d) {
             std::filesystem::remove(d.File("ErrCommSerial.Txt"));
             LinkToDevZero(d, "ErrCommSerial.Txt");
         },
         kSerialFallback, false},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("ErrCommSerial.Txt", kUkSerialTexts);
        c.make(dir);
        const std::string log = tmp.File(std::to_string(&c - cases.data()) + ".log");
        EnableLogOutput(1, log.c_str());
        plat::testing::ScopedCurrentFolder current(dir.Path());
        ErrTextRegistry registry;
        registry.Startup(dir.Path().c_str());
        EXPECT_EQ(registry.Text(0x30011, LangUK), c.text);
        EXPECT_EQ(TempDir::Read(log).find("ZebErrTexts.Bin refused") != std::string::npos, c.refusalLogged);
        ErrTextRegistry unstarted;  // looks for the component's file in the current folder
        EXPECT_EQ(unstarted.Text(0x30011, LangUK), c.text);
    }
}

// Every program that links the library runs its load step first.
TEST_F(HostileFiles, ProgramStartsBesideThem)
{
    const std::vector<std::pair<const char*, std::function<void(const TempDir&)>>> cases = {
        {"FIFO", [](const TempDir& d) { MakeFifo(d, "ZebErrTexts.Bin"); }},
        {"/dev/zero", [](const TempDir& d) { LinkToDevZero(d, "ZebErrTexts.Bin"); }},
        {"oversized",
         [](const TempDir& d) {
             std::filesystem::resize_file(d.Write("ZebErrTexts.Bin", ""), kMaxErrTextFileSize + 1);
         }},
    };
    // A second on an idle machine; the margin is for a loaded one under a sanitizer.
    const auto bound = plat::testing::Scaled(std::chrono::seconds(10));
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        make(dir);
        zebtest::PrivateBlockName block;
        plat::testing::ScopedCurrentFolder current(dir.Path());
        zebtest::Process tool(block.Get(), {"zeb-logctl", "list"});
        bool ended = false;
        tool.ReadAll(bound, &ended);
        ASSERT_TRUE(ended);
        const int status = tool.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Another program rewrites a component's file while lookups read it: a lookup
// sees the old or the new text, never a signal.
TEST(ErrTextSnapshot, FileTruncatedDuringLookups)
{
    TempDir dir;
    std::string contents;
    while (contents.size() < 256 * 1024)
        contents += "; filler line in front of the section\r\n";
    contents += kUkSerialTexts;
    const std::string file = dir.Write("ErrCommSerial.Txt", contents);
    ErrTextRegistry registry;
    registry.AddComponent(3, nullptr, file.c_str(), nullptr);

    std::atomic<bool> done{false};
    // Cuts the section off and writes it back.
    std::thread rewriter([&] {
        const size_t half = contents.size() / 2;
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        while (!done) {
            std::filesystem::resize_file(file, half);
            out.seekp(static_cast<std::streamoff>(half));
            out.write(contents.data() + half, static_cast<std::streamsize>(contents.size() - half));
            out.flush();
        }
    });
    for (int i = 0; i < 300; ++i) {
        const std::string text = registry.Text(0x30011, LangUK);
        ASSERT_TRUE(text == "Timeout" || text == kSerialFallback) << text;
    }
    done = true;
    rewriter.join();
    EXPECT_EQ(registry.Text(0x30011, LangUK), "Timeout");
}

}  // namespace
