/*
 * Builds a sequence as two separate end entries, one for each id, both holding the same class
 * pointer.
 */
#include "VASKO32/result/VkResultValueType.h"

ZEB_IMPLEMENT_DYNAMIC(VkResultValueType, CObject)
ZEB_IMPLEMENT_DYNAMIC(VkResultValueTypeSequence, CObject)

VkResultValueTypeSequence::VkResultValueTypeSequence(uint32_t first, uint32_t last,
                                                     const CRuntimeClass* cls)
    : m_first(std::make_unique<VkResultValueType>(first, cls)),
      m_last(std::make_unique<VkResultValueType>(last, cls))
{
}
