#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "PLATFORM/geometry/Geometry.h"
#include "WVS/print/Page.h"

#include <memory>

class CDC;

// Prints a report, a list of lines, on a drawing surface: divides it into
// pages with a header and a footer, lines up the columns of lines sharing a
// tab set across all pages, and fills in the page numbers.
class ZEB_EXPORT LinePrinter : public CObject {
    ZEB_DECLARE_CLASS(LinePrinter)
public:
    // The output rectangle starts as the surface's whole printable area.
    explicit LinePrinter(CDC* dc);
    ~LinePrinter() override;
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    int SetHeader(const Line& line);
    int SetFooter(const Line& line);
    // Keeps a copy; the caller keeps its line.
    int AddLine(const Line& line);
    // In logical units of the surface.
    int SetOutputRect(const CRect& rect);
    int SetTabOffset(int offset);  // returns the previous offset
    const CRect& GetOutputRect() const { return m_outputRect; }
    // The lines added so far, in order.
    const LineList& GetLines() const { return m_lines; }

    int GetNrOfPages() { return DivideInPages(); }
    Page* GetPage(int number) const;
    // Pages the lines that no page holds yet; returns the number of pages.
    int DivideInPages();
    // Divides, then expands the escapes of every page; 0 when a page fails.
    int Expand();
    // Recomputes every tab list of the report.
    void CalcTabs(int tabOffset);
    // 0 for a page that does not exist or is not formatted.
    int PrintPage(int number);

protected:
    LinePrinter();

private:
    CRect PageRect() const;

    CDC* m_dc = nullptr;
    LineList m_lines;
    std::vector<std::unique_ptr<Page>> m_pages;
    TabListList m_tabLists;
    std::unique_ptr<BorderLine> m_header;
    std::unique_ptr<BorderLine> m_footer;
    CRect m_outputRect;
    int m_tabOffset = 1;
};
