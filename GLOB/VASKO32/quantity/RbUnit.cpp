#include "VASKO32/quantity/RbUnit.h"

ZEB_IMPLEMENT_SERIAL(RbUnit, CObject, 1)

RbUnit::RbUnit(const char* longName, const char* shortName, double factor, double offset)
    : m_shortName(shortName ? shortName : ""), m_longName(longName ? longName : ""),
      m_factor(factor), m_offset(offset)
{
}
