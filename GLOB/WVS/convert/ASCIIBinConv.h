#pragma once

#include "PLATFORM/Export.h"

// Converts binary data to printable characters and back. Results are counts
// of bytes written, or -1 when the target is too short or overlaps the source
// in a way the conversion cannot handle.
class ZEB_EXPORT CASCIIBinConv {
public:
    virtual ~CASCIIBinConv() = default;

protected:
    // A new converter of the same kind as converter, owned by the caller;
    // null when the kind does not fit.
    virtual CASCIIBinConv* Copy(CASCIIBinConv* converter) = 0;
    friend class CFramedASCIIBinConv;

public:
    virtual int ASCIIToBin(unsigned char* source, int length, unsigned char* target, int targetLength) = 0;
    virtual int BinToASCII(unsigned char* source, int length, unsigned char* target, int targetLength) = 0;
    virtual int ASCIISize(int binaryLength) = 0;
    virtual int BinSize(int asciiLength) = 0;
};
