/*
 * Stands in for a real device in tests: drawing calls go through Record, which stores the
 * operation, its coordinates and a copy of the selected drawing state in the calls list. Measuring
 * functions answer from the fixed metrics and record nothing. Ops then turns the list into strings
 * that a test compares with its expected table.
 */
#include "PLATFORM/testing/FakeDC.h"

#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/gdi/Pen.h"

namespace plat::testing {

std::string FakeDC::Call::Str() const
{
    // "TextOut" with 10, 20 and "Hi" gives "TextOut(10,20,Hi)"; an empty text adds no comma.
    std::string s = op + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + std::to_string(args[i]);
    if (!text.empty()) s += (args.empty() ? "" : ",") + text;
    return s + ")";
}

FakeDC::FakeDC(int charWidth, int textHeight) : m_charWidth(charWidth), m_textHeight(textHeight) {}

void FakeDC::SetPrintableArea(int width, int height, int pixelsPerInch)
{
    m_width = width;
    m_height = height;
    m_pixelsPerInch = pixelsPerInch;
}

int FakeDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case HORZRES: return m_width;
    case VERTRES: return m_height;
    // Pixels to whole millimetres, multiplied first to keep precision and rounded down: 2480
    // pixels at 300 per inch give 2099 tenths, so 209. The resolution must not be 0.
    case HORZSIZE: return m_width * 254 / m_pixelsPerInch / 10;
    case VERTSIZE: return m_height * 254 / m_pixelsPerInch / 10;
    case LOGPIXELSX:
    case LOGPIXELSY: return m_pixelsPerInch;
    default: return 0;
    }
}

void FakeDC::Record(const std::string& op, std::vector<int> args, const std::string& text)
{
    const CFont* font = GetCurrentFont();
    std::optional<LOGFONT> logFont;
    // The font's record is copied because the font object may be destroyed before the test looks
    // at the call; the pen and brush are copied by value for the same reason.
    if (font) logFont = font->GetLogFont();
    std::optional<Pen> pen;
    if (const CPen* p = GetCurrentPen()) pen = Pen{p->GetStyle(), p->GetWidth(), p->GetColor()};
    std::optional<Brush> brush;
    if (const CBrush* b = GetCurrentBrush()) brush = Brush{b->IsNull(), b->GetColor()};
    calls.push_back({op, std::move(args), text, font, logFont, pen, brush, GetTextColor()});
}

CPoint FakeDC::MoveTo(int x, int y)
{
    // LineTo moves the position too, so after a line this returns the line's end point.
    const CPoint previous = m_position;
    m_position = {x, y};
    Record("MoveTo", {x, y});
    return previous;
}

bool FakeDC::LineTo(int x, int y)
{
    m_position = {x, y};
    Record("LineTo", {x, y});
    return true;
}

bool FakeDC::TextOut(int x, int y, const std::string& text)
{
    Record("TextOut", {x, y}, text);
    return true;
}

int FakeDC::DrawText(const std::string& text, CRect* rect, uint32_t flags)
{
    // The rectangle is only read, whatever the flags ask for, and the fixed text height is
    // returned even for text of several lines.
    Record("DrawText", {rect->left, rect->top, rect->right, rect->bottom, static_cast<int>(flags)}, text);
    return m_textHeight;
}

void FakeDC::FillRect(const CRect& rect)
{
    Record("FillRect", {rect.left, rect.top, rect.right, rect.bottom});
}

bool FakeDC::Rectangle(int left, int top, int right, int bottom)
{
    Record("Rectangle", {left, top, right, bottom});
    return true;
}

bool FakeDC::Ellipse(int left, int top, int right, int bottom)
{
    Record("Ellipse", {left, top, right, bottom});
    return true;
}

void FakeDC::FillRect(const CRect& rect, const CBrush* brush)
{
    // A missing brush is treated like the null brush: nothing is recorded. The colour as fifth
    // number tells this call from the plain FillRect.
    if (brush && !brush->IsNull())
        Record("FillRect", {rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(brush->GetColor())});
}

void FakeDC::InvertRect(const CRect& rect)
{
    Record("InvertRect", {rect.left, rect.top, rect.right, rect.bottom});
}

bool FakeDC::BitBlt(int x, int y, int width, int height, CDC* /*source*/, int xSrc, int ySrc, uint32_t rop)
{
    Record("BitBlt", {x, y, width, height, xSrc, ySrc, static_cast<int>(rop)});
    return true;
}

bool FakeDC::StretchBitmap(const CRect& rect, const CBitmap& bitmap)
{
    // An empty bitmap fails and leaves no call behind.
    if (bitmap.IsEmpty()) return false;
    Record("StretchBitmap", {rect.left, rect.top, rect.right, rect.bottom, bitmap.Width(), bitmap.Height()});
    return true;
}

CSize FakeDC::GetTextExtent(const std::string& text) const
{
    // Counts bytes, not glyphs: with the default metrics "abc" is 30 wide and 100 high.
    return {static_cast<int>(text.size()) * m_charWidth, m_textHeight};
}

TEXTMETRIC FakeDC::GetTextMetrics() const
{
    return {m_textHeight, m_charWidth};
}

std::vector<std::string> FakeDC::Ops(const std::string& only) const
{
    std::vector<std::string> out;
    for (const Call& call : calls)
        if (only.empty() || call.op == only) out.push_back(call.Str());
    return out;
}

}  // namespace plat::testing
