/*
 * Moves the progress window one step for each full divisor of units counted, and derives that
 * divisor and the bar's range from the number of records.
 */
#include "KORPROJECT/measdata/ExportProgress.h"

ExportProgress::ExportProgress(std::unique_ptr<MeasDataProgress> window, uint32_t divisor, int upper,
                               const std::string& title)
    : m_window(std::move(window)), m_divisor(divisor)
{
    m_window->SetRange(0, upper);
    m_window->SetStep(1);
    m_window->SetTitle(title);
    m_window->Show();
}

ExportProgress::~ExportProgress() { m_window->Hide(); }

void ExportProgress::Count()
{
    if (++m_counter < m_divisor)
        return;
    m_counter = 0;
    m_window->StepIt();
}

// 100000 records give 2 * 1 + 2 = 4, and RangeFor then 200000 / 4 = 50000 steps.
uint32_t ExportProgress::DivisorFor(uint32_t records) { return 2 * (records / 65535) + 2; }

// Doubled in 64 bits, as 2 * records can exceed 32.
int ExportProgress::RangeFor(uint32_t records) { return int(2 * uint64_t(records) / DivisorFor(records)); }
