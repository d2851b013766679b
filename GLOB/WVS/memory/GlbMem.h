#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>

// The byte buffer that carries requests, replies, telegrams and packets. It
// owns one heap block (a handle of PLATFORM/memory/MemoryBlock.h) and keeps
// its used bytes at the block's start: it grows at the tail, inserts and
// deletes at the head, and gives memory back once more than 256 bytes of the
// block lie unused. The handle can be handed out without copying
// (GetHndlUnlockMemAndResetObj) and adopted by another buffer.
//
// Sizes are 32-bit. A growth that would pass 4 GiB fails with false and leaves
// the buffer unchanged. No lock of its own: owners that share a buffer between
// threads guard it (CStackCS).
class ZEB_EXPORT CGlbMem : public CObject {
public:
    CGlbMem() = default;
    // A zero-filled block of size bytes, none in use; throws std::bad_alloc.
    explicit CGlbMem(uint32_t size);
    // Adopts a block handle (null gives an empty buffer); the used size is the
    // smaller of size and the block's size. Throws nothing: the block exists.
    CGlbMem(void* handle, uint32_t size);
    ~CGlbMem() override;
    CGlbMem(const CGlbMem&) = delete;
    CGlbMem& operator=(const CGlbMem&) = delete;

    // Appends length bytes from source, or zero bytes when source is null.
    bool AddTail(uint32_t length, const void* source);
    bool AddTail(const void* source, uint32_t length);
    // Appends the used bytes of another buffer (null: nothing to do).
    bool AddTail(const CGlbMem* other);
    // Inserts length bytes in front, from source or zero bytes.
    bool InsertHead(uint32_t length, const void* source);
    bool InsertHead(const void* source, uint32_t length);
    // Removes count bytes from the front; removing everything keeps the block.
    void DeleteHead(uint32_t count);
    // Sets the used size; new bytes read as zero.
    bool SetSize(uint32_t size);
    uint32_t GetSize() const { return m_size; }
    // First byte, null without a block; changes whenever the block is resized.
    unsigned char* GetPtr() const { return m_ptr; }

    // Hands the block's handle to the caller, who then owns it (free it with
    // plat::MemBlockFree or adopt it); the buffer is left empty.
    void* GetHndlUnlockMemAndResetObj();
    // The same; explicit, so that a test like `if (buffer)` cannot give the block away.
    explicit operator void*() { return GetHndlUnlockMemAndResetObj(); }

    // Offset of the first occurrence of the pattern in the used bytes, or -1.
    int FindPattern(const void* pattern, uint32_t length) const;
    // Frees its own block and takes over the other's, leaving the other empty.
    void Move(CGlbMem& other);
    // The least growth of the block: at most 16384, rounded up to 16.
    void SetMinExtendSize(uint32_t size);

protected:
    // Replaces any block by a new zero-filled one; used size 0.
    bool Alloc(uint32_t size);
    uint32_t GetMaxSize() const;
    // Grows the block by at least bytes (and at least the minimum extend size).
    bool Extend(uint32_t bytes);
    // Makes the block hold at least size bytes, those beyond the used size zero.
    bool SetMaxSize(uint32_t size);
    // Fits the block to the used size; throws std::bad_alloc when it cannot.
    void ShrinkToFit();

private:
    // Adds length bytes at the tail or the head, copied from source (zeros
    // without one); false, with the buffer unchanged, past 4 GiB.
    bool Place(uint32_t length, const void* source, bool atHead);
    void ShrinkWhenMostlyUnused();
    void Free();

    void* m_handle = nullptr;
    unsigned char* m_ptr = nullptr;
    uint32_t m_size = 0;
    uint32_t m_minExtendSize = 0;
};
