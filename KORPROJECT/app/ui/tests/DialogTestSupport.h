#pragma once

#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <QString>

#include <ctime>
#include <gtest/gtest.h>

class CDialog;
class QWidget;

namespace korproject::testing {

// A dialog test: a profile of its own, recorded message boxes and a clock
// standing at a fixed local time.
class DialogTest : public plat::testing::TempDirTest {
protected:
    DialogTest();
    ~DialogTest() override;

    // Seconds of a local time, for the fixed clock.
    static std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second);
    void SetNow(std::time_t now);

    plat::testing::ScopedEnv m_registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder m_boxes;
};

// A control's text and state by its id.
QString TextOf(const CDialog& dialog, int id);
void SetText(const CDialog& dialog, int id, const QString& text);
void Click(const CDialog& dialog, int id);
bool IsEnabled(const CDialog& dialog, int id);
// The edit's focus leaves it, as a click elsewhere makes it.
void LoseFocus(const CDialog& dialog, int id);

}  // namespace korproject::testing
