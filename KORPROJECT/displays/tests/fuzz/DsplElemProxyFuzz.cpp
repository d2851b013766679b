// A layout file from the input's bytes: each indicator section it holds is
// read; an accepted one has every side, a range, a unit and a display type,
// and is written and read back unchanged.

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
        CRect r;
        read.GetRect(r);
        if (r.left == -1 || r.top == -1 || r.right == -1 || r.bottom == -1 || read.GetUnitName().empty() ||
            read.GetDisplayKind() == 0 || read.GetShowRange().Min() == read.GetShowRange().Max())
            __builtin_trap();
        // Sides outside 0..1000 are kept within it when written.
        if (!std::isfinite(read.GetShowRange().Min()) || !std::isfinite(read.GetShowRange().Max()) || r.left < 0 || r.top < 0 || r.right < 0 || r.bottom < 0 || r.left > 1000 || r.top > 1000 ||
            r.right > 1000 || r.bottom > 1000)
            continue;
        RbUnit unit("", read.GetUnitName().c_str(), 1.0, 0.0);
        read.SetUnitPtr(&unit);
        folder.Write("copy.ini", "");
        DsplElemProxy back;
        if (read.Export(copy, n) && back.Import(copy, n) && !Same(read, back))
            __builtin_trap();
    }
    return 0;
}
