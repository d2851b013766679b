/*
 * Checks how ErrTextRegistry finds the text for a result code, whose upper 16 bits are the
 * component id and lower 16 the number. A text can come from the scrambled combined file, from
 * memory, from a component's own file or from a callback; failing these, a sentence with the
 * component's name and the number is generated. Most of this is driven by a table of cases, each
 * with its own folder and registry, prepared before Startup reads the folder. The remaining tests
 * cover id allocation, folder search, shutdown, the key stream and concurrent use.
 */
#include "PLATFORM/files/FileException.h"
#include "WVS/errors/ErrTextKey.h"
#include "WVS/errors/ErrTextRegistry.h"
#include "PLATFORM/testing/ScopedCurrentFolder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"


#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

using namespace zebutil;
using plat::testing::TempDir;

namespace {

// The literal is split because a hex escape takes in all hex digits that follow, and the b and e
// of the next part would count as such.
const std::string kTimeoutGR = "Zeit\xFC" "berschreitung";
// The lower-case key and the quoted value are deliberate: file keys match in either case, and the
// quotes and blanks are not part of the text.
const std::string kSerialTexts = "[17]\r\nGR = '" + kTimeoutGR + "'\r\nuk=Timeout\r\n";

// Writes the text under the name that Startup looks for. The key is applied in place, hence the
// parameter by value.
void Scrambled(const TempDir& dir, std::string plain)
{
    ApplyErrTextKey(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    dir.Write("ZebErrTexts.Bin", plain);
}

// Leaves the buffer alone for numbers other than 7, which the registry takes as having no text, so
// it goes on to the generated sentence.
void ShowsText(uint16_t number, char* buffer, unsigned size, LanguageID language)
{
    if (number == 7)
        std::snprintf(buffer, size, "callback %d", static_cast<int>(language));
}

using Setup = std::function<void(ErrTextRegistry&, const TempDir&)>;

struct LookupCase {
    const char* name;
    Setup setup;       // runs before the start-up in the case's folder
    uint32_t code;
    LanguageID language;
    unsigned size;     // of the caller's buffer
    std::string text;
};

const LanguageID kLanguage9 = static_cast<LanguageID>(9);

const Setup kNothing = [](ErrTextRegistry&, const TempDir&) {};
// Needs no registration call: Startup finds the file by its name and ties it to component 3.
const Setup kSerialFile = [](ErrTextRegistry&, const TempDir& dir) { dir.Write("ErrCommSerial.Txt", kSerialTexts); };

std::vector<LookupCase> LookupCases()
{
    // The codes can be read off in hex: 0x03E80002 is number 2 of component 1000, 0x012C0001
    // number 1 of component 300, and 0x0FFF0001 number 1 of component 4095, the first id given out
    // by name.
    return {
        {"fallback of a predefined component", kNothing, 0x30011, LangGR, 512, "Error #17 in component >>CommSerial<<."},
        {"fallback of a status", kNothing, 0xA0005, LangDefault, 512, "Status #5"},
        {"fallback of the empty status", kNothing, 0xA0000, LangDefault, 512, "Status #0"},
        {"by name without a name",
         [](ErrTextRegistry& r, const TempDir&) { r.AddComponent(nullptr, nullptr, nullptr); },
         0x0FFF0001, LangUK, 512, "Error #1 in component >>Component 4095<<."},
        {"name of the component's own",
         [](ErrTextRegistry& r, const TempDir&) { r.AddComponent(1000, "Mine", nullptr, nullptr); },
         0x03E80002, LangUK, 512, "Error #2 in component >>Mine<<."},
        {"predefined name wins",
         [](ErrTextRegistry& r, const TempDir&) { r.AddComponent(4, "Mine", nullptr, nullptr); },
         0x40009, LangUK, 512, "Error #9 in component >>KorvenQ<<."},
        {"name cut to 63",
         [](ErrTextRegistry& r, const TempDir&) { r.AddComponent(300, std::string(70, 'n').c_str(), nullptr, nullptr); },
         0x012C0001, LangUK, 512, "Error #1 in component >>" + std::string(63, 'n') + "<<."},
        {"by name after its id was taken by number",
         [](ErrTextRegistry& r, const TempDir&) {
             r.AddComponent(4095, "ByNumber", nullptr, nullptr);
             // Ids for components added by name are given out from 4095 downwards and skip those
             // in use, so this one gets the next lower id.
             EXPECT_EQ(r.AddComponent("ByName", nullptr, nullptr), 4094);
         },
         0x0FFF0001, LangUK, 512, "Error #1 in component >>ByNumber<<."},
        {"memory text of one language serves all",
         [](ErrTextRegistry& r, const TempDir&) { r.RegisterErrText(300, 2, "nur FR", LangFR); },
         0x012C0002, LangGR, 512, "nur FR"},
        {"memory text for language 9 is for all",
         [](ErrTextRegistry& r, const TempDir&) {
             // HU has no entry of its own. The text for all languages answers it, not the German
             // one registered later.
             r.RegisterErrText(300, 2, "alle", kLanguage9);
             r.RegisterErrText(300, 2, "GR", LangGR);
         },
         0x012C0002, LangHU, 512, "alle"},
        {"memory text of the component without a name",
         [](ErrTextRegistry& r, const TempDir&) { r.RegisterErrText(300, 2, "x", LangGR); },
         0x012C0003, LangGR, 512, "Error #3 in component >>Component 300<<."},
        {"file text in German", kSerialFile, 0x30011, LangGR, 512, kTimeoutGR},
        {"language 9 reads UK", kSerialFile, 0x30011, kLanguage9, 512, "Timeout"},
        {"default language", kSerialFile, 0x30011, LangDefault, 512, "Timeout"},
        {"default language by key",
         [](ErrTextRegistry& r, const TempDir& dir) {
             kSerialFile(r, dir);
             // Without this call the default language reads the UK text, as the case above shows.
             r.SetDefaultLanguage("GR");
             r.SetDefaultLanguage("uk");  // ignored: case matters
         },
         0x30011, LangDefault, 512, kTimeoutGR},
        {"number without a section", kSerialFile, 0x30012, LangGR, 512, "Error #18 in component >>CommSerial<<."},
        {"callback",
         [](ErrTextRegistry& r, const TempDir&) { r.AddComponent(500, "Cb", nullptr, &ShowsText); },
         0x01F40007, LangFR, 512, "callback 3"},
        {"callback without a text", [](ErrTextRegistry& r, const TempDir&) { r.AddComponent(500, "Cb", nullptr, &ShowsText); },
         0x01F40008, LangFR, 512, "Error #8 in component >>Cb<<."},
        {"first registration wins",
         [](ErrTextRegistry& r, const TempDir& dir) {
             // A second registration of the same id does not replace the text file of the first.
             r.AddComponent(300, "First", dir.Write("a.txt", "[1]\r\nUK=first\r\n").c_str(), nullptr);
             r.AddComponent(300, "Second", dir.Write("b.txt", "[1]\r\nUK=second\r\n").c_str(), nullptr);
         },
         0x012C0001, LangUK, 512, "first"},
        {"combined file wins",
         [](ErrTextRegistry& r, const TempDir& dir) {
             // The combined file, the memory and the component's file all hold text 2 of component
             // 4. Together with the next case this fixes the order: combined file first, then
             // memory, then the component's file.
             dir.Write("ErrKorvenQ.Txt", "[2]\r\nGR=file\r\n");
             r.AddComponent(4, nullptr, dir.File("ErrKorvenQ.Txt").c_str(), nullptr);
             r.RegisterErrText(4, 2, "memory", LangGR);
             Scrambled(dir, "[4_2]\r\nGR=combined\r\n");
         },
         0x40002, LangGR, 512, "combined"},
        {"memory text wins over the file",
         [](ErrTextRegistry& r, const TempDir& dir) {
             kSerialFile(r, dir);
             r.RegisterErrText(3, 17, "memory", LangGR);
         },
         0x30011, LangGR, 512, "memory"},
        {"buffer of 5", kNothing, 0x30011, LangGR, 5, "Erro"},
        {"buffer of 1", kNothing, 0x30011, LangGR, 1, ""},
        {"buffer of 0", kNothing, 0x30011, LangGR, 0, "untouched"},
    };
}

TEST(ErrTexts, Lookup)
{
    for (const LookupCase& c : LookupCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ErrTextRegistry registry;
        c.setup(registry, dir);
        // Runs after the setup because it reads the folder: files written later would not be
        // registered, and the combined file has to be there by now.
        registry.Startup(dir.Path().c_str());
        // The initial content shows whether the buffer was written: size 0 must leave it as it is,
        // size 1 leaves room for the terminator alone, and size 5 gives four characters and the
        // terminator.
        char buffer[600] = "untouched";
        registry.GetErrText(c.code, buffer, c.size, c.language);
        EXPECT_EQ(std::string(buffer), c.text);
    }
}

TEST(ErrTexts, NullBufferAndStatusTexts)
{
    TempDir empty;  // no text file in the current folder either
    plat::testing::ScopedCurrentFolder current(empty.Path());
    ErrTextRegistry registry;
    // A null buffer is accepted whatever size is passed with it.
    registry.GetErrText(0x30011, nullptr, 100, LangGR);
    char buffer[16] = "untouched";
    // Status 0 is empty here, whereas GetErrText gives "Status #0" for the same code.
    registry.GetStatusText(0xA0000, buffer, sizeof buffer, LangGR);
    EXPECT_STREQ(buffer, "");
    registry.GetStatusText(0xA0001, buffer, sizeof buffer, LangGR);
    EXPECT_STREQ(buffer, "Status #1");
}

TEST(ErrTexts, RegistrationLimits)
{
    ErrTextRegistry registry;
    // Ids are limited to 0 to 4095; a larger one throws instead of being cut to fit.
    EXPECT_THROW(registry.AddComponent(4096, "x", nullptr, nullptr), CNotSupportedException);
    registry.AddComponent(30, "Taken", nullptr, nullptr);
    std::vector<int32_t> ids;
    // Takes ids until none is free, which is reported as -1.
    for (int32_t id; (id = registry.AddComponent("n", nullptr, nullptr)) != -1;)
        ids.push_back(id);
    // The ids 20 to 4095 are 4076, less the 30 taken above, which leaves 4075. The lowest 20 are
    // kept for predefined components and are not given out by name.
    EXPECT_EQ(ids.size(), 4096u - 20 - 1);
    EXPECT_EQ(ids.front(), 4095);
    EXPECT_EQ(ids.back(), 20);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 30), 0);
    EXPECT_EQ(registry.Text(0x001E0001, LangUK), "Error #1 in component >>Taken<<.");
}

