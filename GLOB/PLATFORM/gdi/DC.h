#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/gdi/Color.h"
#include "PLATFORM/geometry/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class CBitmap;
class CBrush;
class CFont;
class CPen;

// Mapping modes: MM_TEXT is one device pixel per unit with y down,
// MM_LOMETRIC 0.1 mm per unit with y up.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;

// GetDeviceCaps indices.
constexpr int HORZSIZE = 4;     // printable width in millimetres
constexpr int VERTSIZE = 6;     // printable height in millimetres
constexpr int HORZRES = 8;      // printable width in device pixels
constexpr int VERTRES = 10;     // printable height in device pixels
constexpr int LOGPIXELSX = 88;  // device pixels per inch
constexpr int LOGPIXELSY = 90;

// Background modes for text.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText flags that the drawing surfaces honour; other bits are ignored.
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOCLIP = 0x0100;

// BitBlt raster operations.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCINVERT = 0x00660046;  // source XOR destination

struct TEXTMETRIC {
    int32_t tmHeight = 0;
    int32_t tmAveCharWidth = 0;
};

// A drawing surface in logical units. The backends draw (a Qt paint device,
// a recording fake for tests); mapping and tabbed text are the same for all
// and live here.
class ZEB_EXPORT CDC {
public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // MM_TEXT or MM_LOMETRIC; returns the previous mode, 0 for any other mode.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    virtual int GetDeviceCaps(int index) const = 0;

    void LPtoDP(CPoint* points, int count = 1) const;
    void LPtoDP(CRect* rect) const;
    void DPtoLP(CPoint* points, int count = 1) const;
    void DPtoLP(CRect* rect) const;

    virtual CPoint MoveTo(int x, int y) = 0;  // returns the previous position
    // Draws with the selected pen and leaves out the end point.
    virtual bool LineTo(int x, int y) = 0;
    int SetBkMode(int mode);  // returns the previous mode
    int GetBkMode() const { return m_bkMode; }
    // Null stands for the device's default font; returns the previous font.
    CFont* SelectObject(CFont* font);
    CFont* GetCurrentFont() const { return m_font; }
    // Null stands for the device's default pen (black, solid, one pixel) and
    // brush (white); each returns the previous one.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CPen* GetCurrentPen() const { return m_pen; }
    CBrush* GetCurrentBrush() const { return m_brush; }
    // Text colour and the background of opaque text; return the previous one.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }

    // Outline with the pen, inside filled with the brush; the right and
    // bottom edge are left out.
    virtual bool Rectangle(int left, int top, int right, int bottom) = 0;
    bool Rectangle(const CRect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    // The ellipse that fills the box, drawn like a rectangle.
    virtual bool Ellipse(int left, int top, int right, int bottom) = 0;
    bool Ellipse(const CRect& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    // Fills with the brush; the null brush fills nothing.
    virtual void FillRect(const CRect& rect, const CBrush* brush) = 0;
    // Inverts every colour inside the rectangle.
    virtual void InvertRect(const CRect& rect) = 0;
    // Copies width × height from (xSrc, ySrc) of the source to (x, y) with
    // SRCCOPY or SRCINVERT; false for another operation or a source this
    // surface cannot read.
    virtual bool BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop) = 0;

    // Draws text with the top-left of its cell at (x, y).
    virtual bool TextOut(int x, int y, const std::string& text) = 0;
    // Draws text into a rectangle with DT_ flags; returns the height drawn.
    virtual int DrawText(const std::string& text, CRect* rect, uint32_t flags) = 0;
    // Fills the rectangle white.
    virtual void FillRect(const CRect& rect) = 0;
    // Stretches the whole bitmap into the rectangle; false for an empty bitmap.
    virtual bool StretchBitmap(const CRect& rect, const CBitmap& bitmap) = 0;

    virtual CSize GetTextExtent(const std::string& text) const = 0;
    virtual TEXTMETRIC GetTextMetrics() const = 0;

    // Tab rules: no stops puts one every 8 average character widths, one stop
    // repeats at that distance, more are taken as given. Stops count from the
    // tab origin; a tab moves to the first stop right of the current position,
    // and beyond the last stop it advances by the width of one blank.
    CSize GetTabbedTextExtent(const std::string& text, int stopCount, const int* stops) const;
    CSize TabbedTextOut(int x, int y, const std::string& text, int stopCount, const int* stops,
                        int tabOrigin);

protected:
    // Scale of logical lengths to device lengths, without the y sign.
    int LengthToDevice(int length, bool vertical) const;
    int LengthToLogical(int length, bool vertical) const;

private:
    struct TabbedCell {
        int offset;  // from the text's start
        std::string text;
    };
    // Splits text at its tabs and places each cell; start is the text's
    // distance from the tab origin. Returns the extent of the whole text.
    CSize LayoutTabbed(const std::string& text, int stopCount, const int* stops, int start,
                       std::vector<TabbedCell>* cells) const;

    int m_mapMode = MM_TEXT;
    int m_bkMode = OPAQUE;
    CFont* m_font = nullptr;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(0xFF, 0xFF, 0xFF);
};
