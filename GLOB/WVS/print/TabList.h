#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

// Tab stops in logical units from a line's start, shared by the lines of one
// tab set so that their cells line up in columns.
class ZEB_EXPORT TabList : public CObject {
    ZEB_DECLARE_CLASS(TabList)
public:
    explicit TabList(int offset = 1) : m_offset(offset) {}
    TabList(const TabList& other) : CObject(other), m_stops(other.m_stops), m_offset(other.m_offset) {}
    TabList(int count, const int* stops, int offset);
    ~TabList() override = default;
    // Replaces the stops with the other list's; the offset stays.
    TabList& operator=(const TabList& other);

    int GetTab(int index) const;  // -1 outside the list
    int GetNrOfTabs() const { return static_cast<int>(m_stops.size()); }
    // The gap added behind the widest cell of each column.
    int GetOffset() const { return m_offset; }

    // Both append stops of 0 until the index exists.
    void SetConstantTab(int index, uint32_t position);
    // Moves the stop right to the position, and every later stop by the same
    // distance; a stop already at or beyond it stays.
    void SetExtendingTab(int index, uint32_t position);

    // The stops as an array kept by the list until the next conversion; null
    // when there are none.
    operator int*();

private:
    bool Reach(int index);

    std::unique_ptr<int[]> m_cache;
    std::vector<uint32_t> m_stops;
    int m_offset;
};
