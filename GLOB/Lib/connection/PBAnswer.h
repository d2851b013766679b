#pragma once

#include "COMM/core/CommTypes.h"
#include "PLATFORM/Export.h"

#include <cstdint>

class CGlbMem;

// Reading a recorder's Profibus answers: the status head in front of every
// answer, the error bits, the head of a file and its pieces. Nothing in an
// answer is trusted.
namespace korqdev {

constexpr DWORD kPBStatusHeadSize = 9;

// Takes the status head off the answer into head; 0x10006 (answer emptied)
// when it is too short.
ZEB_EXPORT DWORD TakePBStatusHead(CGlbMem& answer, uint8_t (&head)[kPBStatusHeadSize]);
// The error of an answer whose status flags one, from the rest after the
// head: the last set error bit wins; 0x1000A without one; 0x10009 when the
// rest cannot hold the bits.
ZEB_EXPORT DWORD PBDeviceError(const CGlbMem& rest);
// The head of a file the recorder sends: its id and total length; 0x10006
// when too short, 0x10009 for another file.
ZEB_EXPORT DWORD PBFileHead(const CGlbMem& rest, BYTE fileId, DWORD& total);
// One piece: count and bytes. 0x10006 when empty, 0x10009 when the count
// exceeds the bytes that follow or the room left of the announced length.
ZEB_EXPORT DWORD PBPiece(const CGlbMem& rest, DWORD room, const BYTE*& data, DWORD& n);

}  // namespace korqdev
