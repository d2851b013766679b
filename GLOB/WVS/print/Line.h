#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/geometry/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

class CDC;
class EscCmdSet;
class TabList;

// Attribute bits of a print line; other bits are carried and ignored.
using LineAttribute = uint32_t;
constexpr LineAttribute kLineNewPage = 0x10;   // begins the next page
constexpr LineAttribute kLineNewTabSet = 0x100;  // starts a new shared tab list
constexpr LineAttribute kLineCentred = 0x200;  // centred between the page edges

// One printed line: tab-separated cells, '&' escapes, an optional font of
// its own and extra space below it.
class ZEB_EXPORT Line : public CObject {
    ZEB_DECLARE_CLASS(Line)
public:
    Line();
    Line(const char* text, LineAttribute attribute);
    // Copies share the tab list but start without an escape set.
    Line(const Line& other);
    Line& operator=(const Line& other);
    ~Line() override;

    virtual std::unique_ptr<Line> Clone() const;
    // Extent in logical units; (0, 0) without a surface.
    virtual CSize Size(CDC* dc);
    virtual void SetTabs(TabList* tabs) { m_tabs = tabs; }
    // Widens the tab list so that every cell of the line fits before its stop.
    virtual void CalcTabs(CDC* dc);
    virtual void SetVOffset(int offset) { m_vOffset = offset; }
    virtual int GetVOffset() const { return m_vOffset; }
    // Draws with the top-left at (x, y) and returns the extent drawn.
    virtual CSize Print(CDC* dc, int x, int y);

    int IsAttribute(LineAttribute bits) const { return (m_attribute & bits) != 0; }
    void SetAttribute(LineAttribute attribute) { m_attribute = attribute; }
    int IsFormatted() const { return m_formatted; }
    void SetFormatted(int formatted) { m_formatted = formatted; }
    void SetFont(const LOGFONT* font);
    int IsFontAlreadySet() const { return m_fontSet; }

    const std::string& GetText() const { return m_text; }
    const std::string& GetExpandedText() const { return m_expanded; }
    TabList* GetTabs() const { return m_tabs; }

    // Index of the n-th (from 1) occurrence of c, or -1.
    static int NthCharPos(const std::string& text, int n, char c);
    // Tab characters of the unexpanded text.
    int GetNrOfTabs() const;
    // Extent of the expanded text up to its n-th tab (see the .cpp).
    CSize GetTabbedTextExtent(CDC* dc, int n, TabList& tabs);

    // Rebuilds the line's escape set from the text; the line keeps it.
    EscCmdSet* InquireEscCmds();
    // Replaces every escape whose command has a value; the rest stays as written.
    const std::string& Expand();

protected:
    // Selects the line's own font, if it has one, while it lives.
    class FontSelection {
    public:
        FontSelection(const Line& line, CDC* dc);
        ~FontSelection();
        FontSelection(const FontSelection&) = delete;
        FontSelection& operator=(const FontSelection&) = delete;

    private:
        CDC* m_dc;
        CFont m_font;
        CFont* m_previous = nullptr;
        bool m_selected = false;
    };

    // The tab list's stops, clipped to count (all when count < 0).
    static CSize TabbedExtent(CDC* dc, const std::string& text, TabList& tabs, int count = -1);

    TabList* m_tabs = nullptr;

private:
    LineAttribute m_attribute = 0;
    std::unique_ptr<EscCmdSet> m_escapes;
    std::string m_text;
    std::string m_expanded;
    int m_vOffset = 0;
    int m_formatted = 0;
    LOGFONT m_font;
    int m_fontSet = 0;
};
