#pragma once

#include "WVS/errors/ErrTextRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

// The program's message boxes for a failure: a result code's text, or a
// system error's, alone or under a context text ("context:\ntext").
namespace korproject {

// Code 0 shows "NoError". The whole text of the code is shown.
void ShowErrMsg(uint32_t code, const std::string& context, zebutil::LanguageID language = zebutil::LangDefault);

// ShowErrMsg for a command given to several devices: the devices that
// failed are named before the code's text ("context:\nA, B: text").
void ShowDevicesErrMsg(uint32_t code, const std::string& context, const std::vector<std::string>& devices);

// The system's text of an error number (errno); 0 shows nothing.
void ShowWin32Err(int32_t code, const std::string& context);

// Where a failure goes: a message box for the user at the window, or the log
// alone for a remote caller, who is answered with a result code and must not
// wait on a box nobody may be there to close.
enum class FailureOutlet { Box, Log };

// The text in a box of that type, or a log line.
void ReportFailure(FailureOutlet outlet, const std::string& text, uint32_t boxType);
// ShowWin32Err's text in a box or a log line.
void ReportWin32Err(FailureOutlet outlet, int32_t code, const std::string& context);

}  // namespace korproject
