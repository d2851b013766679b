/*
 * Keeps a growing byte buffer at the start of one heap block, whose capacity may exceed the used
 * size. Every insertion goes through Place, which secures the source bytes, lets SetMaxSize
 * provide room and only then moves and copies. Removal lowers the used size and gives memory back
 * once enough lies unused. The handle, the data pointer and the used size belong together and are
 * changed together whenever the block is replaced.
 */
#include "WVS/memory/GlbMem.h"

#include "PLATFORM/memory/MemoryBlock.h"
#include "WVS/log/Log.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

// The block is given back once more unused bytes than this lie at its end.
constexpr uint32_t kShrinkSlack = 256;
constexpr uint32_t kMaxMinExtendSize = 16384;
constexpr uint32_t kMinExtendGranule = 16;

void CopyOrZero(unsigned char* dest, const void* source, uint32_t length)
{
    if (source)
        std::memcpy(dest, source, length);
    else
        std::memset(dest, 0, length);
}

// Bytes taken from our own block would move or be overwritten while the block
// changes, so they are copied aside first.
const void* OutsideBlock(const void* source, uint32_t length, const unsigned char* block,
                         uint32_t blockSize, std::vector<unsigned char>& copy)
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    // std::less gives a total order even for pointers into unrelated blocks, which the built-in
    // operator does not promise.
    const std::less<const unsigned char*> before;
    if (!source || !block || before(bytes, block) || !before(bytes, block + blockSize))
        return source;
    copy.assign(bytes, bytes + length);
    return copy.data();
}

}  // namespace

CGlbMem::CGlbMem(uint32_t size)
{
    if (size != 0 && !Alloc(size))
        throw std::bad_alloc();
}

CGlbMem::CGlbMem(void* handle, uint32_t size)
    : m_handle(handle), m_ptr(plat::MemBlockData(handle)), m_size(std::min(size, plat::MemBlockSize(handle)))
{
}

CGlbMem::~CGlbMem()
{
    Free();
}

bool CGlbMem::AddTail(uint32_t length, const void* source)
{
    return Place(length, source, false);
}

bool CGlbMem::AddTail(const void* source, uint32_t length)
{
    return AddTail(length, source);
}

bool CGlbMem::AddTail(const CGlbMem* other)
{
    // Appending a buffer to itself works, because Place finds the source inside its own block and
    // copies it aside.
    return other ? AddTail(other->m_size, other->m_ptr) : true;
}

bool CGlbMem::InsertHead(uint32_t length, const void* source)
{
    return Place(length, source, true);
}

bool CGlbMem::InsertHead(const void* source, uint32_t length)
{
    return InsertHead(length, source);
}

void CGlbMem::DeleteHead(uint32_t count)
{
    if (count == 0)
        return;
    if (count >= m_size) {
        m_size = 0;
        return;
    }
    std::memmove(m_ptr, m_ptr + count, m_size - count);
    m_size -= count;
    ShrinkWhenMostlyUnused();
}

bool CGlbMem::SetSize(uint32_t size)
{
    if (size > m_size) {
        if (!SetMaxSize(size))
            return false;
        m_size = size;
        return true;
    }
    // The bytes cut off are not cleared here; SetMaxSize zeroes them before a later growth uses
    // them again.
    m_size = size;
    ShrinkWhenMostlyUnused();
    return true;
}

void* CGlbMem::GetHndlUnlockMemAndResetObj()
{
    void* handle = m_handle;
    m_handle = nullptr;
    m_ptr = nullptr;
    m_size = 0;
    return handle;
}

int CGlbMem::FindPattern(const void* pattern, uint32_t length) const
{
    if (!pattern || length == 0 || length > m_size)
        return -1;
    const auto* first = static_cast<const unsigned char*>(pattern);
    const unsigned char* begin = m_ptr;
    const unsigned char* end = begin + m_size;
    const unsigned char* found = std::search(begin, end, first, first + length);
    // The pattern has at least one byte, so a match cannot start at the end and that value can
    // only mean none.
    return found == end ? -1 : static_cast<int>(found - begin);
}

void CGlbMem::Move(CGlbMem& other)
{
    // Without this test, moving a buffer onto itself would free the very block it is to keep.
    if (&other == this)
        return;
    Free();
    m_handle = other.m_handle;
    m_ptr = other.m_ptr;
    m_size = other.m_size;
    m_minExtendSize = other.m_minExtendSize;
    // Ownership has passed, so the other must forget the handle; otherwise both destructors would
    // free it.
    other.GetHndlUnlockMemAndResetObj();
}

