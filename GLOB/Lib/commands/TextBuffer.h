#pragma once

#include <string>

class CGlbMem;

// A command's text buffer as bytes: it carries no terminating zero.
namespace korqdev {

std::string TextOf(const CGlbMem& text);
// Whether a buffer is given and holds bytes: an empty one counts as none.
bool HasText(const CGlbMem* text);
// Appends the bytes; true without a buffer, false when it cannot grow.
bool AppendText(CGlbMem* text, const std::string& bytes);

}  // namespace korqdev
