#include "Lib/dialogs/ReadIdentificationDlg.h"

#include "COMM/core/CommResults.h"
#include "COMM/jobs/CommRes.h"
#include "Lib/connection/DeviceAccess.h"
#include "Lib/connection/DeviceResults.h"
#include "Lib/connection/DeviceTelegram.h"
#include "Lib/connection/KorQDevConnection.h"

#include <algorithm>

using namespace korqdev;

uint32_t CReadIdentificationDlg::FetchIdentification(std::string& answer)
{
    CKorQDevConnection* conn = m_pDevice ? m_pDevice->GetConnection() : nullptr;
    if (!conn)
        return kNotSupported;
    const std::string payload = CommandPayload("G0", "");
    CGlbMem request;
    if (!request.AddTail(payload.data(), uint32_t(payload.size())))
        return comm::kOutOfMemory;
    CommResTp res;
    const uint32_t result = conn->ExchangeTelegram(&request, &res, kShortTelegramTimeoutMs);
    if (result != comm::kOk)
        return result;
    // A text up to its first zero byte, never past the reply.
    const char* text = reinterpret_cast<const char*>(res.m_Reply.GetPtr());
    answer = text ? std::string(text, std::find(text, text + res.m_Reply.GetSize(), '\0')) : std::string();
    return comm::kOk;
}
