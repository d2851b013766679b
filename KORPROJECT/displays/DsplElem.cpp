/*
 * Turns an element's client area into a scaling factor and offsets, and its numbers into text.
 * ComputeScaling divides by the logical size, so SetLogicalSize must have set one first; ScaleX,
 * ScaleY and Scale then use the result. PushScaling and PopScaling bracket a temporary change.
 * SetLogicalSize and ComputeScaling both empty the stack, so neither may run between a push and
 * its pop.
 */
#include "KORPROJECT/displays/DsplElem.h"

#include "PLATFORM/geometry/MulDiv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kDisplayTypes = 6;
constexpr double kEps = std::numeric_limits<double>::epsilon();

}  // namespace

int DsplElem::SetDisplayType(int type)
{
    if (type < 0 || type >= kDisplayTypes) return 0;
    if (type == m_displayType) return 1;
    m_displayType = type;
    Invalidate();
    return 1;
}

int DsplElem::SetText(const char* text)
{
    m_text = text ? text : "";
    Invalidate();
    return 1;
}

int DsplElem::ScaleX(int v) const { return MulDiv(v, m_num, m_den) + m_xOff; }
int DsplElem::ScaleY(int v) const { return MulDiv(v, m_num, m_den) + m_yOff; }
int DsplElem::Scale(int v) const { return MulDiv(v, m_num, m_den); }

void DsplElem::SetMargin(int percent)
{
    m_marginPercent = percent;
    Invalidate();
}

void DsplElem::SetLogicalSize(int w, int h)
{
    m_logicalWidth = w;
    m_logicalHeight = h;
    m_scalingStack.clear();
    m_num = m_den = 1;
}

void DsplElem::ComputeScaling()
{
    const int b = 2 * std::abs(m_border);
    m_scalingStack.clear();
    const CRect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    // The height limits the width too: a 200 by 100 client with no border and a square logical
    // size gives min(200, 100) = 100, and a 10 percent margin then leaves 90.
    const int fitW = std::min(w - b, MulDiv(h - b, m_logicalWidth, m_logicalHeight));
    m_num = MulDiv(fitW, 100 - m_marginPercent, 100);
    m_den = m_num;
    const int scaledH = MulDiv(m_num, m_logicalHeight, m_logicalWidth);
    m_xOff = (w - m_num) / 2;
    m_yOff = (h - scaledH) / 2;
}

void DsplElem::PushScaling(int num, int den, int xOff, int yOff)
{
    m_scalingStack.push_back({m_num, m_den, m_xOff, m_yOff});
    if (num != -1) m_num = num;
    if (den != -1) m_den = den;
    if (xOff != -1) m_xOff = xOff;
    if (yOff != -1) m_yOff = yOff;
}

int DsplElem::PopScaling()
{
    if (m_scalingStack.empty()) return 0;
    const CScalings saved = m_scalingStack.back();
    m_scalingStack.pop_back();
    m_num = saved.num;
    m_den = saved.den;
    m_xOff = saved.xOff;
    m_yOff = saved.yOff;
    return 1;
}

// Takes one digit per pass, from the 10000 position down, and cuts off what is left below 1
// without rounding. With decimals 2, 12345 gives "123.45" and 5 gives "0.05".
int DsplElem::FormatNumber(double value, int decimals, std::string& out) const
{
    out.clear();
    double work = value;
    if (m_complementMode) {
        const double base = decimals >= 0 && decimals <= 5 ? std::pow(10.0, decimals) : 1.0;
        // Zero has no complement here: out stays empty and the length is 0. Otherwise, with
        // decimals 2, 30 becomes 100 - 30 = 70 and prints as "0.7".
        if (std::fabs(value) < kEps) return 0;
        work = value >= kEps ? base - value : -base - value;
    }
    if (work < 0) {
        work = -work;
        out += "-";
    }
    bool started = false;
    bool integerPart = true;
    bool written = false;
    double d = 10000;
    int i = 0;
    do {
        const double q = std::trunc(work / d);
        if (decimals == 5 - i) {
            if (!started) out += "0";
            if (value != 0) out += ".";
            integerPart = false;
            written = true;
        }
        if (q != 0 || started || (!integerPart && std::fabs(work) > kEps)) {
            char digit[32];
            std::snprintf(digit, sizeof digit, "%.0f", q);  // more than one digit only past five positions
            out += digit;
            started = written = true;
        }
        work -= q * d;
        d = std::trunc(d / 10);
        ++i;
    } while (std::fabs(work) > kEps && d != 0);
    // The loop ends as soon as nothing is left, so integer zeros still due are added here: 12000
    // with decimals 0 stops after "12" and gets "000". Trailing decimal zeros are left out: 12340
    // with decimals 2 gives "123.4".
    if (integerPart && std::fabs(value) > kEps)
        for (; i < 5 - decimals; ++i) {
            out += "0";
            written = true;
        }
    if (!written) out += "0";
    return static_cast<int>(out.size());
}
