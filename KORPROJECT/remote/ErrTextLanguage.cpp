/*
 * Turns a result code and a remote language index into text through a zero-filled 256-byte local
 * buffer.
 */
#include "KORPROJECT/remote/ErrTextLanguage.h"

#include "WVS/errors/Components.h"
#include "WVS/errors/ErrText.h"

namespace remote {

std::string ErrTextForIndex(uint32_t code, int32_t index)
{
    char text[256] = {};
    zebutil::GetErrText(code, text, sizeof text, zebutil::LanguageOfIndex(index));
    return text;
}

}  // namespace remote
