/*
 * Holds one page as a run of the printer's lines, from a start to an end pointer, between its own
 * header and footer. GatherLines must come first: it sets the end, the count and the formatted
 * flags that Print checks. Expand then puts the page number into the texts, and CalcTabs measures
 * those texts to set the tab stops. The line list comes from the caller at each step; the page
 * does not own it.
 */
#include "WVS/print/Page.h"

#include "PLATFORM/gdi/DC.h"
#include "WVS/print/EscCmd.h"
#include "WVS/print/TabList.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Index of line in lines, or lines.size().
size_t IndexOf(const LineList& lines, const Line* line)
{
    const auto it = std::find_if(lines.begin(), lines.end(), [line](const auto& l) { return l.get() == line; });
    return static_cast<size_t>(it - lines.begin());
}

}  // namespace

ZEB_IMPLEMENT_SERIAL(Page, CObject, CRuntimeClass::kNoSchema)

// Made by name only: empty border lines, no lines.
Page::Page() : m_header(std::make_unique<BorderLine>()), m_footer(std::make_unique<BorderLine>()) {}

Page::Page(int number, const CRect& rect, const BorderLine& header, const BorderLine& footer,
           Line* startLine, Line* endLine)
    : m_number(number),
      m_rect(rect),
      m_header(std::make_unique<BorderLine>(header)),
      m_footer(std::make_unique<BorderLine>(footer)),
      m_start(startLine),
      m_end(endLine)
{
}

Page::~Page() = default;

int Page::SetHeader(const BorderLine& header)
{
    m_header = std::make_unique<BorderLine>(header);
    return 1;
}

int Page::SetFooter(const BorderLine& footer)
{
    m_footer = std::make_unique<BorderLine>(footer);
    return 1;
}

// If the end line is null or lies before the start, the walk runs to the end of the list.
bool Page::ForEachLine(const LineList& lines, const std::function<void(Line&)>& f) const
{
    const size_t first = IndexOf(lines, m_start);
    if (first == lines.size()) return false;
    for (size_t i = first; i < lines.size(); ++i) {
        f(*lines[i]);
        if (lines[i].get() == m_end) break;
    }
    return true;
}

int Page::IsFormatted(const LineList& lines) const
{
    if (!m_header->IsFormatted() || !m_footer->IsFormatted() || !m_start || !m_end) return 0;
    int walked = 0;
    bool allFormatted = true;
    bool endReached = false;
    ForEachLine(lines, [&](Line& line) {
        ++walked;
        allFormatted = allFormatted && line.IsFormatted();
        endReached = endReached || &line == m_end;
    });
    // The count catches start or end lines changed since gathering: five lines gathered and the
    // end moved back to the third gives 3 against 5.
    return allFormatted && endReached && walked == m_count ? 1 : 0;
}

// A line too tall for an empty page gets the page to itself; the surface
// cuts what overflows, and division always moves on.
int Page::GatherLines(CDC* dc, const LineList& lines, Line* start)
{
    const size_t first = IndexOf(lines, start);
    if (first == lines.size()) return 0;
    m_start = m_end = start;
    m_count = 0;
    int used = 0;
    for (BorderLine* border : {m_header.get(), m_footer.get()}) {
        used += border->Size(dc).cy + border->GetVOffset();
        border->SetFormatted(1);
    }
    const int limit = std::abs(m_rect.Height());
    for (size_t i = first; i < lines.size(); ++i) {
        Line* line = lines[i].get();
        // The first line is exempt, for it already begins a page; stopping there would leave a
        // page with count 0, which never prints.
        if (i > first && line->IsAttribute(kLineNewPage)) break;
        const int needed = line->Size(dc).cy + line->GetVOffset();
        // With a limit of 100 and 20 taken by the borders, lines of 30 bring the total to 50 and
        // 80; a third would make 110 and goes to the next page.
        const bool fits = used + needed <= limit;
        if (!fits && m_count > 0) break;
        used += needed;
        line->SetFormatted(1);
        ++m_count;
        m_end = line;
        if (!fits) break;
    }
    return 1;
}

void Page::SetEscValues(EscCmdSet* escapes) const
{
    if (!escapes) return;
    if (EscCmd* pageNumber = escapes->GetRef(EscCmd('P'))) pageNumber->SetValue(std::to_string(m_number));
}

int Page::Expand(const LineList& lines)
{
    auto expand = [this](Line& line) {
        // The set is rebuilt from the text, so the page number must be put in again before
        // Line::Expand reads it.
        SetEscValues(line.InquireEscCmds());
        line.Expand();
    };
    expand(*m_header);
    expand(*m_footer);
    return ForEachLine(lines, expand) ? 1 : 0;
}

TabList* Page::CalcTabs(CDC* dc, const CRect& outputRect, const LineList& lines, TabList* current,
                        TabListList* tabLists, int tabOffset)
{
    for (BorderLine* border : {m_header.get(), m_footer.get()}) {
        // Header and footer get lists of their own, so their cells do not widen the report's
        // columns; the assignment copies stops only and keeps this offset.
        auto stops = std::make_unique<TabList>(tabOffset);
        *stops = border->CalcTabs(dc, std::abs(outputRect.Width()));
        border->SetTabs(stops.release());
    }
    const bool found = ForEachLine(lines, [&](Line& line) {
        if (line.IsAttribute(kLineNewTabSet)) {
            tabLists->push_back(std::make_unique<TabList>(tabOffset));
            current = tabLists->back().get();
        }
        // The list must be set first, as Line::CalcTabs widens the one the line points at.
        line.SetTabs(current);
        line.CalcTabs(dc);
    });
    return found ? current : nullptr;
}

// Under a mapping mode with an upward y axis the page's height is negative,
// and the lines advance downward on paper all the same.
int Page::Print(CDC* dc, const LineList& lines)
{
    if (!dc || !IsFormatted(lines)) return 0;
    const int x = m_rect.left;
    const int down = m_rect.Height() < 0 ? -1 : 1;
    int y = m_rect.top;
    auto printAt = [&](Line& line, int lineX) {
        const CSize printed = line.Print(dc, lineX, y);
        y += down * printed.cy + down * line.GetVOffset();
    };
    printAt(*m_header, x);
    ForEachLine(lines, [&](Line& line) {
        const int lineX = line.IsAttribute(kLineCentred) ? x + (m_rect.Width() - line.Size(dc).cx) / 2 : x;
        printAt(line, lineX);
    });
    // Placed from the bottom edge, whatever height the lines used: bottom 800 and height 20 give
    // 780, or -800 gives -780 when y runs upward.
    m_footer->Print(dc, x, m_rect.bottom - down * m_footer->Size(dc).cy);
    return 1;
}
