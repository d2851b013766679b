#include "WVS/print/Line.h"

#include "PLATFORM/gdi/DC.h"
#include "WVS/print/EscCmd.h"
#include "WVS/print/TabList.h"

#include <algorithm>

ZEB_IMPLEMENT_SERIAL(Line, CObject, CRuntimeClass::kNoSchema)

Line::Line() = default;

Line::Line(const char* text, LineAttribute attribute)
    : m_attribute(attribute), m_text(text ? text : ""), m_expanded(m_text)
{
}

Line::Line(const Line& other)
    : CObject(other),
      m_tabs(other.m_tabs),
      m_attribute(other.m_attribute),
      m_text(other.m_text),
      m_expanded(other.m_expanded),
      m_vOffset(other.m_vOffset),
      m_formatted(other.m_formatted),
      m_font(other.m_font),
      m_fontSet(other.m_fontSet)
{
}

Line& Line::operator=(const Line& other)
{
    if (this != &other) {
        m_tabs = other.m_tabs;
        m_attribute = other.m_attribute;
        m_text = other.m_text;
        m_expanded = other.m_expanded;
        m_vOffset = other.m_vOffset;
        m_formatted = other.m_formatted;
        m_font = other.m_font;
        m_fontSet = other.m_fontSet;
    }
    return *this;
}

Line::~Line() = default;

std::unique_ptr<Line> Line::Clone() const
{
    return std::make_unique<Line>(*this);
}

void Line::SetFont(const LOGFONT* font)
{
    if (!font) return;
    m_font = *font;
    m_fontSet = 1;
}

Line::FontSelection::FontSelection(const Line& line, CDC* dc) : m_dc(dc)
{
    if (!line.m_fontSet || !dc) return;
    m_font.CreateFontIndirect(&line.m_font);
    m_previous = dc->SelectObject(&m_font);
    m_selected = true;
}

Line::FontSelection::~FontSelection()
{
    if (m_selected) m_dc->SelectObject(m_previous);
}

int Line::NthCharPos(const std::string& text, int n, char c)
{
    if (n < 1) return -1;
    size_t pos = std::string::npos;
    for (int i = 0; i < n; ++i) {
        pos = text.find(c, pos == std::string::npos ? 0 : pos + 1);
        if (pos == std::string::npos) return -1;
    }
    return static_cast<int>(pos);
}

int Line::GetNrOfTabs() const
{
    return static_cast<int>(std::count(m_text.begin(), m_text.end(), '\t'));
}

CSize Line::TabbedExtent(CDC* dc, const std::string& text, TabList& tabs, int count)
{
    const int* stops = tabs;
    const int all = tabs.GetNrOfTabs();
    return dc->GetTabbedTextExtent(text, count < 0 ? all : std::min(count, all), stops);
}

// Up to the n-th tab: its left part alone (plain for the first cell, else
// with the stops before it); without an n-th tab (or one at the very start)
// the whole text.
CSize Line::GetTabbedTextExtent(CDC* dc, int n, TabList& tabs)
{
    if (!dc) return {};
    FontSelection font(*this, dc);
    const int p = NthCharPos(m_expanded, n, '\t');
    if (p < 1) {
        if (m_expanded.find('\t') != std::string::npos) return TabbedExtent(dc, m_expanded, tabs);
        return dc->GetTextExtent(m_expanded);
    }
    const std::string left = m_expanded.substr(0, p);
    if (n == 1) return dc->GetTextExtent(left);
    return TabbedExtent(dc, left, tabs, n - 1);
}

// With a tab list the width is that of the whole text, so that a centred
// line with tabs is centred on what is printed; the height is the extent's.
CSize Line::Size(CDC* dc)
{
    if (!dc) return {};
    if (!m_tabs) return dc->GetTextExtent(m_expanded);
    const CSize upToLastTab = GetTabbedTextExtent(dc, GetNrOfTabs(), *m_tabs);
    FontSelection font(*this, dc);
    return {TabbedExtent(dc, m_expanded, *m_tabs).cx, upToLastTab.cy};
}

void Line::CalcTabs(CDC* dc)
{
    if (!m_tabs || !dc) return;
    for (int n = 1; NthCharPos(m_expanded, n, '\t') > 0; ++n) {
        const int width = GetTabbedTextExtent(dc, n, *m_tabs).cx;
        m_tabs->SetExtendingTab(n - 1, static_cast<uint32_t>(std::max(0, width + m_tabs->GetOffset())));
    }
}

CSize Line::Print(CDC* dc, int x, int y)
{
    if (!dc) return {};
    FontSelection font(*this, dc);
    const int* stops = m_tabs ? static_cast<int*>(*m_tabs) : nullptr;
    const int count = m_tabs ? m_tabs->GetNrOfTabs() : 0;
    return dc->TabbedTextOut(x, y, m_expanded, count, stops, x);
}

EscCmdSet* Line::InquireEscCmds()
{
    if (!m_escapes) m_escapes = std::make_unique<EscCmdSet>();
    m_escapes->Clear();
    for (size_t i = 0; i + 1 < m_text.size(); ++i)
        if (m_text[i] == '&') m_escapes->Add(EscCmd(m_text[i + 1]));
    return m_escapes.get();
}

// An '&' whose character has no value is plain text: it is copied, and the
// scan goes on with the character after it, so "R&D" stays and "&&P" gives
// '&' and the page number.
const std::string& Line::Expand()
{
    m_expanded.clear();
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == '&' && i + 1 < m_text.size() && m_escapes) {
            const EscCmd* cmd = m_escapes->GetRef(EscCmd(m_text[i + 1]));
            if (cmd && !cmd->GetValue().empty()) {
                m_expanded += cmd->GetValue();
                ++i;
                continue;
            }
        }
        m_expanded += m_text[i];
    }
    return m_expanded;
}
