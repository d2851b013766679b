#include "KORPROJECT/project/ErrorMessages.h"

#include "PLATFORM/dialogs/MessageBox.h"
#include "WVS/errors/ErrText.h"
#include "WVS/log/Log.h"

#include <system_error>

namespace korproject {
namespace {

std::string Under(const std::string& context, const std::string& text)
{
    return context.empty() ? text : context + ":\n" + text;
}

}  // namespace

void ShowErrMsg(uint32_t code, const std::string& context, zebutil::LanguageID language)
{
    AfxMessageBox(Under(context, code == 0 ? std::string("NoError") : zebutil::GetErrText(code, language)));
}

void ShowWin32Err(int32_t code, const std::string& context)
{
    ReportWin32Err(FailureOutlet::Box, code, context);
}

void ReportFailure(FailureOutlet outlet, const std::string& text, uint32_t boxType)
{
    if (outlet == FailureOutlet::Box)
        AfxMessageBox(text, boxType);
    else
        zebutil::LogMsgLn("%s", text.c_str());
}

void ReportWin32Err(FailureOutlet outlet, int32_t code, const std::string& context)
{
    if (code == 0) return;
    ReportFailure(outlet, Under(context, std::system_category().message(code)), MB_OK);
}

}  // namespace korproject
