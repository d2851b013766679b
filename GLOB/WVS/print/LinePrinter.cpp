/*
 * Keeps copies of report lines and cuts them into pages that are measured, aligned and drawn on
 * demand. PrintPage starts a chain in fixed order: CalcTabs calls Expand, which calls
 * DivideInPages, so tab stops are measured on expanded text. Pages are only appended, while
 * expansion and tab lists are redone for all pages each time. Pages point at the lines, which are
 * never removed here.
 */
#include "WVS/print/LinePrinter.h"

#include "PLATFORM/gdi/DC.h"
#include "WVS/print/TabList.h"

#include <algorithm>
#include <utility>

ZEB_IMPLEMENT_SERIAL(LinePrinter, CObject, CRuntimeClass::kNoSchema)

LinePrinter::LinePrinter() = default;

LinePrinter::LinePrinter(CDC* dc) : m_dc(dc)
{
    if (m_dc) {
        m_outputRect = {0, 0, m_dc->GetDeviceCaps(HORZRES), m_dc->GetDeviceCaps(VERTRES)};
        m_dc->DPtoLP(&m_outputRect);
    }
}

LinePrinter::~LinePrinter() = default;

// Pages copy the header when they are made, so a later call reaches only pages not yet divided.
int LinePrinter::SetHeader(const Line& line)
{
    m_header = std::make_unique<BorderLine>(line);
    return 1;
}

int LinePrinter::SetFooter(const Line& line)
{
    m_footer = std::make_unique<BorderLine>(line);
    return 1;
}

int LinePrinter::AddLine(const Line& line)
{
    m_lines.push_back(line.Clone());
    return 1;
}

int LinePrinter::SetOutputRect(const CRect& rect)
{
    m_outputRect = rect;
    return 1;
}

int LinePrinter::SetTabOffset(int offset)
{
    return std::exchange(m_tabOffset, offset);
}

Page* LinePrinter::GetPage(int number) const
{
    for (const auto& page : m_pages)
        if (page->GetNr() == number) return page.get();
    return nullptr;
}

// The output rectangle clipped to the printable area, or the whole area
// when they do not meet.
CRect LinePrinter::PageRect() const
{
    const CRect printable(0, 0, m_dc->GetDeviceCaps(HORZRES), m_dc->GetDeviceCaps(VERTRES));
    CRect output = m_outputRect;
    m_dc->LPtoDP(&output);
    // Edges in reverse order, as an upward y axis can give, would look empty to IntersectRect.
    output.NormalizeRect();
    CRect rect;
    if (!rect.IntersectRect(printable, output)) rect = printable;
    m_dc->DPtoLP(&rect);
    return rect;
}

int LinePrinter::DivideInPages()
{
    if (!m_dc || m_lines.empty()) return m_pages.empty() ? 0 : m_pages.back()->GetNr();
    auto after = [this](const Line* line) -> Line* {
        const auto it = std::find_if(m_lines.begin(), m_lines.end(), [line](const auto& l) { return l.get() == line; });
        return it == m_lines.end() || it + 1 == m_lines.end() ? nullptr : (it + 1)->get();
    };
    int number = 1;
    Line* start = m_lines.front().get();
    if (!m_pages.empty()) {
        number = m_pages.back()->GetNr() + 1;
        // The last page is not refilled: with three pages done, a line added afterwards starts
        // page 4.
        start = after(m_pages.back()->GetEndLine());
    }
    const BorderLine none;
    while (start) {
        auto page = std::make_unique<Page>(number++, PageRect(), m_header ? *m_header : none,
                                           m_footer ? *m_footer : none, start, start);
        page->GatherLines(m_dc, m_lines, start);
        start = after(page->GetEndLine());
        m_pages.push_back(std::move(page));
    }
    return m_pages.empty() ? 0 : m_pages.back()->GetNr();
}

int LinePrinter::Expand()
{
    DivideInPages();
    for (const auto& page : m_pages)
        if (!page->Expand(m_lines)) return 0;
    return 1;
}

void LinePrinter::CalcTabs(int tabOffset)
{
    Expand();
    // The lines still point at the lists freed here; Page::CalcTabs gives each its new list before
    // measuring it.
    m_tabLists.clear();
    m_tabLists.push_back(std::make_unique<TabList>(tabOffset));
    TabList* current = m_tabLists.back().get();
    for (const auto& page : m_pages)
        current = page->CalcTabs(m_dc, m_outputRect, m_lines, current, &m_tabLists, tabOffset);
}

int LinePrinter::PrintPage(int number)
{
    // Covers all pages even to print one, since a wide cell on page 3 can move the columns of page
    // 1.
    CalcTabs(m_tabOffset);
    Page* page = GetPage(number);
    return page ? page->Print(m_dc, m_lines) : 0;
}
