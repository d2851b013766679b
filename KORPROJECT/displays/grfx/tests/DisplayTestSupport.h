#pragma once

#include "KORPROJECT/displays/grfx/tests/FixtureDevice.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/device/VkDeviceList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace grfx::testing {

// Runs the Qt event loop until the condition holds, at most 10 s.
bool ProcessUntil(const std::function<bool()>& condition);

// Runs the steps on the modal window that is active once the event loop
// runs again (a dialog started right after this call).
void WhenModal(std::function<void(QWidget*)> steps);

// The control of that id in a dialog.
template <typename Control>
Control* In(QWidget* dialog, int id)
{
    return dialog->findChild<Control*>(QString::number(id));
}

// One indicator section of a layout file, as the lines to write.
struct LayoutEntry {
    std::string rect;
    std::string devId;
    std::string chnId;
    std::string min;
    std::string max;
    std::string unit;
    std::string displayType;
};
std::string LayoutText(const std::string& count, const std::vector<LayoutEntry>& entries);

// A file's lines without their CR LF ends.
std::vector<std::string> Lines(const std::string& text);

// A temporary folder as profile folder, the message boxes answered, and
// one device "Netz" with an L1 voltage, voltage harmonics, an energy and a
// power factor group.
class DisplayTest : public ::testing::Test {
protected:
    DisplayTest();

    // A one-device list of the device, or of every device.
    VkDeviceList* OneDevice();
    VkDeviceList* AllDevices();

    plat::testing::TempDir tmp;
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    FixtureDeviceMgr devices;
    FixtureDevice* device;
    VkChnGroup* voltage;
    VkChnGroup* harmonics;
    VkChnGroup* energy;
    VkChnGroup* powerFactor;
    std::string layout = tmp.File("DEV1.lay");

private:
    std::vector<std::unique_ptr<VkDeviceList>> m_lists;
};

}  // namespace grfx::testing
