#pragma once

#include "KORPROJECT/measdata/tests/FakeMeasDataUi.h"
#include "KORPROJECT/measdata/tests/MeasDataTestSupport.h"
#include "KORPROJECT/measdata/tests/TestResultValues.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace measdata::testing {

// A recording of device Q1 in a temporary folder, the separators pinned to
// "." ":" ",", the result values registered, the boxes recorded and the
// period 09:00 to 10:00 chosen.
class ExportFixture : public ::testing::Test {
protected:
    ExportFixture();
    ~ExportFixture() override;

    // Q1 with 400.0-2 (a partial row and values outside the period), 1400.0
    // and 1400.2, 1401.0 and 1401.41, 420.3, 410.0.
    void WriteFixture();
    void WriteConformanceRecording();

    std::string Output(const std::string& utf8Name) const { return plat::testing::TempDir::Read(tmp.File(utf8Name)); }
    std::vector<std::string> BoxTexts() const;

    plat::testing::TempDir tmp;
    PairPaths paths;
    FakeMeasDataUi ui;
    ScopedTestResultValues resultValues;
    plat::testing::MessageBoxRecorder boxes;
};

// Lines joined with CR LF, the last one too.
std::string CrLf(const std::vector<std::string>& lines);

}  // namespace measdata::testing
