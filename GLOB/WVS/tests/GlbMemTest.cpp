/*
 * Checks the growable byte buffer CGlbMem by its visible results: the used bytes, the used size
 * and the size of the block behind them. Used size and block size are separate figures, and many
 * of the rules concern the gap between them: growth adds the shortfall or a rounded minimum, and
 * shrinking waits until more than 256 bytes lie unused. Later tests pass one block from object to
 * object without a copy, search the used bytes and refuse sizes that do not fit in 32 bits.
 */
#include "WVS/memory/GlbMem.h"

#include "PLATFORM/memory/MemoryBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Shows the block's size, which only derived buffers may see.
class Buffer : public CGlbMem {
public:
    using CGlbMem::CGlbMem;
    using CGlbMem::GetMaxSize;
};

// The length comes from GetSize(), so zero bytes are compared too. An empty buffer gives a null
// pointer with length 0, hence an empty string.
std::string BufferBytes(const CGlbMem& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.GetPtr()), buffer.GetSize());
}

// A failed ASSERT_TRUE returns from this function only; the calling test goes on.
void Fill(Buffer& buffer, uint32_t size, char value)
{
    const std::string bytes(size, value);
    ASSERT_TRUE(buffer.AddTail(bytes.data(), size));
}

}  // namespace

TEST(GlbMem, GrowsByTheShortfallOrTheMinimumExtendSize)
{
    struct Case {
        uint32_t minExtend;
        std::vector<uint32_t> appends;
        uint32_t blockSize;
    };
    // The block grows by the shortfall if that is larger than the minimum, otherwise by the
    // minimum rounded up to a multiple of 16 and capped at 16384. With a minimum of 16, appending
    // 20 bytes takes exactly 20, and one more byte adds 16, which gives 36.
    const Case cases[] = {
        {0, {5}, 5},
        {0, {3, 4}, 7},
        {100, {5}, 112},    // 100 rounds up to 112
        {16, {20, 1}, 36},  // a large append grows by itself, the next by the minimum
        {20000, {1}, 16384},
        {48, {1}, 48},
        {1, {1}, 16},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        buffer.SetMinExtendSize(c.minExtend);
        uint32_t used = 0;
        for (uint32_t length : c.appends) {
            // A null source appends zero bytes, as the comparison with '\0' below confirms.
            ASSERT_TRUE(buffer.AddTail(length, nullptr));
            used += length;
        }
        EXPECT_EQ(buffer.GetSize(), used) << c.minExtend;
        EXPECT_EQ(buffer.GetMaxSize(), c.blockSize) << c.minExtend;
        EXPECT_EQ(BufferBytes(buffer), std::string(used, '\0'));
    }
}

TEST(GlbMem, AppendsAndInsertsAtTheHead)
{
    Buffer buffer;
    ASSERT_TRUE(buffer.AddTail("cde", 3));
    ASSERT_TRUE(buffer.InsertHead(2, "ab"));
    EXPECT_EQ(BufferBytes(buffer), "abcde");
    ASSERT_TRUE(buffer.InsertHead(nullptr, 2));
    EXPECT_EQ(BufferBytes(buffer), std::string("\0\0abcde", 7));
    EXPECT_TRUE(buffer.InsertHead(0u, "x"));
    // The cast selects the overload that takes a buffer. A null buffer counts as success and adds
    // nothing.
    EXPECT_TRUE(buffer.AddTail(static_cast<const CGlbMem*>(nullptr)));

    Buffer other;
    ASSERT_TRUE(other.AddTail("fg", 2));
    ASSERT_TRUE(buffer.AddTail(&other));
    EXPECT_EQ(BufferBytes(buffer), std::string("\0\0abcdefg", 9));
}

TEST(GlbMem, BytesFromItsOwnBlockSurviveTheGrowth)
{
    Buffer buffer;
    ASSERT_TRUE(buffer.AddTail("abc", 3));
    // The 3-byte block is full, so it has to grow while the source still lies inside it.
    ASSERT_TRUE(buffer.AddTail(&buffer));
    // The contents are now "abcabc", so offset 4 names "bc". The insertion enlarges the block and
    // also shifts the very bytes it copies from.
    ASSERT_TRUE(buffer.InsertHead(buffer.GetPtr() + 4, 2));
    EXPECT_EQ(BufferBytes(buffer), "bcabcabc");
}

TEST(GlbMem, DeleteHeadShrinksOnlyPast256UnusedBytes)
{
    struct Case {
        uint32_t used;
        uint32_t count;
        uint32_t usedAfter;
        uint32_t blockAfter;
    };
    // The limit applies to all unused bytes: deleting 256 of 1000 leaves exactly 256 unused and
    // keeps the block, while deleting 257 cuts it to the 743 still in use. A count above the used
    // size deletes what there is.
    const Case cases[] = {
        {3, 3, 0, 3},  // everything deleted: the block stays
        {3, 9, 0, 3},
        {1000, 0, 1000, 1000},
        {1000, 1, 999, 1000},
        {1000, 256, 744, 1000},
        {1000, 257, 743, 743},
        {1000, 300, 700, 700},
    };
    for (const Case& c : cases) {
        Buffer buffer;
        std::string bytes;
        // The values repeat every 251 bytes rather than every 256, so data moved by a wrong round
        // distance does not match by chance.
        for (uint32_t i = 0; i < c.used; ++i)
            bytes += static_cast<char>(i % 251);
        ASSERT_TRUE(buffer.AddTail(bytes.data(), c.used));
        buffer.DeleteHead(c.count);
        EXPECT_EQ(buffer.GetSize(), c.usedAfter) << c.used << " - " << c.count;
        EXPECT_EQ(buffer.GetMaxSize(), c.blockAfter) << c.used << " - " << c.count;
        EXPECT_EQ(BufferBytes(buffer), bytes.substr(c.used - c.usedAfter));
    }
}

