/*
 * Gives indicator tests several ways to look at a control. Shown hosts it in a widget so that its
 * pixels can be rendered and compared as colour strings, Texts and TextCall search the calls kept
 * by a fake device context, and TextFontRecorder is a paint device whose engine keeps text and
 * discards the other drawing. The recorder owns both the list and the engine that fills it, so the
 * texts can still be read after painting has ended.
 */
#include "KORPROJECT/indicators/tests/IndicatorTestSupport.h"

#include <QFontInfo>
#include <QPaintEngine>

#include <cstdio>

namespace indicators::testing {
namespace {

class TextRecordingEngine : public QPaintEngine {
public:
    // Claiming all features leaves QPainter no reason to emulate any of them before it calls the
    // engine.
    explicit TextRecordingEngine(std::vector<TextFontRecorder::Text>* texts) : QPaintEngine(AllFeatures), m_texts(texts)
    {
    }
    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& /*state*/) override {}
    void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
    void drawPath(const QPainterPath& /*path*/) override {}
    void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
    void drawTextItem(const QPointF& /*p*/, const QTextItem& item) override
    {
        // QFontInfo reports the size of the font actually matched, in pixels even where the font
        // was set in points.
        m_texts->push_back({item.text().toStdString(), QFontInfo(item.font()).pixelSize()});
    }
    Type type() const override { return User; }

private:
    std::vector<TextFontRecorder::Text>* m_texts;
};

}  // namespace

// The engine gets the address of m_texts, which is declared before it and therefore outlives it.
TextFontRecorder::TextFontRecorder(int width, int height)
    : m_width(width), m_height(height), m_engine(std::make_unique<TextRecordingEngine>(&m_texts))
{
}

// Deleting the engine needs the complete QPaintEngine type, which is included here.
TextFontRecorder::~TextFontRecorder() = default;

QPaintEngine* TextFontRecorder::paintEngine() const
{
    return m_engine.get();
}

int TextFontRecorder::metric(PaintDeviceMetric metric) const
{
    constexpr int kDpi = 96;
    switch (metric) {
    case PdmWidth: return m_width;
    case PdmHeight: return m_height;
    // An inch is 25.4 mm, held as 254 / 10 to stay in integers: 960 pixels give 960 * 254 / 960 =
    // 254 mm.
    case PdmWidthMM: return m_width * 254 / (10 * kDpi);
    case PdmHeightMM: return m_height * 254 / (10 * kDpi);
    case PdmNumColors: return 0x7FFFFFFF;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return kDpi;
    case PdmDevicePixelRatio: return 1;
    // Fixed-point form of the ratio 1.
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}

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
    // Takes the control's current size, so a resize after construction shows in the next image.
    QImage image(m_control->size(), QImage::Format_RGB32);
    image.fill(Qt::gray);
    m_control->render(&image);
    return image;
}

std::string PixelAt(const QImage& image, int x, int y)
{
    // Seven characters and the terminating zero; the mask below drops the alpha byte, which would
    // need two more.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", image.pixel(x, y) & 0xFFFFFFu);
    return text;
}

bool HasColor(const QImage& image, const CRect& area, const std::string& color)
{
    // Right and bottom are exclusive, so an empty rectangle yields false.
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
    // The first match wins, and the pointer stays valid only while dc.calls is unchanged.
    for (const auto& call : dc.calls)
        if ((call.op == "TextOut" || call.op == "DrawText") && call.text == text) return &call;
    return nullptr;
}

}  // namespace indicators::testing
