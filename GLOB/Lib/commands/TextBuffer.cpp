/*
 * Moves bytes between a command's buffer and strings, going by the buffer's size, so zero bytes
 * inside a text survive.
 */
#include "Lib/commands/TextBuffer.h"

#include "WVS/memory/GlbMem.h"

namespace korqdev {

std::string TextOf(const CGlbMem& text)
{
    // A string must not be built from a null pointer.
    return text.GetPtr() ? std::string(reinterpret_cast<const char*>(text.GetPtr()), text.GetSize())
                         : std::string();
}

bool HasText(const CGlbMem* text) { return text && text->GetSize() > 0; }

bool AppendText(CGlbMem* text, const std::string& bytes)
{
    return !text || text->AddTail(bytes.data(), uint32_t(bytes.size()));
}

}  // namespace korqdev
