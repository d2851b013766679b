/*
 * Carries out GDI-style drawing calls on a QPainter. Logical coordinates are turned into device
 * pixels before they reach the painter, and measured text sizes are converted back to logical
 * units. The selected pen, brush and font are translated anew for the calls that use them, so a
 * changed selection or mapping takes effect at the next call. MoveTo and LineTo share a current
 * position, which is kept in logical coordinates.
 */
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/gdi/Pen.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr const char* kDialogFace = "MS Sans Serif";
// Bitmap faces Windows never draws below their smallest size, the dialog font.
constexpr const char* kBitmapDialogFaces[] = {kDialogFace, "MS Shell Dlg", "System"};

bool IsBitmapDialogFace(const char* face)
{
    const QLatin1StringView name(face);
    return std::any_of(std::begin(kBitmapDialogFaces), std::end(kBitmapDialogFaces), [&](const char* known) {
        return name.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0;
    });
}

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

// Centring wins over right alignment when both flags are set. The vertical flags count only
// together with DT_SINGLELINE; other text starts at the top.
Qt::Alignment AlignmentOf(uint32_t flags)
{
    Qt::Alignment align = flags & DT_CENTER ? Qt::AlignHCenter : flags & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (!(flags & DT_SINGLELINE)) return align | Qt::AlignTop;
    return align | (flags & DT_VCENTER ? Qt::AlignVCenter : flags & DT_BOTTOM ? Qt::AlignBottom : Qt::AlignTop);
}

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Restores the painter's composition mode when it goes.
class CompositionScope {
public:
    CompositionScope(QPainter* painter, QPainter::CompositionMode mode)
        : m_painter(painter), m_saved(painter->compositionMode())
    {
        m_painter->setCompositionMode(mode);
    }
    ~CompositionScope() { m_painter->setCompositionMode(m_saved); }
    CompositionScope(const CompositionScope&) = delete;
    CompositionScope& operator=(const CompositionScope&) = delete;

private:
    QPainter* m_painter;
    QPainter::CompositionMode m_saved;
};

}  // namespace

QtPainterDC::QtPainterDC(QPainter* painter) : m_painter(painter), m_defaultFont(painter->font())
{
    // This is a copy of the painter's font as it was at construction, so the setFont calls made
    // while drawing do not change the fallback.
    m_defaultFont.setStyleStrategy(QFont::NoAntialias);
    // The mapping is applied before the painter is called; a transform left on the painter would
    // apply on top of it.
    m_painter->setWorldTransform(QTransform());
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, false);
}

int QtPainterDC::GetDeviceCaps(int index) const
{
    const QPaintDevice* device = m_painter->device();
    switch (index) {
    case HORZRES: return device->width();
    case VERTRES: return device->height();
    case HORZSIZE: return device->widthMM();
    case VERTSIZE: return device->heightMM();
    case LOGPIXELSX: return device->logicalDpiX();
    case LOGPIXELSY: return device->logicalDpiY();
    default: return 0;
    }
}

// Negative heights are the character height, positive ones the cell height.
QFont QtPainterDC::CurrentFont() const
{
    const CFont* font = GetCurrentFont();
    if (!font || !font->IsCreated()) return m_defaultFont;
    const LOGFONT& lf = font->GetLogFont();
    QFont qfont = m_defaultFont;
    // The dialogs' "MS Sans Serif" stands for the application's font.
    if (lf.lfFaceName[0] && std::strcmp(lf.lfFaceName, kDialogFace) != 0)
        qfont.setFamily(plat::Cp1252ToQString(lf.lfFaceName));
    // A weight of 0 keeps the default font's weight; others are held within 100 to 900.
    if (lf.lfWeight > 0) qfont.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    qfont.setItalic(lf.lfItalic);
    qfont.setUnderline(lf.lfUnderline);
    qfont.setStrikeOut(lf.lfStrikeOut);
    if (lf.lfHeight != 0) {
        // Qt rejects a pixel size of 0, so a height that scales down to nothing still gives one
        // pixel.
        const int pixels = std::max(1, LengthToDevice(std::abs(lf.lfHeight), true));
        qfont.setPixelSize(pixels);
        if (lf.lfHeight > 0) {
            // The cell is measured with the height taken as character size, then the size is
            // scaled so that the cell fits: for 20 pixels whose cell measures 25, 20 * 20 / 25
            // gives 16.
            const double cell = QFontMetricsF(qfont, m_painter->device()).height();
            if (cell > 0) qfont.setPixelSize(std::max(1, Round(pixels * pixels / cell)));
        }
        // Applied last, so that the cell correction cannot push such a face below the default
        // size. With a default of 13 pixels, a request for 8 gives 13 and one for 16 stays 16.
        if (IsBitmapDialogFace(lf.lfFaceName))
            qfont.setPixelSize(std::max(qfont.pixelSize(), DefaultFontPixels()));
    }
    return qfont;
}

