/*
 * Paints a status bar whose panes each have their own colours, font and optionally moving text.
 * The pane descriptions, matched to the panes by index, hold the look and the current text offset.
 * SetPaneColors starts or stops the timer, each tick repaints the bar, and DrawPane advances the
 * offset as it draws. Both the bar and each pane are drawn into memory images first and then
 * copied, so half-drawn states do not reach the screen.
 */
#include "KORPROJECT/displays/ColorStatusBar.h"

#include "KORPROJECT/displays/SysColors.h"
#include "PLATFORM/gdi/Brush.h"
#include "PLATFORM/gdi/Pen.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

constexpr COLORREF kDisabledText = RGB(0x80, 0x80, 0x80);

void Line(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

// Top and left edge in one colour, bottom and right one pixel inside the
// rectangle in the other.
void PaneFrame(CDC* dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    CPen first(PS_SOLID, 1, topLeft);
    CPen second(PS_SOLID, 1, bottomRight);
    CPen* old = dc->SelectObject(&first);
    Line(dc, r.left, r.top, r.right, r.top);
    Line(dc, r.left, r.top, r.left, r.bottom);
    dc->SelectObject(&second);
    Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom);
    // The pens are local, so the old one must be back in the DC before they are destroyed.
    dc->SelectObject(old);
}

}  // namespace

CStatusPaneInfo::CStatusPaneInfo(COLORREF background, COLORREF textColor, std::unique_ptr<CFont> font,
                                 bool ownBackground, bool transparentText)
    : m_background(background),
      m_textColor(textColor),
      m_font(std::move(font)),
      m_ownBackground(ownBackground),
      m_transparentText(transparentText)
{
}

CColorStatusBar::CColorStatusBar(QWidget* parent) : CStatusBar(parent)
{
    LOGFONT lf;
    lf.lfHeight = -8;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = 1;
    lf.lfPitchAndFamily = 0x24;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    m_font.CreateFontIndirect(&lf);
    // Only the period is set here; the timer starts when SetPaneColors meets a pane with running
    // text.
    m_timer.setInterval(kTimerPeriodMs);
    // Each tick moves running texts by one pixel, at once.
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { repaint(); });
}

CColorStatusBar::~CColorStatusBar()
{
    StopTimer();
}

void CColorStatusBar::AddPaneDescription(std::unique_ptr<CStatusPaneInfo> info)
{
    m_paneInfos.push_back(std::move(info));
}

CStatusPaneInfo* CColorStatusBar::GetPaneDescription(int index) const
{
    // The check lets callers pass an index without knowing how many descriptions exist;
    // SetPaneColors relies on the null result.
    if (index < 0 || index >= static_cast<int>(m_paneInfos.size())) return nullptr;
    return m_paneInfos[static_cast<size_t>(index)].get();
}

void CColorStatusBar::SetPaneColors(int index, CStatusPaneInfo* info)
{
    CStatusPaneInfo* pane = GetPaneDescription(index);
    if (!pane) return;
    if (info) {
        pane->SetBackground(info->GetBackground());
        pane->SetTextColor(info->GetTextColor());
        // Taking the font empties the description. If the same description is passed a second
        // time, the pane's font becomes null and DrawPane uses m_font.
        pane->SetFont(info->TakeFont());
    } else {
        // Without a description only the colours change; the pane keeps its font.
        pane->SetBackground(GetSysColor(COLOR_MENU));
        pane->SetTextColor(GetSysColor(COLOR_MENUTEXT));
    }
    if (pane->RunsVertically() || pane->RunsHorizontally()) {
        // Starting a running QTimer would restart its interval, so the flag guards the call.
        if (!m_timerRunning) {
            m_timer.start();
            m_timerRunning = true;
        }
    } else {
        StopTimer();
    }
}

void CColorStatusBar::SetPaneTextAndColors(int index, const std::string& text, CStatusPaneInfo* info)
{
    // An index without description changes nothing, not even the text.
    if (!GetPaneDescription(index)) return;
    SetPaneColors(index, info);
    SetPaneText(index, text, true);
    update();
}

