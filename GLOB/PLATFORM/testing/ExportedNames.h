#pragma once

#include <initializer_list>
#include <string>

namespace plat::testing {

// Checks that the shared library holding `addressInLibrary` exports each of the
// named functions inside `nameSpace` and never in the global namespace, where
// ELF interposition would let another library's copy of the name win. Skips
// the test when nm cannot list the library.
void ExpectExportedOnlyInNamespace(const void* addressInLibrary, const std::string& nameSpace,
                                   std::initializer_list<const char*> functions);

}  // namespace plat::testing
