/*
 * Keeps the column stops as unsigned numbers in a list that grows on demand, and hands them out as
 * a plain int array for the drawing calls.
 */
#include "WVS/print/TabList.h"

ZEB_IMPLEMENT_SERIAL(TabList, CObject, CRuntimeClass::kNoSchema)

TabList::TabList(int count, const int* stops, int offset) : m_offset(offset)
{
    if (stops && count > 0) m_stops.assign(stops, stops + count);
}

TabList& TabList::operator=(const TabList& other)
{
    m_stops = other.m_stops;
    return *this;
}

int TabList::GetTab(int index) const
{
    if (index < 0 || index >= GetNrOfTabs()) return -1;
    return static_cast<int>(m_stops[index]);
}

bool TabList::Reach(int index)
{
    if (index < 0) return false;
    if (index >= GetNrOfTabs()) m_stops.resize(index + 1, 0);
    return true;
}

void TabList::SetConstantTab(int index, uint32_t position)
{
    if (Reach(index)) m_stops[index] = position;
}

void TabList::SetExtendingTab(int index, uint32_t position)
{
    if (!Reach(index) || m_stops[index] >= position) return;
    const uint32_t shift = position - m_stops[index];
    // Stops 50, 100, 150 with index 1 moved to 120 become 50, 120, 170, so later columns keep
    // their width.
    for (size_t i = index; i < m_stops.size(); ++i) m_stops[i] += shift;
}

TabList::operator int*()
{
    // Frees the array of the former conversion, so a pointer from it must not be kept across
    // calls.
    m_cache.reset();
    if (m_stops.empty()) return nullptr;
    m_cache = std::make_unique<int[]>(m_stops.size());
    for (size_t i = 0; i < m_stops.size(); ++i) m_cache[i] = static_cast<int>(m_stops[i]);
    return m_cache.get();
}
