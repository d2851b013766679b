/*
 * Does the needle meter's arithmetic without drawing. SweepAngles fixes the angles of both range
 * ends, ScaleAngle and ValueAngle place scale marks and measured values between them, and PointAt
 * turns an angle into a pixel. PlanTicks chooses tick steps that suit the range and the pixel
 * width.
 */
#include "KORPROJECT/indicators/MeterGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace meter {
namespace {

constexpr double kAngleLimit = 5000;
// Beyond this span (in tenths) the whole-number tick steps would overflow.
constexpr double kMaxSpan = 1e15;

double Round(double x) { return std::trunc(x + 0.5); }

int ClampedAngle(int start, double offset)
{
    // Equal range bounds can give 0/0, which has no angle, so the needle stays at the start.
    // Infinite or huge offsets are clamped before the conversion to int, which could not hold
    // them.
    if (std::isnan(offset)) return start;
    return static_cast<int>(std::clamp(start + std::trunc(offset), -kAngleLimit, kAngleLimit));
}

}  // namespace

Sweep SweepAngles(int sweepDegrees)
{
    // The sweep is centred on straight up, and the minimum has the larger angle: 90 degrees give
    // 2250 on the left and 1350 on the right.
    const int start = (sweepDegrees / 2 + 180) * 10;
    return {start, start - 10 * sweepDegrees};
}

int RangeExponent(double min, double max)
{
    const double larger = std::max(std::fabs(min), std::fabs(max));
    if (larger == 0) return -1;
    // For a larger bound of 400 this is 4 - 2.6 = 1.4, cut to 1, so the scale shows 4000.
    const double n = 4 - std::log10(larger);
    return n > 0 ? static_cast<int>(n) : 0;
}

int ScaleAngle(int64_t tenths, double min, double max, Sweep sweep)
{
    return ClampedAngle(sweep.start,
                        (static_cast<double>(tenths) - 10 * min) * (sweep.end - sweep.start) / (10 * (max - min)));
}

int ValueAngle(double value, int displayType, double min, double max, Sweep sweep)
{
    const double shown = value * std::pow(10.0, displayType);
    return ClampedAngle(sweep.start, (shown - min) / (max - min) * (sweep.end - sweep.start));
}

int NeedleAngle(int angle, Sweep sweep)
{
    if (angle < sweep.end) return sweep.end - 50;
    if (angle > sweep.start) return sweep.start + 50;
    return angle;
}

CPoint PointAt(CPoint pivot, int radius, int angle)
{
    const double rad = angle * kPi / 1800;
    return {pivot.x + static_cast<int>(radius * std::sin(rad)), pivot.y + static_cast<int>(radius * std::cos(rad))};
}

CPoint LabelPosition(CPoint anchor, int angle, CSize extent)
{
    // The shift depends on the angle: at 1800 the text is centred under the anchor, at 2700 it
    // starts there, and at 900 it ends there.
    return {anchor.x - (2700 - angle) * extent.cx / 1800, anchor.y - std::abs(1800 - angle) * extent.cy / 1800};
}

TickPlan PlanTicks(double min, double max, int width, int minSpacing, bool powerFactor)
{
    TickPlan plan;
    const double span = 10 * (max - min);
    // Written as a negated comparison so that a NaN span is turned away too.
    if (width <= 0 || !(span < kMaxSpan)) return plan;
    const double u = span / (width * kPi);
    const double m = Round(minSpacing * u);
    int64_t t = m < 10 ? 10 : m < 100 ? 100 : m < 1000 ? 1000 : 10000;
    int64_t k = 1;
    // Refines the step until the range holds at least five. A span of 30 with t = 10 holds three,
    // so k becomes 2 and the step 5.
    while (!(span / static_cast<double>(t / k) >= 5)) {
        const int64_t half = t / (2 * k);
        const int64_t next = half >= 1 && span / static_cast<double>(half) >= 5 ? 2 * k : 5 * k;
        if (t / next < 1) return plan;  // a span below 0.5 has no step of at least one tenth
        k = next;
    }
    t /= k;
    int64_t j = 1;
    while (span / static_cast<double>(t * j) > 11) j *= span / static_cast<double>(2 * t * j) <= 11 ? 2 : 5;
    // Here the range holds at most eleven major steps: a span of 1000 with t = 10 takes j through
    // 5 to 10, giving major 100, medium 50 and fine 10.
    const int64_t major = t * j;
    int64_t* step = plan.step;
    step[kFine] = major / 10;
    step[kMedium] = major / 2;
    step[kMajor] = major;

    const double p2 = Round(major / u / 2);
    if (step[kMedium] == 0 || p2 < 5 || p2 < minSpacing) plan.tickOn[kMedium] = false;
    if (!plan.tickOn[kMedium] || p2 < 80) plan.labelOn[kMedium] = false;
    double p1 = Round(major / u / 10);
    auto tooClose = [&] { return step[kFine] == 0 || p1 < 5 || p1 < minSpacing; };
    if (tooClose()) {
        step[kFine] = major / 5;
        p1 = Round(4 * major / u / 10);
        if (tooClose()) {
            plan.tickOn[kFine] = false;
        } else {
            // Halves do not fall on a grid of fifths, so medium marks give way.
            plan.tickOn[kMedium] = plan.labelOn[kMedium] = false;
        }
    }
    if (!plan.tickOn[kFine] || p1 < 40) plan.labelOn[kFine] = false;
    if (powerFactor) plan.labelOn[kFine] = plan.labelOn[kMedium] = false;
    // Small major steps leave no whole fine step, so the levels move down. Major 2 has fine 0 and
    // medium 1; afterwards fine is 1 and medium 2. It ends because major is at least 1.
    while (step[kFine] == 0) {
        step[kFine] = step[kMedium];
        step[kMedium] = step[kMajor];
        plan.tickOn[kFine] = plan.tickOn[kMedium];
        plan.labelOn[kFine] = plan.labelOn[kMedium];
        plan.tickOn[kMedium] = plan.tickOn[kMajor];
        plan.labelOn[kMedium] = plan.labelOn[kMajor];
        plan.tickOn[kMajor] = plan.labelOn[kMajor] = false;
    }
    const int64_t fine = step[kFine];
    const auto lo = static_cast<int64_t>(std::trunc(min)) * 10 / fine;
    const auto hi = static_cast<int64_t>(std::trunc(max)) * 10 / fine;
    plan.first = (lo + 1) * fine;
    plan.last = (hi - 1) * fine;
    // The index counts fine steps from zero, not from the minimum, so its remainder tells which
    // values are major or medium.
    plan.firstIndex = lo + 1;
    plan.marks = true;
    return plan;
}

}  // namespace meter
