#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/gdi/DC.h"

#include <QFont>
#include <QPen>

class QImage;
class QPainter;

// A drawing surface on a QPainter over any paint device (printer, PDF,
// preview, image). It maps logical to device coordinates itself and paints
// with an identity transform, so text stays upright under MM_LOMETRIC. Texts
// are Windows-1252 bytes. Nothing is antialiased, so lines and frames fall on
// whole pixels as the displays expect.
class ZEB_EXPORT QtPainterDC : public CDC {
public:
    // The painter must be active on its device for the surface's life.
    explicit QtPainterDC(QPainter* painter);

    // HORZRES/VERTRES: the printable area in device pixels; HORZSIZE/VERTSIZE in millimetres.
    int GetDeviceCaps(int index) const override;
    CPoint MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool TextOut(int x, int y, const std::string& text) override;
    int DrawText(const std::string& text, CRect* rect, uint32_t flags) override;
    void FillRect(const CRect& rect) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    void FillRect(const CRect& rect, const CBrush* brush) override;
    void InvertRect(const CRect& rect) override;
    // The source must be a QtPainterDC over a QImage (a memory surface).
    bool BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop) override;
    using CDC::Ellipse;
    using CDC::FillRect;
    using CDC::Rectangle;
    bool StretchBitmap(const CRect& rect, const CBitmap& bitmap) override;
    CSize GetTextExtent(const std::string& text) const override;
    TEXTMETRIC GetTextMetrics() const override;

private:
    // The selected font at device size, or the painter's font for none.
    QFont CurrentFont() const;
    int DefaultFontPixels() const;
    QRect ToDevice(const CRect& rect) const;
    // The selected pen, or the default one.
    QPen CurrentPen() const;
    // The selected brush's colour; false for the null brush.
    bool CurrentBrush(QColor* color) const;
    // The image this surface paints on, or null.
    const QImage* Image() const;

    QPainter* m_painter;
    QFont m_defaultFont;
    CPoint m_position;
};
