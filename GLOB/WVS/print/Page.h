#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "PLATFORM/geometry/Geometry.h"
#include "WVS/print/BorderLine.h"

#include <functional>
#include <memory>
#include <vector>

class CDC;
class EscCmdSet;
class TabList;

// The line printer's lines and shared tab lists; the vectors own them and
// their addresses stay put, so pages may point into them.
using LineList = std::vector<std::unique_ptr<Line>>;
using TabListList = std::vector<std::unique_ptr<TabList>>;

// One page of a report: a run of the printer's lines between copies of the
// header and the footer.
class ZEB_EXPORT Page : public CObject {
    ZEB_DECLARE_CLASS(Page)
public:
    Page(int number, const CRect& rect, const BorderLine& header, const BorderLine& footer,
         Line* startLine, Line* endLine);
    ~Page() override;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    int GetNr() const { return m_number; }
    void SetNr(int number) { m_number = number; }
    Line* GetStartLine() const { return m_start; }
    void SetStartLine(Line* line) { m_start = line; }
    Line* GetEndLine() const { return m_end; }
    void SetEndLine(Line* line) { m_end = line; }
    BorderLine* GetHeader() const { return m_header.get(); }
    BorderLine* GetFooter() const { return m_footer.get(); }
    int SetHeader(const BorderLine& header);
    int SetFooter(const BorderLine& footer);
    const CRect& GetRect() const { return m_rect; }
    int GetLineCount() const { return m_count; }

    // 1 when header, footer and every line of the page are placed and counted.
    int IsFormatted(const LineList& lines) const;
    // Fills the page from start; 0 when start is not in the list.
    int GatherLines(CDC* dc, const LineList& lines, Line* start);
    // Gives the page-number escape ('&' 'P') this page's number.
    void SetEscValues(EscCmdSet* escapes) const;
    // Expands the escapes of header, footer and lines; 0 when the start line is not in the list.
    int Expand(const LineList& lines);
    // Sets the border lines' stops and lets the page's lines widen the shared
    // tab lists; returns the list that carries on to the next page, or null
    // when the start line is not in the list.
    TabList* CalcTabs(CDC* dc, const CRect& outputRect, const LineList& lines, TabList* current,
                      TabListList* tabLists, int tabOffset);
    // Draws the page; 0 (nothing drawn) when it is not formatted.
    int Print(CDC* dc, const LineList& lines);

protected:
    Page();

private:
    // Calls f for each line from the start line through the end line (or the
    // end of the list); false when the start line is not in the list.
    bool ForEachLine(const LineList& lines, const std::function<void(Line&)>& f) const;

    int m_number = 0;
    CRect m_rect;
    std::unique_ptr<BorderLine> m_header;
    std::unique_ptr<BorderLine> m_footer;
    Line* m_start = nullptr;
    Line* m_end = nullptr;
    int m_count = 0;
};