// The painter's own font in device pixels; a point size counts at the device's resolution.
int QtPainterDC::DefaultFontPixels() const
{
    // A font set in points reports a pixel size of -1 and is converted instead: 9 points at 96 dpi
    // are 9 * 96 / 72 = 12 pixels.
    if (m_defaultFont.pixelSize() > 0) return m_defaultFont.pixelSize();
    return Round(m_defaultFont.pointSizeF() * m_painter->device()->logicalDpiY() / 72.0);
}

QRect QtPainterDC::ToDevice(const CRect& rect) const
{
    CRect r = rect;
    LPtoDP(&r);
    // Mapping can swap the edges, as when the logical y axis points up, so they are put in order
    // afterwards.
    r.NormalizeRect();
    // QRect's corner points are inclusive while CRect leaves out right and bottom: 10 to 20
    // becomes pixels 10 to 19, width 10. An empty rectangle stays empty, which Rectangle and
    // Ellipse test for.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

CPoint QtPainterDC::MoveTo(int x, int y)
{
    return std::exchange(m_position, CPoint(x, y));
}

QPen QtPainterDC::CurrentPen() const
{
    const CPen* pen = GetCurrentPen();
    if (!pen || !pen->IsCreated()) return QPen(Qt::black, 0);
    // Width 0 is Qt's cosmetic pen, one device pixel at any scale; only widths above 1 follow the
    // mapping.
    const int width = pen->GetWidth() > 1 ? LengthToDevice(pen->GetWidth(), false) : 0;
    QPen qpen(ToQColor(pen->GetColor()), width);
    // Dash lengths count in pen widths, so dots and gaps grow with the pen.
    if (pen->GetStyle() == PS_DOT) qpen.setDashPattern({1, 1});
    return qpen;
}

bool QtPainterDC::CurrentBrush(QColor* color) const
{
    const CBrush* brush = GetCurrentBrush();
    // Without a created brush, shapes are filled white; only a null brush leaves them unfilled.
    if (!brush || !brush->IsCreated()) {
        *color = Qt::white;
        return true;
    }
    *color = ToQColor(brush->GetColor());
    return !brush->IsNull();
}

// The end point is left out: the line stops one step short along its longer axis.
bool QtPainterDC::LineTo(int x, int y)
{
    CPoint ends[2] = {m_position, {x, y}};
    LPtoDP(ends, 2);
    // Moved before the early returns, so that even a line too short to draw advances the position.
    m_position = {x, y};
    const int dx = ends[1].x - ends[0].x;
    const int dy = ends[1].y - ends[0].y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) return true;
    m_painter->setPen(CurrentPen());
    const QPointF start(ends[0].x, ends[0].y);
    // With the end point left out, a line of one step is just its starting pixel.
    if (steps == 1) {
        m_painter->drawPoint(start);
        return true;
    }
    // For 10 across and 5 down there are 10 steps, so both distances shrink to 9/10 and the line
    // ends at 9 across and 4.5 down.
    const double shorter = double(steps - 1) / steps;
    m_painter->drawLine(QLineF(start, start + QPointF(dx * shorter, dy * shorter)));
    return true;
}

bool QtPainterDC::Rectangle(int left, int top, int right, int bottom)
{
    const QRect box = ToDevice(CRect(left, top, right, bottom));
    if (box.isEmpty()) return true;
    QColor fill;
    if (CurrentBrush(&fill)) m_painter->fillRect(box, fill);
    m_painter->setPen(CurrentPen());
    m_painter->setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so both
    // shrink by one to keep the frame inside the box.
    m_painter->drawRect(box.adjusted(0, 0, -1, -1));
    return true;
}

bool QtPainterDC::Ellipse(int left, int top, int right, int bottom)
{
    const QRect box = ToDevice(CRect(left, top, right, bottom));
    if (box.isEmpty()) return true;
    QColor fill;
    m_painter->setBrush(CurrentBrush(&fill) ? QBrush(fill) : QBrush(Qt::NoBrush));
    m_painter->setPen(CurrentPen());
    m_painter->drawEllipse(QRectF(box).adjusted(0, 0, -2, -2));  // an aliased outline covers its far edge too
    // The brush would otherwise stay on the painter and fill shapes drawn later.
    m_painter->setBrush(Qt::NoBrush);
    return true;
}

