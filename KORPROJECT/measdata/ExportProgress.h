#pragma once

#include "KORPROJECT/measdata/MeasDataUi.h"

#include <cstdint>
#include <memory>
#include <string>

// The progress window of one export run. The bar moves one step per
// `divisor` units counted, so that its range stays below 65536 steps.
class ExportProgress {
public:
    // Shows the window with the range 0 to upper.
    ExportProgress(std::unique_ptr<MeasDataProgress> window, uint32_t divisor, int upper, const std::string& title);
    // Hides the window; it is deleted with this object.
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    void Count();

    // The scheme of the text export: two units per record.
    static uint32_t DivisorFor(uint32_t records);
    static int RangeFor(uint32_t records);

private:
    std::unique_ptr<MeasDataProgress> m_window;
    uint32_t m_divisor;
    uint32_t m_counter = 0;
};
