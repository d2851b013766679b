#pragma once

#include "VASKO32/time/VkTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The progress window of an export.
class MeasDataProgress {
public:
    virtual ~MeasDataProgress() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetTitle(const std::string& title) = 0;  // Windows-1252
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void StepIt() = 0;
};

// What the measurement data commands ask of the user; the program binds it to
// its dialogs, tests fake it.
class MeasDataUi {
public:
    struct Period {
        VkTime first;
        VkTime last;
    };

    virtual ~MeasDataUi() = default;
    // The open-file dialog with a filter of '|'-separated pairs, starting in
    // folder (empty: the dialog's own choice); the chosen path (as the file
    // system names it) or nothing when cancelled.
    virtual std::optional<std::string> ChooseFile(const std::string& filter, const std::string& folder) = 0;
    // The period dialog preset with first and last; nothing when cancelled.
    virtual std::optional<Period> ChoosePeriod(const VkTime& first, const VkTime& last, uint32_t helpId) = 0;
    // A new progress window, not shown yet; never null.
    virtual std::unique_ptr<MeasDataProgress> CreateProgress() = 0;
};
