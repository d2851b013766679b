/*
 * Lays out a header or footer by measuring its tab-separated parts and turning the free width into
 * tab stops. The object deletes the tab list it holds, so copying, cloning and assigning leave the
 * target without one, and two lines never delete the same list.
 */
#include "WVS/print/BorderLine.h"

#include "PLATFORM/gdi/DC.h"

#include <algorithm>

ZEB_IMPLEMENT_SERIAL(BorderLine, Line, CRuntimeClass::kNoSchema)

BorderLine::BorderLine(const Line& line) : Line(line)
{
    m_tabs = nullptr;
}

BorderLine::BorderLine(const BorderLine& other) : Line(other)
{
    m_tabs = nullptr;
}

BorderLine& BorderLine::operator=(const Line& other)
{
    if (this != &other) {
        // Must come before the base assignment, while m_tabs still points to this line's own list.
        SetTabs(nullptr);
        Line::operator=(other);
        m_tabs = nullptr;  // the other's list is not ours to delete
    }
    return *this;
}

BorderLine::~BorderLine()
{
    delete m_tabs;
}

std::unique_ptr<Line> BorderLine::Clone() const
{
    return std::make_unique<BorderLine>(*this);
}

void BorderLine::SetTabs(TabList* tabs)
{
    // Setting the list already held must do nothing, or it would be deleted and then kept.
    if (tabs == m_tabs) return;
    delete m_tabs;
    m_tabs = tabs;
}

// A part wider than the width would put its stop left of the origin; the
// stop stays at 0 instead.
TabList BorderLine::CalcTabs(CDC* dc, int width)
{
    TabList stops(1);
    const std::string& text = GetExpandedText();
    const int first = NthCharPos(text, 1, '\t');
    if (!dc || first < 1) return stops;
    FontSelection font(*this, dc);
    auto stopFor = [&](const std::string& part, int divisor) {
        // With width 600 and a part 200 wide, divisor 2 centres it at 200 and divisor 1
        // right-aligns it at 400.
        return static_cast<uint32_t>(std::max(0, (width - dc->GetTextExtent(part).cx) / divisor));
    };
    const int second = NthCharPos(text, 2, '\t');
    if (second < 0) {
        stops.SetConstantTab(0, stopFor(text.substr(first + 1), 2));
    } else {
        stops.SetConstantTab(0, stopFor(text.substr(first + 1, second - first - 1), 2));
        stops.SetConstantTab(1, stopFor(text.substr(second + 1), 1));
    }
    return stops;
}
