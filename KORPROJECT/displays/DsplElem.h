#pragma once

#include "KORPROJECT/displays/DsplComp.h"

#include <string>
#include <vector>

// A saved state of a display element's scaling.
struct CScalings {
    int num, den, xOff, yOff;
};

// A leaf of a display tree, the base of the indicator controls: display type,
// text, and the scaling from the control's logical drawing to its pixels.
class DsplElem : public DsplComp {
public:
    DsplElem() = default;

    // 0..5: the controls read it as decimals or a decimal exponent.
    int SetDisplayType(int type) override;
    int SetText(const char* text) override;
    int GetDisplayType() const { return m_displayType; }
    const std::string& GetText() const { return m_text; }

    int ScaleX(int v) const;
    int ScaleY(int v) const;
    int Scale(int v) const;
    void SetMargin(int percent);
    void SetLogicalSize(int w, int h);
    // Fits the logical drawing into the client area inside the frame, keeping
    // its aspect ratio and the margin, centred.
    void ComputeScaling();
    // Saves the scaling, then takes each argument that is not -1.
    void PushScaling(int num, int den, int xOff, int yOff);
    int PopScaling();
    // value is the number times 10^decimals; at most five digit positions.
    // Returns the length written.
    int FormatNumber(double value, int decimals, std::string& out) const;

    void SetComplementMode(int on) { m_complementMode = on; }
    CScalings GetScaling() const { return {m_num, m_den, m_xOff, m_yOff}; }

protected:
    int m_displayType = 0;
    std::string m_text;  // any length: labels hold "device name: channel description"
    std::vector<CScalings> m_scalingStack;
    int m_num = 1;
    int m_den = 1;
    int m_xOff = 0;
    int m_yOff = 0;
    int m_logicalWidth = 0;
    int m_logicalHeight = 0;
    int m_marginPercent = 0;
    int m_complementMode = 0;
};
