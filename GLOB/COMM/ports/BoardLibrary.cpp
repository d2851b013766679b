/*
 * Loads a board library and fills the caller's function pointers, either all of them or none.
 */
#include "COMM/ports/BoardLibrary.h"

namespace comm {

BoardLoadTp LoadBoardLibrary(plat::Library& library, const std::string& name,
                             std::initializer_list<BoardEntryTp> entries)
{
    if (!library.Load(name))
        return BoardLoadTp::LibraryMissing;
    for (const BoardEntryTp& entry : entries) {
        *entry.target = library.Symbol(entry.name);
        if (!*entry.target) {
            // Clears the targets already filled as well, because their addresses dangle after the
            // unload.
            for (const BoardEntryTp& e : entries)
                *e.target = nullptr;
            library.Unload();
            return BoardLoadTp::EntryMissing;
        }
    }
    return BoardLoadTp::Loaded;
}

}  // namespace comm
