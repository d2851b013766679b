#pragma once

#include "WVS/regexp/RegProgram.h"

namespace regexp {

// Matches a compiled program against a subject by backtracking and fills the
// program's sub-match table. Internal faults of the code set the program's
// error text and fail the match.
bool Execute(CRegProgram& program, const char* subject);

}  // namespace regexp
