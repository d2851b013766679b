/*
 * Gives the frame tests a device whose nodes each hold one integer, a one-field page to edit it,
 * and a record of the update and cancel calls that reach the data. A page moves the integer
 * between its line edit and the storage in DoDataExchange, which checks only that the text is a
 * number. The range is judged later from the stored value by CheckParams. SetUp puts the main
 * window, command handler and frame factory in place before any frame is opened, and TearDown ends
 * an open frame before it destroys the device.
 */
#include "VASKO32/ui/tests/CfgFrameFixture.h"

#include "PLATFORM/ui/window/MainWindow.h"
#include "PLATFORM/ui/window/MainWindowCommand.h"
#include "VASKO32/config/VkCfgDataCheck.h"
#include "VASKO32/ui/config/CfgFrameFactory.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace frametest;

ZEB_IMPLEMENT_SERIAL(Number, VkCfgDataStorage, CRuntimeClass::kNoSchema)

namespace frametest {

std::unique_ptr<VkCfgDataCheck> NumberMgr::CheckParams()
{
    // Both ends are inclusive: 0 and 100 pass, while 500 yields a check from which the tests see
    // the message built.
    if (Value() >= 0 && Value() <= 100) return nullptr;
    return std::make_unique<VkCfgDataCheck>("Wert", GetName(), "0 .. 100");
}

XCfgPage* NumberMgr::MakeDialog(int modal)
{
    return new NumberPage(this, modal);
}

void NumberMgr::Update(int mode)
{
    calls.push_back("update " + std::to_string(mode));
    VkCfgDataMgr::Update(mode);
}

void NumberMgr::Canceled()
{
    calls.push_back("canceled");
    VkCfgDataMgr::Canceled();
}

NumberPage::NumberPage(NumberMgr* data, int modal) : VkCfgDlg(4000, modal, data, data->GetManager()), m_numbers(data) {}

QLineEdit* NumberPage::Edit() const
{
    // Controls are found by their id written as decimal text, here "1001"; the result is null
    // while the page has no controls.
    return findChild<QLineEdit*>(QString::number(kEditId));
}

bool NumberPage::CreateControls()
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(kEditId));
    edit->setGeometry(5, 5, 60, 20);
    resize(m_numbers->pageSize);
    return true;
}

void NumberPage::DoDataExchange(CDataExchange* dx)
{
    QLineEdit* edit = static_cast<QLineEdit*>(dx->PrepareCtrl(kEditId));
    if (!dx->m_bSaveAndValidate) {
        edit->setText(QString::number(m_numbers->Value()));
        return;
    }
    bool number = false;
    // For text such as "x" toInt returns 0 and clears the flag. Fail leaves the routine, so that 0
    // does not overwrite the stored number.
    const int value = edit->text().toInt(&number);
    if (!number) {
        AfxMessageBox("Bitte eine Zahl eingeben.");
        dx->Fail();
    }
    m_numbers->Value() = value;
}

Leaf::Leaf(XCfgManager* manager, const std::string& name, QSize pageSize) : VkCfgComp(manager), m_pageSize(pageSize)
{
    SetName(name);
}

Device::Device(XCfgManager* manager) : VkCfgCtr(manager)
{
    SetName("Ger\xE4t");
    small = new Leaf(manager, "beta", QSize(100, 50));
    large = new Leaf(manager, "Alpha", QSize(1000, 1000));
    third = new Leaf(manager, "gamma", QSize(100, 50));
    // Added unsorted on purpose: the data keeps beta, Alpha, gamma, while the tree is expected to
    // show Alpha, beta, gamma.
    for (Leaf* leaf : {small, large, third}) Add(leaf);
}

void CfgFrameTest::SetUp()
{
    plat::SetMainWindow(&mainWindow);
    plat::SetMainWindowCommandHandler([this](int id) { commands.push_back(id); });
    vasko32::InstallCfgFrameFactory();
    manager.SetHelpFile("geraet.hlp");
    manager.SetHelpID(77);
    device = std::make_unique<Device>(&manager);
    device->Initialize();
}

void CfgFrameTest::TearDown()
{
    // A frame left open ends before the device goes.
    if (auto* frame = dynamic_cast<XCfgFrameDlg*>(manager.GetHDlg())) frame->reject();
    // The frame's deletion is only posted, so it has to be run here or the frame would outlive the
    // device.
    RunDeferredDeletes();
    device.reset();
    // The handler captures this fixture and must not stay installed after it.
    plat::SetMainWindowCommandHandler({});
    plat::SetMainWindow(nullptr);
}

XCfgFrameDlg* CfgFrameTest::OpenDeviceFrame()
{
    device->Configure("geraet.cfg", 1);
    return dynamic_cast<XCfgFrameDlg*>(manager.GetHDlg());
}

QTreeWidgetItem* CfgFrameTest::Item(XCfgFrameDlg* frame, const std::string& name) const
{
    auto* tree = frame->findChild<QTreeWidget*>("101");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == QString::fromLatin1(name.c_str())) return *it;
    }
    return nullptr;
}

void CfgFrameTest::Select(XCfgFrameDlg* frame, const std::string& name) const
{
    // An unknown name gives a null item, which leaves the tree without a current item.
    frame->findChild<QTreeWidget*>("101")->setCurrentItem(Item(frame, name));
}

void CfgFrameTest::RunDeferredDeletes()
{
    // Sends the deferred deletions alone; outside a running event loop they would otherwise stay
    // queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace frametest
