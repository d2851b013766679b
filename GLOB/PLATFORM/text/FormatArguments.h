#pragma once

#include "PLATFORM/Export.h"

#include <string_view>

namespace plat {

// The widest width and precision a text may write out where it stands in for
// a format: a text from a file is not to make each message megabytes long
// (the formatter's own bound, kMaxFormatWidth, still holds for the program's
// formats and the "*" arguments).
constexpr int kMaxReplacingFormatWidth = 512;

// Whether a text may stand in for `reference`. Where the reference is a printf
// format, the text, read with the project's formatter's own grammar, must read
// the same arguments in the same order (what va_arg takes: int, long, double,
// string, pointer, ...) and have no "%n", no conversion printf does not know
// and no width or precision past kMaxReplacingFormatWidth; positions ("%1$d")
// only where the reference has a "$", and then neither gaps nor a "*" by
// position. A text with a "$" the reference lacks is refused. A reference
// that is no printf format (Qt's "%1") is never handed to printf and takes
// any text.
ZEB_EXPORT bool MayReplaceFormat(std::string_view text, std::string_view reference);

}  // namespace plat
