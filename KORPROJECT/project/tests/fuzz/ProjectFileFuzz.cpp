// Project files: every input gives a tree or an archive exception, and a
// tree read back from what it stores stores the same bytes again.

#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectFile.h"
#include "PLATFORM/archive/Archive.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> Stored(NvMaster& master)
{
    std::vector<uint8_t> bytes;
    CArchive archive(bytes, CArchive::store);
    archive << &master;
    archive.Close();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<NvMaster> master;
    try {
        master = ProjectFile::ReadTree(std::vector<uint8_t>(data, data + size));
    } catch (const CArchiveException&) {
        return 0;
    }
    const std::vector<uint8_t> once = Stored(*master);
    if (Stored(*ProjectFile::ReadTree(once)) != once)
        __builtin_trap();
    return 0;
}
