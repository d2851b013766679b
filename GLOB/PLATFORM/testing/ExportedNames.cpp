/*
 * Finds the library that holds an address, has nm list its defined dynamic symbols and tests the
 * start of each demangled name against the expected functions.
 */
#include "PLATFORM/testing/ExportedNames.h"

#include "PLATFORM/system/ModulePath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace plat::testing {
namespace {

// The demangled names of the defined dynamic symbols, as "ns::F(int)";
// nothing when nm cannot run.
std::optional<std::vector<std::string>> DefinedDynamicSymbols(const std::string& library)
{
    const std::string command = "nm -DC --defined-only '" + library + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return std::nullopt;
    std::vector<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // "<address> <type> <name>"
        const auto type = text.find(' ');
        // In "0000 T ns::F(int)" the first blank is at 4, so the name starts at 7, after the type
        // letter and its blank.
        if (type != std::string::npos && type + 3 <= text.size())
            names.push_back(text.substr(type + 3));
    }
    // popen succeeds even when the shell finds no nm, so an empty list is what tells of the
    // failure.
    if (names.empty())
        return std::nullopt;
    return names;
}

}  // namespace

void ExpectExportedOnlyInNamespace(const void* addressInLibrary, const std::string& nameSpace,
                                   std::initializer_list<const char*> functions)
{
    const std::string library = ModulePath(addressInLibrary);
    ASSERT_FALSE(library.empty());
    const auto symbols = DefinedDynamicSymbols(library);
    // The skip returns from this function only; the calling test goes on with its next statement.
    if (!symbols)
        GTEST_SKIP() << "nm cannot list " << library;
    for (const char* function : functions) {
        // The parenthesis ends the name, so "Open" does not match "OpenAll(int)". rfind with
        // position 0 tests the prefix alone.
        const std::string global = std::string(function) + "(";
        const std::string qualified = nameSpace + "::" + global;
        int found = 0;
        for (const std::string& symbol : *symbols) {
            EXPECT_NE(symbol.rfind(global, 0), 0u) << "global " << symbol << " in " << library;
            found += symbol.rfind(qualified, 0) == 0;
        }
        EXPECT_GT(found, 0) << qualified << " is not exported by " << library;
    }
}

}  // namespace plat::testing