void CColorStatusBar::StopTimer()
{
    if (!m_timerRunning) return;
    m_timer.stop();
    m_timerRunning = false;
}

bool CColorStatusBar::DestroyWindow()
{
    StopTimer();
    return CStatusBar::DestroyWindow();
}

void CColorStatusBar::paintEvent(QPaintEvent* /*event*/)
{
    QImage memory(size(), QImage::Format_RGB32);
    {
        // The inner block ends this painter before another opens on the same image; Qt allows one
        // active painter per paint device.
        QPainter memoryPainter(&memory);
        memoryPainter.setFont(font());
        QtPainterDC dc(&memoryPainter);
        CBrush face(GetSysColor(COLOR_3DFACE));
        dc.FillRect(CRect(0, 0, width(), height()), &face);
        // A pane needs both an entry in the bar and a description to be drawn, so the smaller
        // count limits the loop.
        const int panes = std::min(GetCount(), static_cast<int>(m_paneInfos.size()));
        for (int i = 0; i < panes; ++i) {
            dc.SetBkColor(m_paneInfos[static_cast<size_t>(i)]->GetBackground());
            CRect rect;
            GetItemRect(i, &rect);
            uint32_t id = 0, style = 0;
            int paneWidth = 0;
            GetPaneInfo(i, id, style, paneWidth);
            // Dark above and light below looks sunken; a pop-out pane swaps the two. Without
            // borders and without pop-out there is no frame.
            if (!(style & SBPS_NOBORDERS))
                PaneFrame(&dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            else if (style & SBPS_POPOUT)
                PaneFrame(&dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            // The content is inset by one pixel on each side, which keeps it off the frame lines.
            DrawPane(&dc, i, style, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1});
        }
    }
    QPainter painter(this);
    QtPainterDC screen(&painter);
    QPainter sourcePainter(&memory);
    QtPainterDC source(&sourcePainter);
    screen.BitBlt(0, 0, width(), height(), &source, 0, 0, SRCCOPY);
}

void CColorStatusBar::DrawPane(CDC* bar, int index, uint32_t style, const CRect& rect)
{
    if (rect.IsRectEmpty()) return;
    CStatusPaneInfo& info = *m_paneInfos[static_cast<size_t>(index)];
    QImage memory(rect.Width(), rect.Height(), QImage::Format_RGB32);
    {
        QPainter painter(&memory);
        painter.setFont(font());
        QtPainterDC dc(&painter);
        // A pane without its own background is filled with the face colour, but opaque text still
        // gets the pane's background colour behind its characters.
        CBrush fill(info.HasOwnBackground() ? info.GetBackground() : GetSysColor(COLOR_3DFACE));
        const CRect pane(0, 0, rect.Width(), rect.Height());
        dc.FillRect(pane, &fill);
        dc.SelectObject(info.GetFont() ? info.GetFont() : &m_font);
        dc.SetBkMode(info.HasTransparentText() ? TRANSPARENT : OPAQUE);
        dc.SetBkColor(info.GetBackground());
        dc.SetTextColor(style & SBPS_DISABLED ? kDisabledText : info.GetTextColor());
        CRect text = pane;
        CPoint offset = info.GetTextOffset();
        if (info.RunsVertically()) {
            text.top += offset.y;
            text.bottom += offset.y;
            // The new offset serves the next paint. In a pane 18 high the text climbs from 0 to
            // -18, where its bottom reaches 0; the offset then becomes 18 and the text enters
            // again from below.
            offset.y = text.bottom <= pane.top ? pane.Height() : offset.y - 1;
        }
        if (info.RunsHorizontally()) {
            text.left += offset.x;
            text.right += offset.x;
            // The wrap comes one step later than in the vertical case: in a pane 100 wide, offset
            // -100 gives a right edge of 0 and still moves on to -101, which wraps to 100.
            offset.x = text.right < pane.left ? pane.Width() : offset.x - 1;
        }
        info.SetTextOffset(offset);
        dc.DrawText(GetPaneText(index), &text, 0);
    }
    QPainter sourcePainter(&memory);
    QtPainterDC source(&sourcePainter);
    bar->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &source, 0, 0, SRCCOPY);
}
