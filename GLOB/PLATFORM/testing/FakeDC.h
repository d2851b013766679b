#pragma once

#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/gdi/DC.h"
#include "PLATFORM/gdi/Font.h"

#include <optional>

#include <string>
#include <vector>

namespace plat::testing {

// A drawing surface with fixed metrics for layout tests: every character is
// charWidth logical units wide and every text, also the empty one, textHeight
// high, whatever the font. It records each drawing call with its logical
// coordinates and the font selected at the time.
class FakeDC : public CDC {
public:
    struct Pen {
        int style, width;
        COLORREF color;
    };
    struct Brush {
        bool null;
        COLORREF color;
    };
    struct Call {
        std::string op;
        std::vector<int> args;
        std::string text;
        const CFont* font = nullptr;  // may be gone after the call
        std::optional<LOGFONT> logFont;  // the font's record as it was
        // The pen and brush selected at the time, as they were; none for the
        // device's default.
        std::optional<Pen> pen;
        std::optional<Brush> brush;
        COLORREF textColor = 0;
        // "Op(a,b,...)" or "Op(a,b,...,text)" for tables of expected calls.
        std::string Str() const;
    };

    FakeDC(int charWidth = 10, int textHeight = 100);

    // Printable area in device pixels and the device's pixels per inch.
    void SetPrintableArea(int width, int height, int pixelsPerInch = 254);

    int GetDeviceCaps(int index) const override;
    CPoint MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool TextOut(int x, int y, const std::string& text) override;
    int DrawText(const std::string& text, CRect* rect, uint32_t flags) override;
    void FillRect(const CRect& rect) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    // Recorded as "FillRect(l,t,r,b,colour)"; nothing for the null brush.
    void FillRect(const CRect& rect, const CBrush* brush) override;
    void InvertRect(const CRect& rect) override;
    // Recorded as "BitBlt(x,y,w,h,xSrc,ySrc,rop)"; any source is taken.
    bool BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop) override;
    using CDC::Ellipse;
    using CDC::FillRect;
    using CDC::Rectangle;
    bool StretchBitmap(const CRect& rect, const CBitmap& bitmap) override;
    CSize GetTextExtent(const std::string& text) const override;
    TEXTMETRIC GetTextMetrics() const override;

    std::vector<Call> calls;
    // The calls as strings, optionally only those of one operation.
    std::vector<std::string> Ops(const std::string& only = {}) const;

private:
    void Record(const std::string& op, std::vector<int> args, const std::string& text = {});

    int m_charWidth;
    int m_textHeight;
    int m_width = 2100;
    int m_height = 2970;
    int m_pixelsPerInch = 254;
    CPoint m_position;
};

}  // namespace plat::testing
