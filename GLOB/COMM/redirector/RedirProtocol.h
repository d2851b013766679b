#pragma once

#include "COMM/protocols/Protocol.h"
#include "PLATFORM/Export.h"

#include <cstdint>
#include <memory>

class CCommASCIIBinConv;
class CGlbMem;
class CPort;

// The frame of one packet part on a byte-stream line (serial, modem):
// 02, flags, 00, three link bytes, length, payload, CRC-16/KERMIT, 03;
// optionally packed into 7-bit characters from the link bytes to the CRC.
// The head travels as an 8-byte little-endian value: byte k is frame byte k.
class ZEB_EXPORT CRedirProtocol : public CProtocol {
public:
    static constexpr BYTE kStartByte = 0x02;
    static constexpr BYTE kEndByte = 0x03;
    static constexpr DWORD kMaxPayload = 64999;
    static constexpr DWORD kWorkSize = 2048;

    // Packs frames when the port asks for ASCII conversion and is no TCP port.
    explicit CRedirProtocol(CPort* port);
    ~CRedirProtocol() override;

    WORD NrOfFramingBytes() override;
    WORD MaxNrRetries() override { return 2; }
    DWORD OutputDataSize(DWORD payloadLength) override;
    // 0, or 0x10006 for an ASCII frame beyond the work buffer (the order
    // then drops it through its start byte).
    DWORD CheckBuffer(BYTE* data, DWORD count, TgOrder& order, uint64_t* head) override;
    // order must be 0; fills bytes 0-2, 6 and 7 of *head. 0 or 2.
    DWORD CreateTg(int order, void* payload, DWORD n, BYTE* out, DWORD capacity, DWORD& written,
                   uint64_t* head) override;
    bool KickCheckBuffer(BYTE* data, DWORD count, uint64_t unused) override;

    // Cuts the next frame out of received bytes: consumes what CheckBuffer
    // orders and hands out the payload of a whole frame (none for an empty
    // payload). 0, a drop code, 0x10006 or 257.
    DWORD ExtractPacket(CGlbMem& received, bool& complete, uint64_t& head, std::unique_ptr<CGlbMem>& packet);

    bool AsciiMode() const { return m_pConv != nullptr; }

private:
    bool CreateASCIIConvObject();

    // Present in ASCII mode; a packed frame received makes one on demand.
    std::unique_ptr<CCommASCIIBinConv> m_pConv;
    BYTE m_Work[kWorkSize] = {};
    BYTE m_LastHead[8] = {};
};
