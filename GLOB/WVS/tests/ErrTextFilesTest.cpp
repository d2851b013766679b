/*
 * Checks the shipped error-text files and the zeb-errtexts tool that joins them into one scrambled
 * file. The tests list the sections found in the files, look each one up through an
 * ErrTextRegistry and compare the result with the generated fallback or with a second registry fed
 * from the joined file. The last fixture calls the library's exported functions instead, whose
 * texts are already loaded. A result code carries the component id in its upper 16 bits and the
 * error number in the lower ones.
 */
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/system/ModulePath.h"
#include "PLATFORM/testing/ScopedCurrentFolder.h"
#include "PLATFORM/testing/TempDir.h"
#include "WVS/errors/Components.h"
#include "WVS/errors/ErrText.h"
#include "WVS/errors/ErrTextKey.h"
#include "WVS/errors/ErrTextRegistry.h"
#include "WVS/tests/LogTestSupport.h"
#include "WVS/tests/SpawnedProcess.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

using namespace zebutil;
using plat::testing::TempDir;

namespace {

// The shipped error-text files lie beside the library, as they do installed.
std::string ShippedFolder() { return plat::ExecutableDir(); }

struct ShippedSection {
    int32_t id;
    uint16_t number;
};

// Section names are the decimal error numbers. std::stoi throws on a name without a leading
// number, which fails the calling test.
std::vector<ShippedSection> ShippedSections()
{
    std::vector<ShippedSection> sections;
    for (int32_t id = 0; id < kPredefinedComponents; ++id) {
        const std::string file = ShippedFolder() + "/" + CompIDToFN(static_cast<unsigned short>(id));
        for (const std::string& name : plat::GetPrivateProfileSectionNames(file))
            sections.push_back({id, static_cast<uint16_t>(std::stoi(name))});
    }
    return sections;
}

// Gives the sentence generated when no text is found. The registry is not started and the current
// folder is empty, because a lookup also tries the current folder for a component that is not
// registered.
std::string Fallback(int32_t id, uint16_t number)
{
    TempDir empty;  // no text file in the current folder either
    plat::testing::ScopedCurrentFolder current(empty.Path());
    ErrTextRegistry none;
    return none.Text(MakeResultCode(id, number), LangGR);
}

// Returns the tool's exit code. The program name is put in front here, so callers pass just the
// arguments, and the output is read to its end before waiting for the exit.
int RunErrTexts(std::vector<std::string> args, std::string* out = nullptr)
{
    args.insert(args.begin(), "zeb-errtexts");
    zebtest::PrivateBlockName block;
    zebtest::Process tool(block.Get(), args);
    const std::string text = tool.ReadAll();
    if (out)
        *out = text;
    return WEXITSTATUS(tool.Wait());
}

TEST(ShippedErrTexts, OneFilePerComponentWithTexts)
{
    for (int32_t id = 0; id < kPredefinedComponents; ++id) {
        // These four components must have no file at all. Giving one of them texts means taking
        // its id out of this condition.
        const bool withTexts = id != 6 && id != 8 && id != 9 && id != 16;
        const std::string file = ShippedFolder() + "/" + CompIDToFN(static_cast<unsigned short>(id));
        EXPECT_EQ(std::filesystem::exists(file), withTexts) << file;
    }
}

TEST(ShippedErrTexts, BytesAreWindows1252WithCrLf)
{
    for (int32_t id = 0; id < kPredefinedComponents; ++id) {
        const std::string file = ShippedFolder() + "/" + CompIDToFN(static_cast<unsigned short>(id));
        const std::string bytes = TempDir::Read(file);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << " offset " << i;
            }
            const auto b = static_cast<unsigned char>(bytes[i]);
            // A byte from C2 to F4 followed by one from 80 to BF is how UTF-8 writes a non-ASCII
            // character. An u-umlaut saved as UTF-8 is C3 BC and fails here, while its
            // Windows-1252 byte FC passes.
            const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            ASSERT_FALSE(b >= 0xC2 && b <= 0xF4 && next >= 0x80 && next <= 0xBF) << file << " offset " << i;
        }
        EXPECT_TRUE(bytes.empty() || bytes.substr(bytes.size() - 2) == "\r\n") << file;
    }
}

