#pragma once

#include <string>

namespace korproject {

// The footer of the project print-out: string 133, the version text, a tab and
// string 132 with the line printer's page field, cut to 127 characters.
std::string PrintFooterText();

}  // namespace korproject
