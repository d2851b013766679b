#pragma once

#include "WVS/convert/ASCIIBinConv.h"

#include <cstdint>
#include <memory>

// Wraps another converter's output in STX (0x02) ... ETX (0x03).
class ZEB_EXPORT CFramedASCIIBinConv : public CASCIIBinConv {
public:
    static constexpr unsigned char kStx = 0x02;
    static constexpr unsigned char kEtx = 0x03;

    // Keeps its own copy of inner, made with inner's Copy.
    explicit CFramedASCIIBinConv(CASCIIBinConv* inner);
    CFramedASCIIBinConv(const CFramedASCIIBinConv&) = delete;
    CFramedASCIIBinConv& operator=(const CFramedASCIIBinConv&) = delete;
    ~CFramedASCIIBinConv() override;

    // The frame must start at source and end within length bytes; a negative
    // length is refused. Null target with targetLength 0: in place.
    int ASCIIToBin(unsigned char* source, int length, unsigned char* target, int targetLength) override;
    int BinToASCII(unsigned char* source, int length, unsigned char* target, int targetLength) override;
    int ASCIISize(int binaryLength) override;
    int BinSize(int asciiLength) override;
    virtual unsigned char GetStartDelimiter();
    // The length of the frame at the start of buffer, ETX included; 0 when
    // there is no complete frame within length bytes.
    virtual uint32_t ReadToEnd(unsigned char* buffer, uint32_t length);

protected:
    // Framed converters are not copied.
    CASCIIBinConv* Copy(CASCIIBinConv* converter) override;

private:
    std::unique_ptr<CASCIIBinConv> m_inner;
};
