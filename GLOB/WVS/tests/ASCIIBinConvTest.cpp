/*
 * Checks two converters between bytes and characters from 0x40 to 0x7F: one puts a head character
 * before each group of up to three bytes, the other wraps that result in a start and an end byte.
 * Conversions return the number of bytes written, or -1 when they refuse the input or the target.
 * A null target means converting inside the source buffer, which overwrites the input, so the
 * tests work on copies where they need it again.
 */
#include "WVS/convert/CommASCIIBinConv.h"
#include "WVS/convert/FramedASCIIBinConv.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Leaves four spare bytes beyond the computed size, so a result longer than expected shows up in
// the comparison. A refused conversion gives an empty vector.
Bytes Pack(CASCIIBinConv& conv, Bytes in)
{
    Bytes out(size_t(std::max(conv.ASCIISize(int(in.size())), 0)) + 4, 0xEE);
    const int n = conv.BinToASCII(in.data(), int(in.size()), out.data(), int(out.size()));
    out.resize(size_t(std::max(n, 0)));
    return out;
}

TEST(CommASCIIBinConv, Vectors)
{
    CCommASCIIBinConv conv;
    // The head holds the top two bits of each byte, the first byte's highest, and 0x40 is added to
    // each character. FF 00 80 has the tops 11, 00 and 10, so the head is 0x40 + 0x32 = 0x72 and
    // the low six bits follow as 7F 40 40. A lone C1 fills just the highest pair: 0x70, 0x41.
    const struct {
        Bytes bin;
        Bytes ascii;
    } cases[] = {
        {{0xFF, 0x00, 0x80}, {0x72, 0x7F, 0x40, 0x40}},
        {{0xDE, 0xAD, 0xBE, 0xEF}, B("z^m~po")},
        {{0x12, 0x34}, B("@Rt")},
        {{0xC1}, {0x70, 0x41}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pack(conv, c.bin), c.ascii);
        Bytes ascii = c.ascii;
        Bytes bin(8, 0xEE);
        const int n = conv.ASCIIToBin(ascii.data(), int(ascii.size()), bin.data(), int(bin.size()));
        bin.resize(size_t(std::max(n, 0)));
        EXPECT_EQ(bin, c.bin);
    }
}

TEST(CommASCIIBinConv, SizesAndShortInput)
{
    CCommASCIIBinConv conv;
    // The packed size is n plus n/3 rounded up, the unpacked size n minus n/4 rounded up.
    // 1610612735 + 536870912 is exactly INT_MAX, the largest packed size that fits; one byte more
    // gives -1.
    const struct {
        int n, asciiSize, binSize;
    } sizes[] = {{-2, -2, -2},
                 {0, 0, 0},
                 {1, 2, 0},
                 {2, 3, 1},
                 {3, 4, 2},
                 {4, 6, 3},
                 {5, 7, 3},
                 {6, 8, 4},
                 // 4n and 3n no longer fit int; a packed size that does not is -1
                 {800000000, 1066666667, 600000000},
                 {1610612735, INT_MAX, 1207959551},
                 {1610612736, -1, 1207959552},
                 {INT_MAX, -1, 1610612735}};
    for (const auto& s : sizes) {
        EXPECT_EQ(conv.ASCIISize(s.n), s.asciiSize) << s.n;
        EXPECT_EQ(conv.BinSize(s.n), s.binSize) << s.n;
    }
    Bytes ascii = B("@@@@@@");
    Bytes bin(8);
    // Six characters are a full group of four, giving three bytes, and a head with one character,
    // giving a fourth.
    EXPECT_EQ(conv.ASCIIToBin(ascii.data(), 6, bin.data(), 8), 4);
    EXPECT_EQ(conv.ASCIIToBin(ascii.data(), 5, bin.data(), 8), 3);  // a head alone gives nothing
    EXPECT_EQ(conv.ASCIIToBin(ascii.data(), 1, bin.data(), 8), 0);

    // Lengths whose sizes overflowed passed the target check and wrote past it.
    Bytes target(100);
    // The source holds just six bytes, so the refusal has to come before the data is read:
    // 800000000 characters need 600000000 target bytes.
    EXPECT_EQ(conv.ASCIIToBin(ascii.data(), 800000000, target.data(), int(target.size())), -1);
    EXPECT_EQ(conv.BinToASCII(ascii.data(), INT_MAX, target.data(), int(target.size())), -1);
}

// Every byte value at every place of groups of 0 to 7 bytes, into another
// buffer and in place.
TEST(CommASCIIBinConv, RoundTripEveryByteValue)
{
    CCommASCIIBinConv conv;
    for (int length = 0; length <= 7; ++length) {
        for (int start = 0; start < 256; ++start) {
            Bytes data(static_cast<size_t>(length));
            // As start runs through 256 values, each place of the group sees each byte value once;
            // the step of 97 keeps neighbouring bytes different.
            for (int i = 0; i < length; ++i)
                data[size_t(i)] = static_cast<unsigned char>(start + 97 * i);
            const Bytes packed = Pack(conv, data);
            ASSERT_EQ(int(packed.size()), conv.ASCIISize(length));
            for (unsigned char c : packed)
                ASSERT_TRUE(c >= 0x40 && c <= 0x7F);

            // The spare byte keeps the target pointer non-null at length 0, since null would ask
            // for unpacking in place.
            Bytes unpacked(data.size() + 1);
            Bytes copy = packed;
            ASSERT_EQ(conv.ASCIIToBin(copy.data(), int(copy.size()), unpacked.data(), int(unpacked.size())), length);
            unpacked.resize(data.size());
            ASSERT_EQ(unpacked, data);

            Bytes inPlace = data;
            // Packing in place lengthens the data, so the buffer needs its final size beforehand.
            inPlace.resize(packed.size());
            ASSERT_EQ(conv.BinToASCII(inPlace.data(), length, inPlace.data(), int(inPlace.size())),
                      int(packed.size()));
            ASSERT_EQ(inPlace, packed);
            ASSERT_EQ(conv.ASCIIToBin(inPlace.data(), int(inPlace.size()), nullptr, 0), length);
            inPlace.resize(data.size());
            ASSERT_EQ(inPlace, data) << "length " << length << " start " << start;
        }
    }
}

