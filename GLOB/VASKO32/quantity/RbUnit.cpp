/*
 * Sets up a unit, turning null names into empty texts, and archives it; storing and loading must
 * keep the same field order or old archives become unreadable.
 */
#include "VASKO32/quantity/RbUnit.h"

#include "PLATFORM/archive/Archive.h"

ZEB_IMPLEMENT_SERIAL(RbUnit, CObject, 1)

RbUnit::RbUnit(const char* longName, const char* shortName, double factor, double offset)
    : m_shortName(shortName ? shortName : ""), m_longName(longName ? longName : ""),
      m_factor(factor), m_offset(offset)
{
}

void RbUnit::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
        ar << m_shortName << m_longName << m_factor << m_offset;
    else
        ar >> m_shortName >> m_longName >> m_factor >> m_offset;
}
