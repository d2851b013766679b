#pragma once

// The program on the offscreen platform with a private bus and one device,
// selected in the tree, whose connection the test chooses; and what a test
// that runs a device command of the user needs to act meanwhile.

#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CKorProjectView;
class KorDevice;
class NvDevice;
class QPushButton;
class QWidget;

namespace apptest {

// Runs a step on the GUI thread every few milliseconds through its posted
// work, which every loop of the thread serves (a device job's wait too),
// unlike a timer.
class PostedTicks {
public:
    explicit PostedTicks(std::function<void()> step);
    ~PostedTicks();
    PostedTicks(const PostedTicks&) = delete;
    PostedTicks& operator=(const PostedTicks&) = delete;

private:
    std::function<void()> m_step;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Clicks the button from the thread's queue, not inside the caller.
void ClickLater(QPushButton* button);

QWidget* VisibleWindowTitled(const QString& start);

class OneDeviceApp : public plat::testing::TempDirTest {
protected:
    using Settings = std::vector<std::pair<std::string, std::string>>;

    OneDeviceApp();
    ~OneDeviceApp() override;

    // Starts the program with an empty project, with what `adjust` sets in
    // its options.
    void Start(const std::function<void(CKorProjectApp::Options&)>& adjust = {});
    // Starts the program with one device whose connection section gets the settings.
    void StartWithDevice(const Settings& connection,
                         const std::function<void(CKorProjectApp::Options&)>& adjust = {});
    // One more device under the master, selected, as the first was made.
    void AddDevice(const Settings& connection);
    CKorProjectView& View();
    // The first device; the device nodes in tree order.
    KorDevice& Device();
    std::vector<NvDevice*> Nodes();
    void TearDown() override;

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    remotetest::PrivateBus bus;
    std::unique_ptr<CKorProjectApp> app;
};

}  // namespace apptest