TEST(ErrTexts, TextFolderOfTheNearestGlobFolder)
{
    for (const char* glob : {"GLOB", "Glob"}) {
        SCOPED_TRACE(glob);
        TempDir dir;
        const std::string top = dir.Path() + "/Ab/" + glob;
        dir.Write(std::string("Ab/") + glob + "/ErrCodes/ErrCommSerial.Txt", kSerialTexts);
        // Written just to create the folder that Startup is given. It holds no texts itself, so
        // they have to be found by going up to the GLOB folder and into its ErrCodes, with either
        // spelling.
        dir.Write(std::string("Ab/") + glob + "/WVS/x", "");
        ErrTextRegistry registry;
        registry.Startup((top + "/WVS").c_str());
        EXPECT_EQ(registry.Text(0x30011, LangUK), "Timeout");
    }
}

TEST(ErrTexts, FileInTheCurrentFolderOfAnUnregisteredComponent)
{
    TempDir dir;
    dir.Write("ErrCommSerial.Txt", kSerialTexts);
    ErrTextRegistry registry;  // not started: nothing registered
    std::string text;
    {
        plat::testing::ScopedCurrentFolder current(dir.Path());
        // Finding the file in the current folder also registers it. The second lookup runs after
        // the old folder is restored, so it would fail if the file had been remembered by its bare
        // name.
        text = registry.Text(0x30011, LangUK);
    }
    EXPECT_EQ(text, "Timeout");
    EXPECT_EQ(registry.Text(0x30011, LangGR), kTimeoutGR);  // registered with its full path
}

