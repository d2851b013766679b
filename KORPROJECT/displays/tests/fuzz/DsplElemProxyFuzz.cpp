// A layout file from the input's bytes: each indicator section it holds is
// read; an accepted one has its sides ordered within 0..1000, a finite range
// or none, a unit and a display type, and is written and read back unchanged.

#include "KORPROJECT/displays/DsplElemProxy.h"

#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/quantity/RbUnit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int kSections = 4;

bool Same(const DsplElemProxy& a, const DsplElemProxy& b)
{
    CRect ra, rb;
    a.GetRect(ra);
    b.GetRect(rb);
    return ra == rb && a.GetDevId() == b.GetDevId() && a.GetChnId() == b.GetChnId() &&
           a.GetShowRange() == b.GetShowRange() &&
           std::strcmp(a.GetUnitName().c_str(), b.GetUnitName().c_str()) == 0 &&  // units are C strings
           a.GetDisplayKind() == b.GetDisplayKind();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static plat::testing::TempDir folder;
    const std::string layout = folder.Write("layout.ini", std::string(reinterpret_cast<const char*>(data), size));
    const std::string copy = folder.File("copy.ini");
    for (int n = 0; n < kSections; ++n) {
        DsplElemProxy read;
        if (!read.Import(layout, n))
            continue;
        if (!read.HasShowRange())
            read.SetShowRange(VkRange(0, 1));  // what the owner does
        CRect r;
        read.GetRect(r);
        if (r.left < 0 || r.top < 0 || r.right > 1000 || r.bottom > 1000 || r.left > r.right || r.top > r.bottom ||
            read.GetUnitName().empty() || read.GetDisplayKind() == 0 ||
            read.GetShowRange().Min() == read.GetShowRange().Max())
            __builtin_trap();
        if (!std::isfinite(read.GetShowRange().Min()) || !std::isfinite(read.GetShowRange().Max()))
            __builtin_trap();
        RbUnit unit("", read.GetUnitName().c_str(), 1.0, 0.0);
        read.SetUnitPtr(&unit);
        folder.Write("copy.ini", "");
        DsplElemProxy back;
        if (read.Export(copy, n) && back.Import(copy, n) && !Same(read, back))
            __builtin_trap();
    }
    return 0;
}
