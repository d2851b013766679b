/*
 * Starts the whole application inside a test, gives it devices through the same command a user
 * would choose, and shuts it down again. Start() has to succeed before View(), Nodes() or Device()
 * is used, since these reach through the application object without checking it. Connection
 * settings go into a device by way of a file: exported, edited and imported again. The free
 * helpers let a test act while a command holds the GUI thread.
 */
#include "OneDeviceApp.h"

#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "Lib/conncfg/ConnectionCfg.h"
#include "Lib/device/KorDevice.h"
#include "PLATFORM/profile/PrivateProfile.h"
#include "PLATFORM/ui/thread/GuiThreadPost.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>

namespace apptest {

PostedTicks::PostedTicks(std::function<void()> step) : m_step(std::move(step))
{
    // The thread starts in the constructor body, when m_step and m_stop are ready. It just posts;
    // the step itself runs on the GUI thread.
    m_thread = std::thread([this] {
        while (!m_stop) {
            plat::PostToGuiThread([this] { m_step(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

PostedTicks::~PostedTicks()
{
    // The order matters: after the join no further step can be posted, so the flush that follows
    // reaches the last one.
    m_stop = true;
    m_thread.join();
    QCoreApplication::sendPostedEvents();  // what is queued runs while the step's data lives
}

void ClickLater(QPushButton* button)
{
    // The button is also the context object, so Qt drops the queued click if the button is
    // destroyed first.
    QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
}

QWidget* VisibleWindowTitled(const QString& start)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().startsWith(start)) return window;
    return nullptr;
}

// Pauses in the project code return at once while a test runs; the destructor removes this
// replacement again.
OneDeviceApp::OneDeviceApp() { nvproject::SetPause([](uint32_t) {}); }

OneDeviceApp::~OneDeviceApp() { nvproject::SetPause({}); }

void OneDeviceApp::Start(const std::function<void(CKorProjectApp::Options&)>& adjust)
{
    CKorProjectApp::Options options;
    options.busAddress = bus.Address();
    options.makeTemplate = &CKorProjectDocTemplate::Make;
    if (adjust) adjust(options);
    int argc = 0;
    app = std::make_unique<CKorProjectApp>(argc, nullptr, std::move(options));
    ASSERT_TRUE(app->InitInstance());
}

void OneDeviceApp::StartWithDevice(const Settings& connection,
                                   const std::function<void(CKorProjectApp::Options&)>& adjust)
{
    Start(adjust);
    // A failed ASSERT leaves just Start(), not its caller, so the failure is checked before the
    // application is used.
    if (HasFatalFailure()) return;
    AddDevice(connection);
}

void OneDeviceApp::AddDevice(const Settings& connection)
{
    CXTreeCtrl& tree = *View().GetTreeCtrl();
    // The new device goes under the selected item, so the master is selected first, even when an
    // earlier device is selected.
    tree.setCurrentItem(tree.topLevelItem(0));
    app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterDevice);
    const std::vector<NvDevice*> nodes = Nodes();
    ASSERT_FALSE(nodes.empty());
    KorDevice& device = *nodes.back()->GetDevice();
    // The count keeps the files apart: line1.kqd for the first device, line2.kqd for the second.
    const std::string settings = tmp.File("line" + std::to_string(nodes.size()) + ".kqd");
    ASSERT_NE(device.Export(settings), 0);
    for (const auto& [key, value] : connection)
        ASSERT_TRUE(plat::WritePrivateProfileString(CConnectionCfg::kSection, key.c_str(), value.c_str(), settings));
    device.Import(settings);
    tree.setCurrentItem(CXTreeCtrl::ItemOf(nodes.back()));
}

std::vector<NvDevice*> OneDeviceApp::Nodes()
{
    std::vector<NvComponent*> nodes;
    static_cast<CKorProjectDoc&>(View().GetDocument()).GetMaster()->CollectByClass(&NvDevice::runtimeClass, nodes);
    std::vector<NvDevice*> devices;
    for (NvComponent* node : nodes)
        devices.push_back(static_cast<NvDevice*>(node));
    return devices;
}

CKorProjectView& OneDeviceApp::View() { return *dynamic_cast<CKorProjectView*>(app->Frame()->centralWidget()); }

// Throws if the project has no device yet.
KorDevice& OneDeviceApp::Device() { return *Nodes().at(0)->GetDevice(); }

void OneDeviceApp::TearDown()
{
    // There is no application if the test ended before Start() made one.
    if (!app) return;
    View().GetDocument().SetModifiedFlag(false);  // closes without asking
    app->Frame()->close();
    app->ExitInstance();
    app.reset();
}

}  // namespace apptest
