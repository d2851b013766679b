/*
 * Checks the registry-like store that keeps string and integer values in ini files, and the
 * application profile built on top of it. A hive is one file in the profile folder, a key path is
 * a section of it, and a value is an entry. The profile calls add the key set by SetProfileKey in
 * front of their section and end up in the same store under HKEY_CURRENT_USER. The environment
 * decides on the folder, so the fixture points it at a temporary one for the length of a test.
 */
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/profile/KeyStore.h"
#include "PLATFORM/profile/ProfileFolder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <pwd.h>
#include <unistd.h>

using namespace plat;
using plat::testing::ScopedEnv;
using plat::testing::TempDir;
using plat::testing::TempDirTest;

namespace {

const char* const kLocation = "SOFTWARE\\Veltrax\\Zeb\\CommSrv\\Location";

class KeyStore : public TempDirTest {
protected:
    // Built after the base class, whose temporary folder it needs, and undone before that folder
    // goes.
    ScopedEnv folder{"ZEB_REGISTRY_DIR", tmp.File("registry")};
};

TEST_F(KeyStore, StringsComeBackAsWritten)
{
    // Texts that a plain ini entry could lose or change: outer blanks, quotes of its own, the
    // characters = and ;, an empty text, and a byte that is not valid UTF-8 by itself.
    const std::string values[] = {"/opt/zeb/bin/Zeb_CommSrv", "", "  blanks  ", "\"quoted\"",
                                  "'single'", "a=b;c", "Ger\xE4t"};
    for (const std::string& written : values) {
        ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, kLocation, "", written));
        // Starts with another text so that a read which leaves it untouched is noticed, above all
        // for the empty value.
        std::string read = "stale";
        ASSERT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, kLocation, "", read));
        EXPECT_EQ(read, written);
    }
    // One file per hive in the folder, the key path as its section, spelling kept.
    ASSERT_TRUE(RegWriteString(HKEY_LOCAL_MACHINE, "software\\veltrax\\zeb\\commsrv\\location\\", "",
                               "/usr/bin/x"));
    // The lower-case path with a backslash at its end found the section written before, so there
    // is still one section, in its first spelling. The value without a name is stored as @.
    EXPECT_EQ(TempDir::Read(tmp.File("registry/HKEY_LOCAL_MACHINE.ini")),
              "[SOFTWARE\\Veltrax\\Zeb\\CommSrv\\Location]\r\n@=\"/usr/bin/x\"\r\n");
    std::string other;
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kLocation, "", other));  // hives are apart
}

TEST_F(KeyStore, IntegersAndMissingValues)
{
    struct Case {
        // The lowest number is written as a difference because 2147483648 does not fit an int, and
        // the minus sign is applied only after the literal.
        int32_t written;
    } const cases[] = {{0}, {-1}, {2147483647}, {-2147483647 - 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(RegWriteInt(HKEY_CURRENT_USER, "Software\\Test", "Value", c.written));
        // 7 is none of the written numbers, so a read that stores nothing cannot pass.
        int32_t read = 7;
        ASSERT_TRUE(RegReadInt(HKEY_CURRENT_USER, "software\\test", "VALUE", read));
        EXPECT_EQ(read, c.written);
    }

    // Texts that are no 32-bit number are not read as one.
    struct Text {
        const char* stored;
        bool valid;
        // The unsigned range is accepted as well and keeps its bits: 4294967295 reads as -1. One
        // more, or one below -2147483648, no longer fits 32 bits. A plus sign or trailing letters
        // also make the text no number.
        int32_t value;
    } const texts[] = {{"4294967295", true, -1}, {"4294967296", false, 0},
                       {"-2147483649", false, 0}, {"12abc", false, 0},
                       {"", false, 0},           {"+5", false, 0}};
    for (const Text& t : texts) {
        ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Test", "Text", t.stored));
        int32_t read = 0;
        EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, "Software\\Test", "Text", read), t.valid) << t.stored;
        if (t.valid) {
            EXPECT_EQ(read, t.value) << t.stored;
        }
    }

    ASSERT_TRUE(RegDeleteValue(HKEY_CURRENT_USER, "Software\\Test", "value"));
    int32_t read = 0;
    EXPECT_FALSE(RegReadInt(HKEY_CURRENT_USER, "Software\\Test", "Value", read));
    // Deleting from a key that does not exist counts as done, since the value is absent
    // afterwards.
    EXPECT_TRUE(RegDeleteValue(HKEY_CURRENT_USER, "Software\\Nothing", "Value"));
    // Nothing is left of this path without its backslash, so there is no section to write to.
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, "\\", "Value", "x"));
    // A line break would split the entry in two in a file read line by line, so the write is
    // refused.
    EXPECT_FALSE(RegWriteString(HKEY_CURRENT_USER, "Software\\Test", "Value", "two\nlines"));
}

