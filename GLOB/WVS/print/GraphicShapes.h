#pragma once

#include "WVS/print/GraphicObject.h"

#include <string>

// A straight line from the box's first corner to its second.
class ZEB_EXPORT VkGLine : public VkGObject {
public:
    VkGLine(float x1, float y1, float x2, float y2);
    void Draw(CDC* dc, CRect* rect) override;
};

// A horizontal line across the whole width at height y.
class ZEB_EXPORT VkGHLine : public VkGLine {
public:
    explicit VkGHLine(float y) : VkGLine(0, y, 1, y) {}
};

// A vertical line over the whole height at x.
class ZEB_EXPORT VkGVLine : public VkGLine {
public:
    explicit VkGVLine(float x) : VkGLine(x, 0, x, 1) {}
};

// The outline of the box, not filled.
class ZEB_EXPORT VkGRectangle : public VkGObject {
public:
    VkGRectangle() = default;
    VkGRectangle(float x1, float y1, float x2, float y2);
    void Draw(CDC* dc, CRect* rect) override;
};

// A text inside the box, drawn with DT_ flags (default 37: single line, centred both ways).
class ZEB_EXPORT VkGText : public VkGObject {
public:
    static constexpr uint32_t kDefaultFormat = 37;

    explicit VkGText(const std::string& text);
    VkGText(float x1, float y1, float x2, float y2, const std::string& text, uint32_t format);
    void Draw(CDC* dc, CRect* rect) override;

private:
    std::string m_text;
    uint32_t m_format = kDefaultFormat;
};
