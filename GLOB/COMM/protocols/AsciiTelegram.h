#pragma once

#include "COMM/core/CommTypes.h"

// The receive check of the recorders' ASCII telegram, shared by the protocol
// classes; it looks at bytes that begin at an STX.
namespace comm::ascii {

constexpr BYTE kStx = 0x02;
constexpr BYTE kEtx = 0x03;
constexpr DWORD kFramingBytes = 7;
constexpr DWORD kPayloadOffset = 3;  // after STX and the address digits

enum TgState { kTooShort = 1, kIncomplete = 2, kInvalid = 3, kComplete = 4 };

struct TgCheck {
    TgState state = kTooShort;
    bool checksumError = false;
    int address = 0;
    DWORD payloadLength = 0;
    DWORD trailerLength = 0;
    BYTE command = 0;

    // STX, address and payload, then the trailer.
    DWORD TelegramLength() const { return kPayloadOffset + payloadLength + trailerLength; }
};

TgCheck ChkTgIntern(const BYTE* data, DWORD length, DWORD lengthDigits);

// Writes STX, address, payload, checksum and ETX; out must hold payload + 7 bytes.
void WriteTelegram(int address, const BYTE* payload, DWORD length, BYTE* out);

}  // namespace comm::ascii
