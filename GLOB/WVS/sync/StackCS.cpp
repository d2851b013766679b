/*
 * Counts this object's own enters of the section, so that the destructor can undo what is left.
 */
#include "WVS/sync/StackCS.h"

CStackCS::CStackCS(CCriticalSection& section) : m_section(&section)
{
    Lock();
}

CStackCS::~CStackCS()
{
    while (m_count > 0)
        Unlock();
}

void CStackCS::Lock()
{
    m_section->Lock();
    ++m_count;
}

void CStackCS::Unlock()
{
    if (m_count <= 0)
        return;
    m_section->Unlock();
    --m_count;
}
