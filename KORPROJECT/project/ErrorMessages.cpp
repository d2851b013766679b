/*
 * Turns result codes and system error numbers into text and sends it to a message box or the log.
 * The Show functions for result codes always open a box, while system errors pass through
 * ReportWin32Err and ReportFailure, where the outlet decides.
 */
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

std::string CodeText(uint32_t code, zebutil::LanguageID language)
{
    return code == 0 ? std::string("NoError") : zebutil::GetErrText(code, language);
}

}  // namespace

void ShowErrMsg(uint32_t code, const std::string& context, zebutil::LanguageID language)
{
    AfxMessageBox(Under(context, CodeText(code, language)));
}

void ShowDevicesErrMsg(uint32_t code, const std::string& context, const std::vector<std::string>& devices)
{
    std::string names;
    // The separator goes before every name but the first: A and B give "A, B". With no names the
    // text is the same as ShowErrMsg's.
    for (const std::string& device : devices)
        names += (names.empty() ? "" : ", ") + device;
    AfxMessageBox(Under(context, names.empty() ? CodeText(code, zebutil::LangDefault)
                                                : names + ": " + CodeText(code, zebutil::LangDefault)));
}

void ShowWin32Err(int32_t code, const std::string& context)
{
    ReportWin32Err(FailureOutlet::Box, code, context);
}

void ReportFailure(FailureOutlet outlet, const std::string& text, uint32_t boxType)
{
    // The log gets the text as an argument of "%s", so a percent sign in it is not taken as a
    // format. The box type has no effect there.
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
