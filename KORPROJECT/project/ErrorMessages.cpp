#include "KORPROJECT/project/ErrorMessages.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "WVS/errors/ErrText.h"

#include <system_error>

namespace korproject {
namespace {

void ShowUnder(const std::string& context, const std::string& text)
{
    AfxMessageBox(context.empty() ? text : context + ":\n" + text);
}

}  // namespace

void ShowErrMsg(uint32_t code, const std::string& context, zebutil::LanguageID language)
{
    ShowUnder(context, code == 0 ? std::string("NoError") : zebutil::GetErrText(code, language));
}

void ShowWin32Err(int32_t code, const std::string& context)
{
    if (code == 0) return;
    ShowUnder(context, std::system_category().message(code));
}

}  // namespace korproject
