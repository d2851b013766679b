/*
 * Marks event texts: type 1400 gets the "_EVENT" ending, type 400 none.
 */
#include "KORPROJECT/results/KorBaseResVal.h"

ZEB_IMPLEMENT_SERIAL(KorBaseResVal, VkBaseResultValue, CRuntimeClass::kNoSchema)

std::string KorBaseResVal::WithEventSuffix(const std::string& text) const
{
    return IsEvent() ? text + "_EVENT" : text;
}
