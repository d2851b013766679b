#pragma once

#include "PLATFORM/system/Library.h"

#include <initializer_list>
#include <string>

namespace comm {

// An entry point of a board library and where its address goes.
struct BoardEntryTp {
    const char* name;
    void** target;
};

enum class BoardLoadTp { Loaded, LibraryMissing, EntryMissing };

// Loads lib<name>.so and looks every entry up by name. On a missing entry the
// library is unloaded again and no target is left set.
BoardLoadTp LoadBoardLibrary(plat::Library& library, const std::string& name,
                             std::initializer_list<BoardEntryTp> entries);

// The address of a function pointer as a lookup target.
template <class Fn>
void** EntryTarget(Fn*& function)
{
    return reinterpret_cast<void**>(&function);
}

}  // namespace comm
