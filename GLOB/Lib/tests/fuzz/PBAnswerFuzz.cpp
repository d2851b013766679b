// A recorder's Profibus answer as a job gets it: the status head, the error
// bits, a file head and a piece are read from it without reading past its
// end. The first byte picks the file and the room left of a file.

#include "Lib/connection/PBAnswer.h"
#include "WVS/memory/GlbMem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CGlbMem answer;
    if (!answer.AddTail(data + 1, uint32_t(size - 1)))
        return 0;
    uint8_t head[korqdev::kPBStatusHeadSize];
    if (korqdev::TakePBStatusHead(answer, head) != 0) {
        if (answer.GetSize() != 0)
            __builtin_trap();
        return 0;
    }
    korqdev::PBDeviceError(answer);
    DWORD total = 0;
    korqdev::PBFileHead(answer, BYTE(data[0] & 0x0F), total);
    const BYTE* piece = nullptr;
    DWORD n = 0;
    if (korqdev::PBPiece(answer, data[0], piece, n) == 0 &&
        (n > data[0] || piece + n > answer.GetPtr() + answer.GetSize()))
        __builtin_trap();
    return 0;
}
