/*
 * Supplies the defaults for result kinds that override neither virtual method.
 */
#include "VASKO32/result/VkBaseResultValue.h"

ZEB_IMPLEMENT_SERIAL(VkBaseResultValue, CObject, CRuntimeClass::kNoSchema)

VkQuantity* VkBaseResultValue::MakeQuantity()
{
    return nullptr;
}

std::string VkBaseResultValue::GetStrChar(int)
{
    return {};
}
