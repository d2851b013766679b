// ASCII packing, plain and framed: the input's first byte chooses the
// converter and how much room the targets get; the rest is packed and
// unpacked again, and unpacked as if it came from a line.

#include "WVS/convert/CommASCIIBinConv.h"
#include "WVS/convert/FramedASCIIBinConv.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Room for a result of `needed` bytes, changed by -2 to +1; never below 0.
size_t Room(int needed, int change)
{
    const int room = needed + change;
    return room > 0 ? size_t(room) : 0;
}

void RoundTrip(CASCIIBinConv& conv, const Bytes& data, int change)
{
    Bytes source = data;  // a buffer of its own: reads past it are caught
    Bytes packed(Room(conv.ASCIISize(int(data.size())), change));
    const int n = conv.BinToASCII(source.data(), int(source.size()), packed.data(), int(packed.size()));
    if (n < 0)
        return;
    if (size_t(n) > packed.size())
        __builtin_trap();
    packed.resize(size_t(n));
    Bytes back(data.size());
    const int m = conv.ASCIIToBin(packed.data(), int(packed.size()), back.data(), int(back.size()));
    if (m != int(data.size()) || back != data)
        __builtin_trap();
}

void Unpack(CASCIIBinConv& conv, const Bytes& line, int change)
{
    Bytes source = line;
    Bytes target(Room(conv.BinSize(int(line.size())), change));
    if (!target.empty()) {  // an empty one has no address: that asks for unpacking in place
        const int n = conv.ASCIIToBin(source.data(), int(source.size()), target.data(), int(target.size()));
        if (n > int(target.size()))
            __builtin_trap();
    }
    Bytes inPlace = line;
    conv.ASCIIToBin(inPlace.data(), int(inPlace.size()), nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool framed = data[0] & 1;
    const int change = int((data[0] >> 1) & 3) - 2;
    const Bytes rest(data + 1, data + size);

    CCommASCIIBinConv comm;
    CFramedASCIIBinConv frame(&comm);
    CASCIIBinConv& conv = framed ? static_cast<CASCIIBinConv&>(frame) : comm;
    RoundTrip(conv, rest, change);
    Unpack(conv, rest, change);
    if (framed) {
        Bytes line = rest;
        if (frame.ReadToEnd(line.data(), uint32_t(line.size())) > line.size())
            __builtin_trap();
    }
    return 0;
}