void QtPainterDC::FillRect(const CRect& rect, const CBrush* brush)
{
    // Unlike in the shape methods, a missing brush paints nothing here.
    if (!brush || !brush->IsCreated() || brush->IsNull()) return;
    m_painter->fillRect(ToDevice(rect), ToQColor(brush->GetColor()));
}

void QtPainterDC::InvertRect(const CRect& rect)
{
    // XOR with white flips the colour bits, so inverting the same area twice brings its colours
    // back.
    const CompositionScope xorMode(m_painter, QPainter::RasterOp_SourceXorDestination);
    m_painter->fillRect(ToDevice(rect), Qt::white);
}

const QImage* QtPainterDC::Image() const
{
    QPaintDevice* device = m_painter->device();
    // The device type is checked first because the static cast itself verifies nothing.
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

bool QtPainterDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop)
{
    auto* from = dynamic_cast<QtPainterDC*>(source);
    const QImage* image = from ? from->Image() : nullptr;
    // Other sources and raster operations are refused before anything is drawn.
    if (!image || (rop != SRCCOPY && rop != SRCINVERT)) return false;
    const QRect target = ToDevice(CRect(CPoint(x, y), CSize(width, height)));
    // The source maps its rectangle with its own mapping, so the two may differ in pixel size;
    // drawImage then scales.
    const QRect origin = from->ToDevice(CRect(CPoint(xSrc, ySrc), CSize(width, height)));
    // The Source mode overwrites the target's pixels, alpha included, instead of blending over
    // them.
    const CompositionScope mode(m_painter, rop == SRCCOPY ? QPainter::CompositionMode_Source
                                                          : QPainter::RasterOp_SourceXorDestination);
    m_painter->drawImage(target, *image, origin);
    return true;
}

bool QtPainterDC::TextOut(int x, int y, const std::string& text)
{
    const QFont font = CurrentFont();
    const QFontMetricsF metrics(font, m_painter->device());
    const QString qtext = plat::Cp1252ToQString(text);
    CPoint at(x, y);
    LPtoDP(&at);
    if (GetBkMode() == OPAQUE)
        m_painter->fillRect(QRectF(at.x, at.y, metrics.horizontalAdvance(qtext), metrics.height()),
                            ToQColor(GetBkColor()));
    m_painter->setFont(font);
    m_painter->setPen(ToQColor(GetTextColor()));
    // The given point is the top left of the text, but Qt draws from the baseline, hence the added
    // ascent.
    m_painter->drawText(QPointF(at.x, at.y + metrics.ascent()), qtext);
    return true;
}

int QtPainterDC::DrawText(const std::string& text, CRect* rect, uint32_t flags)
{
    int qtFlags = static_cast<int>(AlignmentOf(flags));
    if (flags & DT_WORDBREAK) qtFlags |= Qt::TextWordWrap;
    if (flags & DT_NOCLIP) qtFlags |= Qt::TextDontClip;
    m_painter->setFont(CurrentFont());
    m_painter->setPen(ToQColor(GetTextColor()));
    const QString qtext = plat::Cp1252ToQString(text);
    const QRect box = ToDevice(*rect);
    // The background covers only the part of the text's bounds inside the box, even when DT_NOCLIP
    // lets the text run beyond it.
    if (GetBkMode() == OPAQUE)
        m_painter->fillRect(m_painter->boundingRect(box, qtFlags, qtext) & box, ToQColor(GetBkColor()));
    QRect drawn;
    m_painter->drawText(box, qtFlags, qtext, &drawn);
    return LengthToLogical(drawn.height(), true);
}

void QtPainterDC::FillRect(const CRect& rect)
{
    m_painter->fillRect(ToDevice(rect), Qt::white);
}

bool QtPainterDC::StretchBitmap(const CRect& rect, const CBitmap& bitmap)
{
    if (bitmap.IsEmpty()) return false;
    // This constructor wraps the bitmap's pixels without copying them; the image is gone before
    // the caller's bitmap can be.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                       QImage::Format_ARGB32);
    m_painter->drawImage(ToDevice(rect), image);
    return true;
}

CSize QtPainterDC::GetTextExtent(const std::string& text) const
{
    // Uses the font that drawing would use, and rounds to whole device pixels before converting to
    // logical units.
    const QFontMetricsF metrics(CurrentFont(), m_painter->device());
    return {LengthToLogical(Round(metrics.horizontalAdvance(plat::Cp1252ToQString(text))), false),
            LengthToLogical(Round(metrics.height()), true)};
}

TEXTMETRIC QtPainterDC::GetTextMetrics() const
{
    const QFontMetricsF metrics(CurrentFont(), m_painter->device());
    return {LengthToLogical(Round(metrics.height()), true),
            LengthToLogical(Round(metrics.averageCharWidth()), false)};
}
