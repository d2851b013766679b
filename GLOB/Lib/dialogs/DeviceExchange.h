#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <string>

class CKorQDevConnection;

// One telegram of a dialog to the recorder and its answer text.
namespace korqdev {

// Sends command and data through the connection and waits for the answer;
// the exchange's result, 0x4000A without a connection. The answer text is
// the reply's bytes up to the first zero, never past its size.
uint32_t ExchangeText(CKorQDevConnection* conn, const char* command, const std::string& data,
                      uint32_t timeoutMs, std::string* answer = nullptr);

// The identification answer: "g00062" and 62 data characters.
inline constexpr char kIdentificationHead[] = "g00062";
// Whether the answer begins with the identification head.
bool IsIdentification(const std::string& answer);
// The network frequency of an identification answer, "50 Hz"; empty when
// the answer is none or too short to hold it.
ZEB_EXPORT std::string FrequencyText(const std::string& answer);

}  // namespace korqdev