void CGlbMem::SetMinExtendSize(uint32_t size)
{
    size = std::min(size, kMaxMinExtendSize);
    // 20 becomes (20 + 15) / 16 * 16 = 32. The limit is itself a multiple of 16, so rounding
    // cannot pass it.
    m_minExtendSize = (size + kMinExtendGranule - 1) / kMinExtendGranule * kMinExtendGranule;
}

bool CGlbMem::Alloc(uint32_t size)
{
    Free();
    m_handle = plat::MemBlockAlloc(size);
    if (!m_handle) {
        zebutil::LogMsgLn("CGlbMem::Alloc - GlobalAlloc failed.");
        return false;
    }
    m_ptr = plat::MemBlockData(m_handle);
    return true;
}

uint32_t CGlbMem::GetMaxSize() const
{
    return plat::MemBlockSize(m_handle);
}

bool CGlbMem::Extend(uint32_t bytes)
{
    const uint32_t maxSize = GetMaxSize();
    // Written as a subtraction because the sum of both sizes could wrap. With a capacity of 100, a
    // request for 10 and a minimum of 64, the block grows to 164.
    if (bytes > UINT32_MAX - maxSize)
        return false;
    // The minimum extend size is a wish; near the 32-bit limit the block grows by what fits.
    const uint32_t growth = std::min(std::max(bytes, m_minExtendSize), UINT32_MAX - maxSize);
    if (!m_handle)
        return Alloc(growth);
    void* handle = plat::MemBlockResize(m_handle, maxSize + growth);
    if (!handle) {
        zebutil::LogMsgLn("CGlbMem::Extend - GlobalAlloc failed.");
        return false;
    }
    // The members change only after the resize has succeeded, and the data pointer is fetched
    // again because the block may have moved.
    m_handle = handle;
    m_ptr = plat::MemBlockData(handle);
    return true;
}

bool CGlbMem::SetMaxSize(uint32_t size)
{
    const uint32_t maxSize = GetMaxSize();
    const uint32_t reused = std::min(size, maxSize);
    // Bytes left by an earlier removal may lie behind the used size. With 100 used of 160 and a
    // wanted size of 200, bytes 100 to 159 are zeroed and Extend is asked for 40.
    if (reused > m_size)
        std::memset(m_ptr + m_size, 0, reused - m_size);
    return maxSize >= size || Extend(size - maxSize);
}

void CGlbMem::ShrinkToFit()
{
    if (GetMaxSize() == 0)
        return;
    if (m_size == 0) {
        Free();
        return;
    }
    void* handle = plat::MemBlockResize(m_handle, m_size);
    if (!handle) {
        zebutil::LogMsgLn("CGlbMem::ShrinkToFit - Failed to shrink memory object.");
        throw std::bad_alloc();
    }
    m_handle = handle;
    m_ptr = plat::MemBlockData(handle);
}

bool CGlbMem::Place(uint32_t length, const void* source, bool atHead)
{
    if (length == 0)
        return true;
    if (length > UINT32_MAX - m_size)
        return false;
    std::vector<unsigned char> copy;
    // This must come before SetMaxSize, which may zero or move the bytes that source points to.
    source = OutsideBlock(source, length, m_ptr, GetMaxSize(), copy);
    if (!SetMaxSize(m_size + length))
        return false;
    unsigned char* target = m_ptr + m_size;
    if (atHead) {
        // The ranges may overlap, hence memmove: with 100 used bytes and 10 inserted, bytes 0 to
        // 99 move to 10 to 109.
        std::memmove(m_ptr + length, m_ptr, m_size);
        target = m_ptr;
    }
    CopyOrZero(target, source, length);
    m_size += length;
    return true;
}

void CGlbMem::ShrinkWhenMostlyUnused()
{
    // The used size does not exceed the capacity, so the difference cannot wrap. With a capacity
    // of 1024, 768 used bytes leave the block alone and 767 shrink it.
    if (GetMaxSize() - m_size > kShrinkSlack)
        ShrinkToFit();
}

void CGlbMem::Free()
{
    plat::MemBlockFree(m_handle);
    m_handle = nullptr;
    m_ptr = nullptr;
    m_size = 0;
}
