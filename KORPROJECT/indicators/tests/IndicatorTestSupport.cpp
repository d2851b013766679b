#include "KORPROJECT/indicators/tests/IndicatorTestSupport.h"

#include <cstdio>

namespace indicators::testing {

Shown::Shown(DsplComp* control, int width, int height) : m_control(control)
{
    m_host.resize(width + 20, height + 20);
    control->SetHostWindow(&m_host);
    control->SetRect(CRect(0, 0, width, height));
    control->Create();
    control->Show();
}

QImage Shown::Render()
{
    QImage image(m_control->size(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    m_control->render(&image);
    return image;
}

std::string PixelAt(const QImage& image, int x, int y)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", image.pixel(x, y) & 0xFFFFFFu);
    return text;
}

bool HasColor(const QImage& image, const CRect& area, const std::string& color)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (PixelAt(image, x, y) == color) return true;
    return false;
}

std::vector<std::string> Texts(const plat::testing::FakeDC& dc)
{
    std::vector<std::string> texts;
    for (const auto& call : dc.calls)
        if ((call.op == "TextOut" || call.op == "DrawText") && !call.text.empty()) texts.push_back(call.text);
    return texts;
}

const plat::testing::FakeDC::Call* TextCall(const plat::testing::FakeDC& dc, const std::string& text)
{
    for (const auto& call : dc.calls)
        if ((call.op == "TextOut" || call.op == "DrawText") && call.text == text) return &call;
    return nullptr;
}

}  // namespace indicators::testing