TEST_F(KeyStore, FolderFollowsTheEnvironment)
{
    EXPECT_EQ(ProfileFolder(), tmp.File("registry"));
    {
        // An empty variable counts as unset. Each override below takes away one more source, so
        // the order shows the precedence: the store's own variable, the configuration folder,
        // HOME, and last the user's entry in the password database.
        ScopedEnv unset{"ZEB_REGISTRY_DIR", ""};
        ScopedEnv config{"XDG_CONFIG_HOME", "/cfg"};
        EXPECT_EQ(ProfileFolder(), "/cfg/zeb");
        ScopedEnv noConfig{"XDG_CONFIG_HOME", ""};
        ScopedEnv home{"HOME", "/home/u"};
        EXPECT_EQ(ProfileFolder(), "/home/u/.config/zeb");
        ScopedEnv noHome{"HOME", ""};  // as a service starts
        EXPECT_EQ(ProfileFolder(), std::string(getpwuid(geteuid())->pw_dir) + "/.config/zeb");
    }
    EXPECT_EQ(ProfileFilePath("Redirector.ini"), tmp.File("registry/Redirector.ini"));
    // A name that has a folder part is taken as it stands; only a bare name goes into the profile
    // folder.
    EXPECT_EQ(ProfileFilePath("./Redirector.ini"), "./Redirector.ini");
}

TEST_F(KeyStore, ApplicationProfileLivesUnderTheApplicationsKey)
{
    SetProfileKey("Veltrax", "");
    EXPECT_EQ(GetProfileString("Settings", "Language", "GR"), "GR");
    EXPECT_FALSE(WriteProfileInt("Settings", "X", 1));  // no key set: nothing is written

    SetProfileKey("Veltrax", "KorQProject");
    EXPECT_EQ(GetProfileInt("Settings", "X", 100), 100);
    ASSERT_TRUE(WriteProfileInt("Settings", "X", -20));
    ASSERT_TRUE(WriteProfileString("Settings", "Language", "UK"));
    ASSERT_TRUE(WriteProfileString("Window", "Position x", " 5 "));
    EXPECT_EQ(GetProfileInt("settings", "x", 100), -20);
    EXPECT_EQ(GetProfileString("SETTINGS", "language", "GR"), "UK");
    EXPECT_EQ(GetProfileString("Window", "Position x"), " 5 ");
    // The stored " 5 " keeps its blanks and so fails as a number, which gives the default instead
    // of 5.
    EXPECT_EQ(GetProfileInt("Window", "Position x", 3), 3);  // not a plain number
    EXPECT_FALSE(WriteProfileString("Settings", "", "v"));

    ASSERT_TRUE(DeleteProfileEntry("Settings", "Language"));
    EXPECT_EQ(GetProfileString("Settings", "Language", "GR"), "GR");
    std::string raw;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, "Software\\Veltrax\\KorQProject\\Settings", "X", raw));
    EXPECT_EQ(raw, "-20");

    SetProfileKey("Veltrax", "Other");  // another application sees its own entries only
    EXPECT_EQ(GetProfileInt("Settings", "X", 100), 100);
    // The key outlasts the test within this process, so it is left empty again.
    SetProfileKey("Veltrax", "");
}

}  // namespace
