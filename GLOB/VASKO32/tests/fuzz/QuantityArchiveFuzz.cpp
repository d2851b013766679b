// Quantity archives from outside: the input's first byte chooses whether a
// quantity loads itself from the rest, or objects of the framework's value
// classes are read from it one after another (each byte of a small script
// chooses the class the next object must have). A failed load throws
// CArchiveException and nothing else.

#include "VASKO32/quantity/RbQuantity.h"
#include "VASKO32/quantity/RbUnit.h"
#include "VASKO32/result/VkResultValue.h"
#include "VASKO32/value/VkRange.h"

#include "PLATFORM/archive/Archive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kMaxObjects = 8;

// Units are read inside quantities only: a unit read here could be a back
// reference to one a quantity owns, and freeing it here would be this
// target's fault, not the loader's.
const CRuntimeClass* ExpectedClass(uint8_t choice)
{
    switch (choice & 3) {
    case 1:
        return &VkRange::runtimeClass;
    case 2:
        return &VkResultValue::runtimeClass;
    default:
        return &RbQuantity::runtimeClass;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool objects = data[0] & 1;
    const uint8_t script = data[1];
    std::vector<uint8_t> bytes(data + 2, data + size);

    if (!objects) {
        RbQuantity quantity(0);
        try {
            CArchive ar(bytes, CArchive::load);
            quantity.Serialize(ar);
        } catch (const CArchiveException&) {
        }
        for (RbUnit* unit = quantity.GetFirstUnit(); unit; unit = quantity.GetNextUnit())
            unit->GetLongName();
        return 0;
    }

    // A back reference gives an object already read: each is freed once.
    std::unordered_set<CObject*> loaded;
    try {
        CArchive ar(bytes, CArchive::load);
        for (size_t i = 0; i < kMaxObjects; ++i)
            loaded.insert(ar.ReadObject(ExpectedClass(uint8_t(script >> (i % 4 * 2)))));
    } catch (const CArchiveException&) {
    }
    for (CObject* object : loaded)
        delete object;
    return 0;
}