TEST(CommASCIIBinConv, RefusesShortTargetsAndHarmfulOverlaps)
{
    CCommASCIIBinConv conv;
    Bytes buf(32);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = static_cast<unsigned char>(i * 41 + 3);
    unsigned char* src = buf.data() + 8;

    EXPECT_EQ(conv.BinToASCII(src, 6, buf.data() + 20, 7), -1);  // needs 8
    EXPECT_EQ(conv.ASCIIToBin(src, 8, buf.data() + 20, 5), -1);  // needs 6
    // target ends inside the source
    EXPECT_EQ(conv.BinToASCII(src, 6, src - 4, 8), -1);
    // target starts before the source and ends at its end: would overwrite
    // bytes not yet read
    EXPECT_EQ(conv.BinToASCII(src, 6, src - 2, 8), -1);
    // target starts inside the source
    EXPECT_EQ(conv.ASCIIToBin(src, 8, src + 1, 6), -1);
    // Working front to back, the byte decoded from src[1] would land on src[2] before that is
    // read.
    EXPECT_EQ(conv.ASCIIToBin(src, 8, src + 2, 6), -1);

    // a target behind the packing source and before the unpacking source is fine
    const Bytes data(src, src + 6);
    // Packed from a copy beforehand, because the next call overwrites part of src.
    const Bytes packed = Pack(conv, data);
    ASSERT_EQ(conv.BinToASCII(src, 6, src + 1, 8), 8);
    EXPECT_EQ(Bytes(src + 1, src + 9), packed);
    ASSERT_EQ(conv.ASCIIToBin(src + 1, 8, src - 1, 6), 6);
    EXPECT_EQ(Bytes(src - 1, src + 5), data);
}

TEST(FramedASCIIBinConv, FramesAndUnframes)
{
    CCommASCIIBinConv comm;
    CFramedASCIIBinConv framed(&comm);
    EXPECT_EQ(framed.GetStartDelimiter(), 0x02);
    // The frame adds two bytes: 3 gives 4 + 2. 1610612735 packs to INT_MAX, which leaves no room
    // for them, and a length of 1 cannot hold both delimiters.
    EXPECT_EQ(framed.ASCIISize(3), 6);
    EXPECT_EQ(framed.ASCIISize(1610612735), -1) << "the frame does not fit int";
    EXPECT_EQ(framed.BinSize(6), 3);
    EXPECT_EQ(framed.BinSize(1), -1);

    Bytes frame = Pack(framed, B("ABC"));
    // A, B and C each have the top bits 01, so the head is 0x40 + 0x15 = 0x55.
    EXPECT_EQ(frame, (Bytes{0x02, 0x55, 0x41, 0x42, 0x43, 0x03}));
    frame.push_back('x');
    // Gives the frame's length through its end byte and ignores what follows. A missing end byte,
    // a wrong first byte or no data gives 0.
    EXPECT_EQ(framed.ReadToEnd(frame.data(), uint32_t(frame.size())), 6u);
    EXPECT_EQ(framed.ReadToEnd(frame.data(), 5), 0u);
    EXPECT_EQ(framed.ReadToEnd(frame.data() + 1, 5), 0u);
    EXPECT_EQ(framed.ReadToEnd(frame.data(), 0), 0u);

    Bytes bin(4);
    EXPECT_EQ(framed.ASCIIToBin(frame.data(), 7, bin.data(), 4), 3);
    EXPECT_EQ(Bytes(bin.begin(), bin.begin() + 3), B("ABC"));
    EXPECT_EQ(framed.ASCIIToBin(frame.data(), 5, bin.data(), 4), -1) << "no ETX within n";
    EXPECT_EQ(framed.ASCIIToBin(frame.data(), -1, bin.data(), 4), -1) << "negative n";
    EXPECT_EQ(framed.ASCIIToBin(frame.data() + 1, 6, bin.data(), 4), -1) << "no STX";
    // Comes after the other reads of the frame because it replaces its front with the unpacked
    // bytes.
    EXPECT_EQ(framed.ASCIIToBin(frame.data(), 7, nullptr, 0), 3);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 3), B("ABC"));

    Bytes shortTarget(5);
    const Bytes abc = B("ABC");
    EXPECT_EQ(framed.BinToASCII(const_cast<unsigned char*>(abc.data()), 3, shortTarget.data(), 5), -1);
}

// Nesting framed converters is refused when packing, not when constructing. The size is not the
// reason: one byte would need 2 characters and 4 delimiters, which fit into 8.
TEST(FramedASCIIBinConv, AFramedConverterIsNotCopied)
{
    CCommASCIIBinConv comm;
    CFramedASCIIBinConv inner(&comm);
    CFramedASCIIBinConv outer(&inner);
    Bytes data = B("A");
    Bytes target(8);
    EXPECT_EQ(outer.BinToASCII(data.data(), 1, target.data(), 8), -1);
}

}  // namespace
