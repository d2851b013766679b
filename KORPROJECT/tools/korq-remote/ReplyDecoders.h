#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The reply data of the requests that korq-remote shows decoded, as lines of
// text; a reply whose size does not fit its records gives nothing.
namespace korqremote {

using Bytes = std::vector<uint8_t>;

// Reply data after the 12-byte head, empty when the packet is shorter.
Bytes ReplyData(const Bytes& packet);

std::vector<std::string> DecodeProjects(const Bytes& data);     // 643
// 511; device names come in Windows-1252 and go out in UTF-8.
std::vector<std::string> DecodeDevices(const Bytes& data);
std::vector<std::string> DecodeOpenStatus(const Bytes& data);   // 641
// An open status that leaves the project unopened (unlisted, unsaved changes, failed, transfer).
bool OpenRefused(const Bytes& data);
std::vector<std::string> DecodeDirectory(const Bytes& data);    // 517
std::vector<std::string> DecodeValues(const Bytes& data);       // 518

// "2026-12-09 10:00:00" of seconds since 1970 UTC.
std::string UtcText(uint32_t seconds);
// Bytes as two-digit upper-case hex, 16 to a line.
std::vector<std::string> HexLines(const Bytes& bytes);

}  // namespace korqremote