TEST(GlbMem, SetSizeZeroesNewBytesAndShrinks)
{
    Buffer buffer;
    Fill(buffer, 1000, '\xAA');
    ASSERT_TRUE(buffer.SetSize(2));
    EXPECT_EQ(buffer.GetMaxSize(), 2u);  // 998 bytes unused: shrunk

    ASSERT_TRUE(buffer.SetSize(10));
    EXPECT_EQ(BufferBytes(buffer), std::string("\xAA\xAA") + std::string(8, '\0'));

    ASSERT_TRUE(buffer.SetSize(4));  // within the block and under 256 unused: kept
    EXPECT_EQ(buffer.GetMaxSize(), 10u);
    ASSERT_TRUE(buffer.SetSize(10));  // bytes written before come back as zero
    EXPECT_EQ(BufferBytes(buffer), std::string("\xAA\xAA") + std::string(8, '\0'));

    // Ten unused bytes are under the limit, so even an emptied buffer keeps its block.
    ASSERT_TRUE(buffer.SetSize(0));
    EXPECT_EQ(buffer.GetMaxSize(), 10u);
    // Refilling enlarges the block to 300 bytes, so emptying it now passes the limit.
    Fill(buffer, 300, 'x');
    ASSERT_TRUE(buffer.SetSize(0));  // nothing in use any more: the block goes
    EXPECT_EQ(buffer.GetPtr(), nullptr);
}

TEST(GlbMem, HandsOutAndAdoptsItsBlock)
{
    static_assert(!std::is_convertible_v<CGlbMem&, void*>, "giving the block away must be explicit");

    Buffer buffer(64);
    EXPECT_EQ(buffer.GetMaxSize(), 64u);
    EXPECT_EQ(buffer.GetSize(), 0u);
    ASSERT_TRUE(buffer.AddTail("data", 4));
    const unsigned char* bytes = buffer.GetPtr();
    buffer.SetMinExtendSize(32);

    // From here the handle stands for the block and the object is back in its empty state.
    // Something has to take the handle over, as the next buffer does.
    void* handle = buffer.GetHndlUnlockMemAndResetObj();
    EXPECT_EQ(buffer.GetPtr(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetMaxSize(), 0u);
    EXPECT_EQ(plat::MemBlockData(handle), bytes);  // not copied

    Buffer adopted(handle, 4);
    EXPECT_EQ(BufferBytes(adopted), "data");
    Buffer larger(static_cast<void*>(adopted), 1000);  // the used size cannot pass the block
    EXPECT_EQ(larger.GetSize(), 64u);
    EXPECT_EQ(adopted.GetPtr(), nullptr);
    EXPECT_EQ(BufferBytes(Buffer(nullptr, 5)), "");

    Buffer moved;
    // The target gets contents of its own first, so that Move has to replace them.
    moved.AddTail("old", 3);
    moved.Move(larger);
    EXPECT_EQ(moved.GetSize(), 64u);
    EXPECT_EQ(moved.GetPtr(), bytes);
    EXPECT_EQ(larger.GetPtr(), nullptr);
    EXPECT_EQ(larger.GetSize(), 0u);
}

TEST(GlbMem, FindsPatternsWithinTheUsedBytesOnly)
{
    struct Case {
        const char* pattern;
        uint32_t length;
        int offset;
    };
    // An offset of -1 means not found, and is also the answer to a null or zero-length pattern.
    const Case cases[] = {
        {"ab", 2, 0},
        {"cd", 2, 2},     // at the very end
        {"abcd", 4, 0},   // the whole buffer
        {"abcdx", 5, -1}, // longer than the used bytes
        {"dx", 2, -1},    // would run past the end
        {"x", 1, -1},
        {"a", 0, -1},
        {nullptr, 1, -1},
    };
    Buffer buffer(64);
    ASSERT_TRUE(buffer.AddTail("abcdx", 5));
    buffer.SetSize(4);  // the 'x' stays in the block but is no longer in use
    for (const Case& c : cases)
        EXPECT_EQ(buffer.FindPattern(c.pattern, c.length), c.offset) << (c.pattern ? c.pattern : "null");
    EXPECT_EQ(Buffer().FindPattern("a", 1), -1);
}

TEST(GlbMem, RefusesToGrowPast4GiB)
{
    Buffer buffer;
    ASSERT_TRUE(buffer.AddTail("abc", 3));
    // 3 + (UINT32_MAX - 2) is 2^32, which wraps to 0 in 32 bits, so a check of the wrapped sum
    // would let it through.
    const uint32_t tooLong = UINT32_MAX - 2;
    EXPECT_FALSE(buffer.AddTail(tooLong, nullptr));
    EXPECT_FALSE(buffer.InsertHead(nullptr, tooLong));
    // A refused call leaves both the contents and the block as they were.
    EXPECT_EQ(BufferBytes(buffer), "abc");
    EXPECT_EQ(buffer.GetMaxSize(), 3u);
}

TEST(GlbMem, EmptyBufferIsSafe)
{
    Buffer buffer;
    buffer.DeleteHead(5);
    EXPECT_TRUE(buffer.SetSize(0));
    EXPECT_EQ(buffer.GetPtr(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetHndlUnlockMemAndResetObj(), nullptr);
}
