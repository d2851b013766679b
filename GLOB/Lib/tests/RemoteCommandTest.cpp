/*
 * Checks the bytes of the requests to a remote main program and the reading of its replies, all in
 * memory without a connection. Requests are compared whole, and the numbers in their heads take
 * four bytes with the low byte first. Replies run through a table of good and damaged payloads.
 */
#include "COMM/core/CommResults.h"
#include "Lib/commands/ParameterTexts.h"
#include "Lib/commands/RemoteCommand.h"
#include "WVS/memory/GlbMem.h"
#include "MemBytes.h"

#include <gtest/gtest.h>

using namespace korqdev;

namespace {

using devtest::MemBytes;
using devtest::FillMem;

// Zeros and values above 127 can be listed as they are, where a plain literal would end at its
// first zero.
std::string Raw(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += char(b);
    return out;
}

}  // namespace

TEST(RemoteCommand, RequestsAsTheRemoteMainProgramReadsThem)
{
    std::time_t start = 0;
    // The time is made from local fields and printed as local fields, so the expected digits do
    // not depend on the machine's time zone.
    ASSERT_TRUE(LocalTime(2024, 5, 6, 7, 8, 9, start));
    CGlbMem text, request;
    FillMem(text, TimeText(kTimeToStart, start));
    ASSERT_TRUE(MakeExecDevCmdRequest(5, cmdStartAtTime, &text, request));
    EXPECT_EQ(MemBytes(request), Raw({0x27, 0x02, 0, 0, 0x2B, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0x1F, 0, 0, 0}) +
                                  "TimeToStart:2024:05:06:07:08:09");

    CGlbMem open;
    // Four different bytes show the order: 0x01020304 travels as 4, 3, 2, 1. With no text the
    // length is 12 and the text size 0.
    ASSERT_TRUE(MakeExecDevCmdRequest(0x01020304, cmdOpen, nullptr, open));
    EXPECT_EQ(MemBytes(open), Raw({0x27, 0x02, 0, 0, 12, 0, 0, 0, 4, 3, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0}));

    CGlbMem startTransfer, stopTransfer;
    ASSERT_TRUE(MakeTransmissionRequest(true, startTransfer));
    ASSERT_TRUE(MakeTransmissionRequest(false, stopTransfer));
    EXPECT_EQ(MemBytes(startTransfer), Raw({0x03, 0x02, 0, 0, 0x02, 0, 0, 0, 0, 0}));  // mode 0
    EXPECT_EQ(MemBytes(stopTransfer), Raw({0x04, 0x02, 0, 0, 0, 0, 0, 0}));
}

// Replies as a remote main program, or a line that lies, may send them.
TEST(RemoteCommand, RepliesAreReadWithinTheBytesThatCame)
{
    // The reply's head has 12 bytes: device id, remote result and text size. With a size of
    // 0xFFFFFFFF, head and text would add up to 11 in 32 bits, which seems to fit the 15 bytes
    // there.
    const std::string head = Raw({5, 0, 0, 0});
    struct Case {
        const char* what;
        std::string payload;
        uint32_t requestResult;
        uint32_t result;
        std::string text;
    } const cases[] = {
        {"text", head + Raw({0, 0, 0, 0, 3, 0, 0, 0}) + "abc", 0, 0, "abc"},
        {"text with a zero and bytes behind it", head + Raw({0, 0, 0, 0, 3, 0, 0, 0}) + Raw({'a', 0, 'b', 'x'}),
         0, 0, Raw({'a', 0, 'b'})},
        {"no text", head + Raw({0, 0, 0, 0, 0, 0, 0, 0}), 0, 0, ""},
        {"remote result wins", head + Raw({0x10, 0, 1, 0, 0, 0, 0, 0}), 0x20010, 0x10010, ""},
        {"request result when the remote one is 0", head + Raw({0, 0, 0, 0, 0, 0, 0, 0}), 0x20010, 0x20010, ""},
        {"empty", "", 0, kNoReplyData, ""},
        {"short of its head", head + Raw({0, 0, 0, 0, 0, 0, 0}), 0, kNoReplyData, ""},
        {"text size beyond the data", head + Raw({0, 0, 0, 0, 4, 0, 0, 0}) + "abc", 0, kNoReplyData, ""},
        {"text size near 4 GiB", head + Raw({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}) + "abc", 0, kNoReplyData, ""},
        {"empty with a failed request", "", 0x20010, kNoReplyData, ""},
    };
    for (const Case& c : cases) {
        CGlbMem payload;
        FillMem(payload, c.payload);
        RemoteCommandReply reply;
        EXPECT_EQ(RemoteCommandResult(c.requestResult, payload, reply), c.result) << c.what;
        // After kNoReplyData the reply's fields are not looked at, so a caller should not count on
        // them.
        if (c.result != kNoReplyData) {
            EXPECT_EQ(reply.deviceId, 5u) << c.what;
            EXPECT_EQ(reply.text, c.text) << c.what;
        }
    }
}
