#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <memory>

// Which class, derived from VkBaseResultValue and creatable by name, serves
// a result-value id.
class ZEB_EXPORT VkResultValueType : public CObject {
    ZEB_DECLARE_CLASS(VkResultValueType)
public:
    VkResultValueType(uint32_t id, const CRuntimeClass* cls) : m_id(id), m_class(cls) {}

    uint32_t GetID() const { return m_id; }
    const CRuntimeClass* GetClass() const { return m_class; }

private:
    uint32_t m_id;
    const CRuntimeClass* m_class;
};

// A run of ids from first to last, inclusive, served by one class.
class ZEB_EXPORT VkResultValueTypeSequence : public CObject {
    ZEB_DECLARE_CLASS(VkResultValueTypeSequence)
public:
    VkResultValueTypeSequence(uint32_t first, uint32_t last, const CRuntimeClass* cls);

    const VkResultValueType& GetFirst() const { return *m_first; }
    const VkResultValueType& GetLast() const { return *m_last; }

private:
    std::unique_ptr<VkResultValueType> m_first;
    std::unique_ptr<VkResultValueType> m_last;
};
