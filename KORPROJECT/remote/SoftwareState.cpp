/*
 * Answers the software state request with one fixed-size record built on the stack from the stored
 * version and the document's state. The record is appended on failure as well, and the dispatcher
 * then passes it back without a reply head.
 */
#include "KORPROJECT/remote/SoftwareState.h"

#include "KORPROJECT/remote/DocumentService.h"
#include "KORPROJECT/remote/RemoteResults.h"
#include "KORPROJECT/remote/RequestDispatcher.h"
#include "KORPROJECT/remote/RequestPacket.h"
#include "WVS/log/Log.h"
#include "WVS/memory/GlbMem.h"

#include <algorithm>
#include <cstring>

namespace remote {

namespace {

constexpr uint32_t kSoftwareStateNameField = 128;
// 128 + 4 + 1 + 1024 = 1157.
constexpr uint32_t kRecordSize = 1157;  // name, version word, transfer flag, 1024 reserved

}  // namespace

uint32_t SoftwareStateHandler::F_GetSWState(CGlbMem&, CGlbMem& reply)
{
    zebutil::LogMsgLn("F_GetSWState");
    unsigned char record[kRecordSize] = {};
    uint32_t result = kErrWrongState;
    if (m_documents.HasTemplate() && m_documents.HasDocument()) {
        const std::string name = m_version.appName + " " + m_version.versionText;
        // At most 127 bytes are copied, so the zeroed field keeps its terminator.
        std::memcpy(record, name.data(), std::min<size_t>(name.size(), kSoftwareStateNameField - 1));
        WriteU32(record + kSoftwareStateNameField, m_version.versionWord);
        record[kSoftwareStateNameField + 4] = m_documents.IsTransferRunning() ? 1 : 0;
        result = 0;
    }
    // A failed append replaces the result, even the wrong-state one.
    if (!reply.AddTail(record, sizeof record))
        return kErrOutOfMemory;
    zebutil::LogMsgLn("F_GetSWState return");
    return result;
}

void SoftwareStateHandler::Register(RequestDispatcher& dispatcher)
{
    dispatcher.Register(521, 0, [this](CGlbMem& request, CGlbMem& reply) { return F_GetSWState(request, reply); });
}

}  // namespace remote
