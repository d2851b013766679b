#pragma once

#include "WVS/print/Line.h"
#include "WVS/print/TabList.h"

// A page header or footer: left, centred and right-aligned parts separated
// by tabs. Unlike a plain line it owns its tab list.
class ZEB_EXPORT BorderLine : public Line {
    ZEB_DECLARE_CLASS(BorderLine)
public:
    BorderLine() = default;
    explicit BorderLine(const char* text) : Line(text, 0) {}
    // Copies start without a tab list of their own.
    explicit BorderLine(const Line& line);
    BorderLine(const BorderLine& other);
    // Assigns the Line part and gives up the tab list held so far.
    BorderLine& operator=(const Line& other);
    BorderLine& operator=(const BorderLine& other) { return *this = static_cast<const Line&>(other); }
    ~BorderLine() override;

    std::unique_ptr<Line> Clone() const override;
    // Deletes the tab list held so far and takes the new one.
    void SetTabs(TabList* tabs) override;

    using Line::CalcTabs;
    // Stops that place the parts within width: one tab centres the part after
    // it; two tabs centre the middle part and right-align the last one.
    TabList CalcTabs(CDC* dc, int width);
};
