/*
 * Checks the 16-bit client's request and reply encoding against byte strings worked out by hand,
 * with no socket or server.
 */
#include "COMMSRV/client16/CopyDataFrame.h"

#include <gtest/gtest.h>

#include <string>

using namespace commsrv;

namespace {

// The span borrows the string's bytes, so a temporary argument lasts only to the end of the full
// expression.
std::span<const BYTE> Bytes(const std::string& s)
{
    return std::span<const BYTE>(reinterpret_cast<const BYTE*>(s.data()), s.size());
}

}  // namespace

TEST(CopyDataFrameTest, ReplyBytesBecomeTwoCharactersEach)
{
    // Each half byte becomes 0x40 plus its value, low half first: 'a' is 0x61, giving 'A' then
    // 'F'.
    EXPECT_EQ(EncodeReply(Bytes("abc")), "AFBFCF");
    EXPECT_EQ(EncodeReply(Bytes(std::string("\x05\0\0\0", 4))), "E@@@@@@@");
    EXPECT_EQ(EncodeReply(Bytes("\xFF")), "OO");
}

TEST(CopyDataFrameTest, ResultWords)
{
    EXPECT_EQ(ResultWord(0, 1, false), 0x40000001u);
    EXPECT_EQ(ResultWord(0, 0, true), 0x60000000u);
    // A failure sets bits 31 and 30; the count 7 and the flag leave no trace.
    EXPECT_EQ(ResultWord(0xF1005, 7, true), 0xC00F1005u);
    EXPECT_EQ(ResultWord(0xFFFFFFFF, 0, false), 0xDFFFFFFFu);  // bit 29 never set on failure
}

TEST(CopyDataFrameTest, RequestsAreTakenWhole)
{
    const std::string frame = std::string("\x01\x02\x03\x06\x02\0\0\0", 8) + "xy";
    CopyDataRequest request;
    size_t used = 0;
    for (size_t n = 0; n < frame.size(); ++n)
        EXPECT_EQ(TakeRequest(Bytes(frame.substr(0, n)), request, used), FrameState::kIncomplete) << n;
    ASSERT_EQ(TakeRequest(Bytes(frame + "rest"), request, used), FrameState::kComplete);
    EXPECT_EQ(used, 10u);
    EXPECT_EQ(request.Type(), 6);
    EXPECT_EQ(request.Value(), 0x030201u);
    EXPECT_EQ(request.data.size(), 2u);
    // The little-endian length 0x10000 still waits for its data; 0x10001 is refused from the head
    // alone.
    EXPECT_EQ(TakeRequest(Bytes(std::string("\0\0\0\x02\0\0\x01\0", 8)), request, used), FrameState::kIncomplete);
    EXPECT_EQ(TakeRequest(Bytes(std::string("\0\0\0\x02\x01\0\x01\0", 8)), request, used), FrameState::kTooLarge);
}
