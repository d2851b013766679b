/*
 * Sends one command as a telegram and cuts the reply down to text, then picks the network
 * frequency out of an identification answer. The dialogs call ExchangeText inside a device
 * exchange and judge the answer by its head before using any field.
 */
#include "Lib/dialogs/DeviceExchange.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevConnection.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>

namespace korqdev {
namespace {

// Counted from the start of the answer: 6 head and 62 data characters make 68, so the frequency is
// the last two.
constexpr size_t kFrequencyAt = 66;
constexpr size_t kFrequencyDigits = 2;

}  // namespace

uint32_t ExchangeText(CKorQDevConnection* conn, const char* command, const std::string& data, uint32_t timeoutMs,
                      std::string* answer)
{
    if (!conn)
        return kNotSupported;
    const std::string payload = CommandPayload(command, data);
    CGlbMem request;
    if (!request.AddTail(payload.data(), uint32_t(payload.size())))
        return comm::kOutOfMemory;
    CommResTp res;
    const uint32_t result = conn->ExchangeTelegram(&request, &res, timeoutMs);
    // On failure the caller's answer keeps its old text; a reply without memory gives an empty
    // one.
    if (result == comm::kOk && answer) {
        const char* text = reinterpret_cast<const char*>(res.m_Reply.GetPtr());
        *answer = text ? std::string(text, std::find(text, text + res.m_Reply.GetSize(), '\0')) : std::string();
    }
    return result;
}

bool IsIdentification(const std::string& answer)
{
    return answer.compare(0, sizeof kIdentificationHead - 1, kIdentificationHead) == 0;
}

std::string FrequencyText(const std::string& answer)
{
    if (!IsIdentification(answer) || answer.size() < kFrequencyAt + kFrequencyDigits)
        return {};
    return answer.substr(kFrequencyAt, kFrequencyDigits) + " Hz";
}

}  // namespace korqdev
