#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include "PLATFORM/gdi/Bitmap.h"
#include "PLATFORM/gdi/Font.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

Qt::Alignment AlignmentOf(uint32_t flags)
{
    Qt::Alignment align = flags & DT_CENTER ? Qt::AlignHCenter : flags & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (!(flags & DT_SINGLELINE)) return align | Qt::AlignTop;
    return align | (flags & DT_VCENTER ? Qt::AlignVCenter : flags & DT_BOTTOM ? Qt::AlignBottom : Qt::AlignTop);
}

}  // namespace

QtPainterDC::QtPainterDC(QPainter* painter) : m_painter(painter), m_defaultFont(painter->font())
{
    m_painter->setWorldTransform(QTransform());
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
    if (lf.lfFaceName[0]) qfont.setFamily(plat::Cp1252ToQString(lf.lfFaceName));
    if (lf.lfWeight > 0) qfont.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    qfont.setItalic(lf.lfItalic);
    qfont.setUnderline(lf.lfUnderline);
    qfont.setStrikeOut(lf.lfStrikeOut);
    if (lf.lfHeight != 0) {
        const int pixels = std::max(1, LengthToDevice(std::abs(lf.lfHeight), true));
        qfont.setPixelSize(pixels);
        if (lf.lfHeight > 0) {
            const double cell = QFontMetricsF(qfont, m_painter->device()).height();
            if (cell > 0) qfont.setPixelSize(std::max(1, Round(pixels * pixels / cell)));
        }
    }
    return qfont;
}

QRect QtPainterDC::ToDevice(const CRect& rect) const
{
    CRect r = rect;
    LPtoDP(&r);
    r.NormalizeRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

CPoint QtPainterDC::MoveTo(int x, int y)
{
    return std::exchange(m_position, CPoint(x, y));
}

bool QtPainterDC::LineTo(int x, int y)
{
    CPoint ends[2] = {m_position, {x, y}};
    LPtoDP(ends, 2);
    m_painter->drawLine(ends[0].x, ends[0].y, ends[1].x, ends[1].y);
    m_position = {x, y};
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
        m_painter->fillRect(QRectF(at.x, at.y, metrics.horizontalAdvance(qtext), metrics.height()), Qt::white);
    m_painter->setFont(font);
    m_painter->drawText(QPointF(at.x, at.y + metrics.ascent()), qtext);
    return true;
}

int QtPainterDC::DrawText(const std::string& text, CRect* rect, uint32_t flags)
{
    int qtFlags = static_cast<int>(AlignmentOf(flags));
    if (flags & DT_WORDBREAK) qtFlags |= Qt::TextWordWrap;
    if (flags & DT_NOCLIP) qtFlags |= Qt::TextDontClip;
    m_painter->setFont(CurrentFont());
    QRect drawn;
    m_painter->drawText(ToDevice(*rect), qtFlags, plat::Cp1252ToQString(text), &drawn);
    return LengthToLogical(drawn.height(), true);
}

void QtPainterDC::FillRect(const CRect& rect)
{
    m_painter->fillRect(ToDevice(rect), Qt::white);
}

bool QtPainterDC::StretchBitmap(const CRect& rect, const CBitmap& bitmap)
{
    if (bitmap.IsEmpty()) return false;
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                       QImage::Format_ARGB32);
    m_painter->drawImage(ToDevice(rect), image);
    return true;
}

CSize QtPainterDC::GetTextExtent(const std::string& text) const
{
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
