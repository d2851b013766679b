/*
 * Checks both ends of serial error reporting. MakeTermios turns SerialParams into raw settings in
 * which the terminal driver marks bad bytes within the data, and ParmrkDecoder takes those marks
 * out again and turns them into error flags. Both are tested on plain values, without a serial
 * device.
 */
#include "PLATFORM/serial/SerialLine.h"
#include "PLATFORM/serial/SerialTermios.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;

TEST(SerialTermios, SettingsGiveRawMarkedTermios)
{
    struct Case {
        SerialParams params;
        bool standardRate;
        tcflag_t size;
        tcflag_t parity;  // PARENB and PARODD
        bool twoStopBits;
        bool rtscts;
        speed_t speed;
    };
    // Params are baud, data bits, parity (1 odd, 2 even), stop bits and RTS/CTS. The rate 250000
    // has no constant here, so MakeTermios returns false and leaves B38400 in place.
    const Case cases[] = {
        {{9600, 8, 0, 1, false}, true, CS8, 0, false, false, B9600},
        {{19200, 7, 2, 2, false}, true, CS7, PARENB, true, false, B19200},
        {{1200, 7, 1, 1, false}, true, CS7, PARENB | PARODD, false, false, B1200},
        {{115200, 8, 0, 1, true}, true, CS8, 0, false, true, B115200},
        {{250000, 8, 0, 1, false}, false, CS8, 0, false, false, B38400},
    };
    for (const Case& c : cases) {
        // Left uninitialised, so every field checked below must have been set by MakeTermios
        // itself.
        termios t;
        EXPECT_EQ(MakeTermios(c.params, t), c.standardRate) << c.params.baud;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.params.baud;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parity) << c.params.baud;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.params.baud;
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts) << c.params.baud;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.params.baud;
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), tcflag_t(INPCK | PARMRK));
        EXPECT_EQ(t.c_iflag & (IGNBRK | BRKINT | IGNPAR | ISTRIP), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        // With VMIN and VTIME both 0, a read returns at once with what has arrived, even if that
        // is nothing.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
}

TEST(ParmrkDecoder, StripsMarksAndReportsThem)
{
    struct Case {
        std::string in;
        bool parityOn;
        std::string data;
        uint32_t errors;
    };
    // FF FF stands for one real FF byte, FF 00 00 for a break, and FF 00 41 for a damaged 41,
    // which is dropped. Whether that counts as a parity or a framing error depends on parityOn.
    // The explicit lengths keep the zero bytes, at which a plain C string would end.
    const Case cases[] = {
        {"abc", false, "abc", 0},
        {std::string("a\xFF\xFF" "b", 4), false, "a\xFF" "b", 0},
        {std::string("a\xFF\x00\x00" "b", 5), false, "ab", kCommBreak},
        {std::string("\xFF\x00\x41", 3), false, "", kCommFrame},
        {std::string("\xFF\x00\x41", 3), true, "", kCommRxParity},
    };
    for (const Case& c : cases) {
        ParmrkDecoder decoder;
        // Decoding only removes bytes, so the input size is enough room.
        std::string out(c.in.size(), '\0');
        uint32_t errors = 0;
        out.resize(decoder.Decode(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(),
                                  reinterpret_cast<uint8_t*>(out.data()), errors, c.parityOn));
        EXPECT_EQ(out, c.data);
        EXPECT_EQ(errors, c.errors);
    }
    // A mark split over two reads.
    ParmrkDecoder decoder;
    uint8_t out[4];
    uint32_t errors = 0;
    // The first call yields 'x' and must remember the open FF. The second completes the break and
    // writes 'y' at out[0], since each call fills the buffer from its start.
    const uint8_t first[] = {'x', 0xFF}, second[] = {0x00, 0x00, 'y'};
    EXPECT_EQ(decoder.Decode(first, 2, out, errors, false), 1u);
    EXPECT_EQ(decoder.Decode(second, 3, out, errors, false), 1u);
    EXPECT_EQ(out[0], 'y');
    EXPECT_EQ(errors, kCommBreak);
}
