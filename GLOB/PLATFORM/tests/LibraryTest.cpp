/*
 * Checks how the running program and its libraries find their own files, and how a library is
 * loaded by its short name. The paths are compared with the real build output, so the test program
 * must be named Platform_tests and have libPlatform.so and the probe library beside it.
 */
#include "PLATFORM/system/Library.h"
#include "PLATFORM/system/ModulePath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// Serves only as an address inside the program file; it is not called.
int FunctionOfThisProgram()
{
    return 0;
}
}  // namespace

TEST(ModulePath, ProgramAndLibraryFiles)
{
    const std::string exe = plat::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(access(exe.c_str(), X_OK), 0);
    EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "Platform_tests");
    EXPECT_EQ(plat::ExecutableDir() + "/Platform_tests", exe);

    // A function of this program, then one of the platform library.
    EXPECT_EQ(plat::ModulePath(reinterpret_cast<const void*>(&FunctionOfThisProgram)), exe);
    // The address of a library's function must lead to that library's file, not to the program
    // that uses it.
    EXPECT_EQ(plat::ModulePath(reinterpret_cast<const void*>(&plat::ExecutablePath)),
              plat::ExecutableDir() + "/libPlatform.so");
    EXPECT_EQ(plat::ModuleDir(reinterpret_cast<const void*>(&plat::ExecutablePath)),
              plat::ExecutableDir());
}

TEST(Library, LoadsByShortNameBesideTheProgram)
{
    plat::Library lib;
    ASSERT_TRUE(lib.Load("ZebLoadProbe")) << lib.Error();
    EXPECT_EQ(lib.Path(), plat::ExecutableDir() + "/libZebLoadProbe.so");
    // The pointer is good only while the library stays loaded, so it is called before Unload.
    auto answer = lib.Function<int (*)()>("ZebLoadProbeAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    EXPECT_EQ(lib.Symbol("NoSuchSymbol"), nullptr);
    EXPECT_FALSE(lib.Error().empty());

    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_EQ(lib.Symbol("ZebLoadProbeAnswer"), nullptr);
}

TEST(Library, FallsBackToTheLibraryPathAndRefusesOthers)
{
    plat::Library lib;
    // libanl.so of the C library's development files: not beside the program.
    ASSERT_TRUE(lib.Load("anl")) << lib.Error();
    // When the file is not beside the program, Path gives the bare file name handed to the
    // system's loader, without a folder.
    EXPECT_EQ(lib.Path(), "libanl.so");

    // The object still holds libanl.so at the first name, so a failed Load also lets go of the
    // library loaded before. A name with a folder part is refused.
    for (const char* name : {"NoSuchZebLibrary", "", "../bin/ZebLoadProbe"}) {
        EXPECT_FALSE(lib.Load(name)) << name;
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_FALSE(lib.Error().empty());
    }
}