TEST(ErrTexts, ShutdownDropsEverythingAndStartupDoesNotRegisterAgain)
{
    TempDir dir;
    dir.Write("ErrCommSerial.Txt", kSerialTexts);
    ErrTextRegistry registry;
    registry.Startup(dir.Path().c_str());
    registry.RegisterErrText(300, 1, "memory", LangGR);
    // Drops memory texts and file registrations alike. Startup after this does not register the
    // component files again, so the text still lying in the folder is not used and the generated
    // sentence comes back.
    registry.Shutdown();
    EXPECT_EQ(registry.Text(0x012C0001, LangGR), "Error #1 in component >>Component 300<<.");
    registry.Startup(dir.Path().c_str());
    EXPECT_EQ(registry.Text(0x30011, LangUK), "Error #17 in component >>CommSerial<<.");
}

// The descrambled texts stay in memory: nothing readable is left behind a crash.
TEST(ErrTexts, CombinedFileIsReadWithoutATemporaryCopy)
{
    TempDir dir, temporary;
    // Set before Startup, which loads the combined file: a temporary copy made through TMPDIR
    // would land in this folder and be found by the check at the end.
    plat::testing::ScopedEnv tmpdir("TMPDIR", temporary.Path());
    Scrambled(dir, "[3_17]\r\nUK=from the combined file\r\n");
    ErrTextRegistry registry;
    registry.Startup(dir.Path().c_str());
    EXPECT_EQ(registry.Text(0x30011, LangUK), "from the combined file");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

TEST(ErrTexts, KeyStream)
{
    // Applying the key to zero bytes yields the key stream itself.
    uint8_t key[4] = {};
    ApplyErrTextKey(key, sizeof key);
    EXPECT_EQ(std::vector<uint8_t>(key, key + 4), (std::vector<uint8_t>{0x4B, 0x34, 0x36, 0xE4}));
    // The stream repeats after 4194300 bytes.
    const size_t period = 4194300;
    // Four bytes longer than the period, so that the last four, at offset 4194300, must equal the
    // first four.
    std::vector<uint8_t> stream(period + 4);
    ApplyErrTextKey(stream.data(), stream.size());
    EXPECT_EQ(std::vector<uint8_t>(stream.end() - 4, stream.end()), std::vector<uint8_t>(key, key + 4));
    std::string text = "[3_17]\r\nUK=x\r\n";
    const std::string plain = text;
    // The key is combined by exclusive or: 5B, 33 and 5F with 4B, 34 and 36 give 10, 07 and 69.
    // Each call starts the stream anew, so a second one restores the text.
    ApplyErrTextKey(reinterpret_cast<uint8_t*>(text.data()), text.size());
    EXPECT_EQ(text.substr(0, 3), "\x10\x07\x69");
    ApplyErrTextKey(reinterpret_cast<uint8_t*>(text.data()), text.size());
    EXPECT_EQ(text, plain);
}

// Port threads look texts up while the program registers its own.
TEST(ErrTexts, LookupsWhileRegistering)
{
    TempDir dir;  // no text files: every lookup goes through the registry
    // The current folder belongs to the whole process, so it is changed before the threads start
    // and restored after they have ended.
    plat::testing::ScopedCurrentFolder current(dir.Path());
    ErrTextRegistry registry;
    std::vector<std::thread> readers;
    std::atomic<bool> wrong{false};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // Depending on timing, the lookup comes before or after the first registration, so
                // both texts are right. Anything else would be a half-written or mixed result. The
                // text registered for LangDefault also has to answer a German request.
                const std::string text = registry.Text(0x30011, LangGR);
                if (text != "Error #17 in component >>CommSerial<<." && text != "registered")
                    wrong = true;
            }
        });
    // Changes the texts, the components and the default language while the readers run. The 500
    // names fit well within the free ids.
    for (int i = 0; i < 500; ++i) {
        registry.RegisterErrText(3, 17, "registered", LangDefault);
        registry.AddComponent(("c" + std::to_string(i)).c_str(), nullptr, nullptr);
        registry.SetDefaultLanguage(i % 2 ? LangGR : LangUK);
    }
    // Joining comes before the check, so that it sees the results of all readers, and before the
    // registry they use is destroyed.
    for (std::thread& t : readers)
        t.join();
    EXPECT_FALSE(wrong);
}

}  // namespace
