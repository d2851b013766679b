#pragma once

// Packets as the redirector library puts them on the line, for callers and
// applications of the server that write their bytes themselves.

#include "COMM/core/CommTypes.h"

#include <string>

namespace sim {

// Whole alive-report requests to the server, each with an id and packet
// number of its own.
std::string AliveRequests(int count);
// Whole requests of size bytes each to the target, in parts of the largest
// size a part may have.
std::string LargeRequests(int target, int count, size_t size);
// The packet that shares an application under shareId (negative) and key.
std::string SharePacket(int shareId, DWORD key);
// A cancel of the request id, its reply wanted or not.
std::string CancelPacket(WORD id, bool replyWanted);
// The whole reply to request id with the data, in parts.
std::string ReplyBytes(WORD id, const std::string& data);

}  // namespace sim
