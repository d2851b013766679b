#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <memory>
#include <string>

class CGlbMem;
struct CommResTp;

// The bodies with which a device job and its reply cross the link: a fixed
// head, the data, an optional file's content and its name. A received file
// goes to a new "PQ_" temporary file; the name it travelled under is never used.
namespace redir {

constexpr DWORD kReqHeadSize = 28;
constexpr DWORD kReplyHeadSize = 32;
constexpr BYTE kFlagSendProgress = 0x01;

// 0, 266 (file not opened), 260 (not mapped) or 257.
ZEB_EXPORT DWORD MarshalReq(const void* data, DWORD length, const char* fileName, const CommResTp& res,
                            DWORD timeout, std::unique_ptr<CGlbMem>& out);
// Cuts buffer to head and data; data points behind the head (null when there
// is none). 0, 2 (sizes do not add up), 0xE006B, 261 or 262.
ZEB_EXPORT DWORD UnmarshalReq(CGlbMem& buffer, BYTE*& data, DWORD& length, std::string& fileName,
                              CommResTp& res, DWORD& timeout, BYTE& flags);
// Moves the record's reply into out behind the head. 0, 266, 260 or 257.
ZEB_EXPORT DWORD MarshalReply(CommResTp& res, std::unique_ptr<CGlbMem>& out);
// Fills the record's words, value, end-result field, reply and file path; the
// record's event is left to the caller. 0, 2, 0xE006B, 261 or 262.
ZEB_EXPORT DWORD UnmarshalReply(CGlbMem& buffer, CommResTp& res);

}  // namespace redir
