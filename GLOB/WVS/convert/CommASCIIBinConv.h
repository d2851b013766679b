#pragma once

#include "WVS/convert/ASCIIBinConv.h"

// Packs every 3 bytes into 4 characters from 0x40 to 0x7F: a head character
// carrying the top two bits of each byte (first byte in bits 5-4, second in
// 3-2, third in 1-0), then per byte 0x40 OR its low 6 bits. A last group of
// 1 or 2 bytes gives 2 or 3 characters.
class ZEB_EXPORT CCommASCIIBinConv : public CASCIIBinConv {
public:
    CCommASCIIBinConv() = default;
    CCommASCIIBinConv(const CCommASCIIBinConv&) = default;
    CCommASCIIBinConv& operator=(const CCommASCIIBinConv&) = default;
    ~CCommASCIIBinConv() override = default;

    // Null target with targetLength 0: unpacks in place. The target may start
    // at or before the source, not inside it.
    int ASCIIToBin(unsigned char* source, int length, unsigned char* target, int targetLength) override;
    // The target may start at the source (in place, with room for the packed
    // size) or behind it, not before it and overlapping.
    int BinToASCII(unsigned char* source, int length, unsigned char* target, int targetLength) override;
    int ASCIISize(int binaryLength) override;
    int BinSize(int asciiLength) override;

protected:
    CASCIIBinConv* Copy(CASCIIBinConv* converter) override;
};
