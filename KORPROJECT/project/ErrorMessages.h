#pragma once

#include "WVS/errors/ErrTextRegistry.h"

#include <cstdint>
#include <string>

// The program's message boxes for a failure: a result code's text, or a
// system error's, alone or under a context text ("context:\ntext").
namespace korproject {

// Code 0 shows "NoError". The whole text of the code is shown.
void ShowErrMsg(uint32_t code, const std::string& context, zebutil::LanguageID language = zebutil::LangDefault);

// The system's text of an error number (errno); 0 shows nothing.
void ShowWin32Err(int32_t code, const std::string& context);

}  // namespace korproject