TEST(ShippedErrTexts, EverySectionHasGermanAndEnglish)
{
    const std::vector<ShippedSection> sections = ShippedSections();
    // Without this, a wrong folder would give no sections and the loop below would pass without
    // checking anything.
    ASSERT_GT(sections.size(), 100u);
    ErrTextRegistry registry;
    registry.Startup(ShippedFolder().c_str());
    for (const ShippedSection& s : sections) {
        const uint32_t code = MakeResultCode(s.id, s.number);
        SCOPED_TRACE(code);
        const std::string gr = registry.Text(code, LangGR);
        const std::string uk = registry.Text(code, LangUK);
        EXPECT_NE(gr, Fallback(s.id, s.number));
        EXPECT_NE(uk, Fallback(s.id, s.number));
        // Catches a missing language whose lookup was answered with the other one's text.
        EXPECT_NE(gr, uk);
    }
}

TEST(ShippedErrTexts, CombinedFileGivesTheSameTexts)
{
    TempDir dir;
    ASSERT_EQ(RunErrTexts({ShippedFolder(), dir.File("ZebErrTexts.Bin")}), 0);
    ErrTextRegistry combined, files;
    combined.Startup(dir.Path().c_str());
    files.Startup(ShippedFolder().c_str());
    // The registry reading the joined file has to choose the same text as the one reading the
    // component files, also for a Hungarian request.
    for (const ShippedSection& s : ShippedSections()) {
        const uint32_t code = MakeResultCode(s.id, s.number);
        for (LanguageID language : {LangGR, LangUK, LangHU})
            EXPECT_EQ(combined.Text(code, language), files.Text(code, language)) << code;
    }
    // No component files behind it: the texts came from the combined file.
    EXPECT_EQ(combined.Text(0x30099, LangGR), "Error #153 in component >>CommSerial<<.");
}

TEST(ShippedErrTexts, CombinedFileOfOneComponent)
{
    TempDir texts, out;
    // Covers a comment, blanks around the equals sign, quotes and a bare line feed. The tool drops
    // the comment, puts the component id before the section number and writes CR LF throughout,
    // but keeps blanks and quotes; the lookup removes those.
    texts.Write("ErrCommSerial.Txt", "; comment\r\n[17]\r\nGR=Zeit\r\nUK = 'Timeout'\r\n[18]\nUK=x\n");
    ASSERT_EQ(RunErrTexts({texts.Path(), out.File("ZebErrTexts.Bin")}), 0);
    const std::string bytes = TempDir::Read(out.File("ZebErrTexts.Bin"));
    EXPECT_EQ(bytes.substr(0, 3), "\x10\x07\x69");
    std::string plain;
    ASSERT_EQ(RunErrTexts({"--plain", out.File("ZebErrTexts.Bin")}, &plain), 0);
    EXPECT_EQ(plain, "[3_17]\r\nGR=Zeit\r\nUK = 'Timeout'\r\n[3_18]\r\nUK=x\r\n");

    ErrTextRegistry registry;
    registry.Startup(out.Path().c_str());
    EXPECT_EQ(registry.Text(0x30011, LangUK), "Timeout");
    // Exit code 2 stands for a wrong number of arguments, 1 for an output file that cannot be
    // created.
    EXPECT_EQ(RunErrTexts({"only-one"}), 2);
    EXPECT_EQ(RunErrTexts({texts.Path(), out.File("no/such/folder/x.bin")}), 1);
}

// The library starts its texts from its own folder when it is loaded.
class ProcessErrTexts : public zebtest::LogTest {};

TEST_F(ProcessErrTexts, ExportedFunctions)
{
    EXPECT_EQ(GetErrText(0x30008, LangUK), "No such port.");
    EXPECT_EQ(GetStatusText(kStatusNone, LangUK), "");
    // 900 is 0x384, so the text is found under 0x70384. Its 600 characters come back cut: 510 from
    // the form returning a string, 511 from the buffer form, although that buffer has room for
    // 599.
    RegisterErrText(CompKorvenQProject, 900, std::string(600, 'x').c_str(), LangDefault);
    EXPECT_EQ(GetErrText(0x70384, LangGR), std::string(510, 'x'));
    char buffer[600];
    GetErrText(0x70384, buffer, sizeof buffer, LangGR);
    EXPECT_EQ(std::string(buffer), std::string(511, 'x'));

    zebtest::StderrCapture capture(tmp.File("stderr"));
    EnableTraceOutput();
    // Code 0 writes nothing, so the captured output is the single line of the second call.
    TrcEC(0);
    TrcEC(0x30008);
    EXPECT_EQ(capture.Text(), "Schnittstelle nicht vorhanden.\r\n");
}

}  // namespace
