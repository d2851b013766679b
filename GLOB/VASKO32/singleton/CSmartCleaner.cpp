#include "VASKO32/singleton/CSmartCleaner.h"

#include "PLATFORM/archive/Object.h"

CSmartCleaner::~CSmartCleaner()
{
    // Cleared first: the object's destructor may look at this cleaner.
    CObject* object = m_object;
    m_object = nullptr;
    delete object;
}
