/*
 * Paints a one-line title that fills its frame. Draw tries font heights through FitFontHeight,
 * writes the text centred in the largest one and inverts the result while highlighted. paintEvent
 * only wraps the widget in a device context for Draw.
 */
#include "KORPROJECT/indicators/TextCtrl.h"

#include "KORPROJECT/indicators/IndicatorText.h"
#include "KORPROJECT/indicators/TextLayout.h"
#include "PLATFORM/ui/gdi/QtPainterDC.h"

#include <QPainter>

TextCtrl::TextCtrl(const std::string& text)
{
    SetCapabilities(kCapText);
    SetLogicalSize(10, 1);
    SetMargin(0);
    m_text = text;
    SetBorder(3, 1);
}

void TextCtrl::SetHighlight(int on)
{
    if (on == m_highlighted) return;
    m_highlighted = on;
    Invalidate();
}

void TextCtrl::Draw(CDC* dc)
{
    Draw3DFrame(dc);
    ComputeScaling();
    PushScaling(-1, 100, -1, -1);
    dc->SetBkMode(TRANSPARENT);
    CRect client = ClientRect();
    CFont* oldFont = dc->GetCurrentFont();
    const int height = indicators::FitFontHeight([&](int h) {
        const auto font = indicators::ArialFont(h);
        dc->SelectObject(font.get());
        const CSize extent = dc->GetTextExtent(m_text);
        // The trial font is destroyed when the lambda returns, so the old font has to be selected
        // again first.
        dc->SelectObject(oldFont);
        return extent.cy < client.Height() && extent.cx < client.Width();
    });
    const auto font = indicators::ArialFont(height);
    dc->SelectObject(font.get());
    dc->DrawText(m_text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
    PopScaling();
    // Inversion comes last, since it flips the pixels already drawn, text included.
    if (m_highlighted) dc->InvertRect(ClientRect());
}

void TextCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QtPainterDC dc(&painter);
    Draw(&dc);
}
