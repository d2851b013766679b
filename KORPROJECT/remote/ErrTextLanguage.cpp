#include "KORPROJECT/remote/ErrTextLanguage.h"

#include "WVS/errors/ErrText.h"

namespace remote {

zebutil::LanguageID LanguageFromIndex(int32_t index)
{
    using namespace zebutil;
    switch (index) {
    case 0: return LangGR;
    case 1: return LangFR;
    case 2: return LangUK;
    case 3: return LangNL;
    case 4: return LangIT;
    case 6: return LangES;
    case 7: return LangSF;
    case 8: return LangHU;
    default: return LangDefault;
    }
}

std::string ErrTextForIndex(uint32_t code, int32_t index)
{
    char text[256] = {};
    zebutil::GetErrText(code, text, sizeof text, LanguageFromIndex(index));
    return text;
}

}  // namespace remote
