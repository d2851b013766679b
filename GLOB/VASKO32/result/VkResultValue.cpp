/*
 * Keeps one process-wide list of id-to-class entries and builds, for a given id, an object of the
 * class listed for it. The id constructor does the lookup once; afterwards each call is passed on
 * to that object, or answered with null or an empty string when there is none. Registering a class
 * later does not change objects already constructed.
 */
#include "VASKO32/result/VkResultValue.h"

#include "VASKO32/result/VkResultValueType.h"

#include <algorithm>
#include <vector>

ZEB_IMPLEMENT_SERIAL(VkResultValue, VkBaseResultValue, CRuntimeClass::kNoSchema)

namespace {

std::vector<std::unique_ptr<VkResultValueType>>& Registry()
{
    static std::vector<std::unique_ptr<VkResultValueType>> types;
    return types;
}

// A new object of the class, or null when it is no result value.
std::unique_ptr<VkBaseResultValue> MakeConcrete(const CRuntimeClass* cls)
{
    // Held by a smart pointer so that an object of an unrelated class is deleted when the cast
    // fails.
    std::unique_ptr<CObject> made(cls ? cls->CreateObject() : nullptr);
    auto* value = dynamic_cast<VkBaseResultValue*>(made.get());
    if (!value)
        return nullptr;
    made.release();
    return std::unique_ptr<VkBaseResultValue>(value);
}

}  // namespace

VkResultValue::VkResultValue(uint32_t id) : VkBaseResultValue(id)
{
    const auto& types = Registry();
    // The search runs in registration order, so an earlier entry hides later ones with the same
    // id.
    const auto type = std::find_if(types.begin(), types.end(),
                                   [id](const auto& t) { return t->GetID() == id; });
    if (type == types.end())
        return;
    m_concrete = MakeConcrete((*type)->GetClass());
    if (m_concrete)
        m_concrete->m_id = id;
}

VkResultValue::~VkResultValue() = default;

VkQuantity* VkResultValue::MakeQuantity()
{
    return m_concrete ? m_concrete->MakeQuantity() : nullptr;
}

std::string VkResultValue::GetStrChar(int kind)
{
    return m_concrete ? m_concrete->GetStrChar(kind) : std::string();
}

void VkResultValue::Register(VkResultValueType* type)
{
    if (type)
        Registry().emplace_back(type);
}

void VkResultValue::RegisterSequence(VkResultValueTypeSequence* sequence)
{
    const std::unique_ptr<VkResultValueTypeSequence> owned(sequence);
    if (!owned)
        return;
    const CRuntimeClass* cls = owned->GetFirst().GetClass();
    const uint64_t last = owned->GetLast().GetID();
    // The counter has 64 bits: with a last id of 0xFFFFFFFF, a 32-bit one would wrap to 0 and
    // never end the loop.
    for (uint64_t id = owned->GetFirst().GetID(); id <= last; ++id)
        Register(new VkResultValueType(static_cast<uint32_t>(id), cls));
}

void VkResultValue::UnregisterAll()
{
    Registry().clear();
}
