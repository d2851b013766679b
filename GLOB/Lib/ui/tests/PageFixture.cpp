/*
 * Builds a recorder's component tree for a test, drives the configuration frame over it and takes
 * both down again. The shared state is the tree in root and the frame that the manager holds. Open
 * starts the frame on demand, and typing, clicking and the two closing calls then act on whichever
 * page it shows. Ending a frame is followed by Settle, so that its deferred delete has run before
 * Frame() is asked again.
 */
#include "Lib/ui/tests/PageFixture.h"

#include "Lib/components/RecorderTree.h"
#include "Lib/entry/Resources.h"
#include "Lib/ui/entry/KorQDevUi.h"
#include "PLATFORM/profile/IniDocumentScope.h"
#include "PLATFORM/ui/window/MainWindow.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/ui/config/CfgFrameFactory.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pagetest {

void PageTest::SetUp()
{
    plat::SetMainWindow(&mainWindow);
    vasko32::InstallCfgFrameFactory();
    InitKorQDevUi();
    root = std::make_unique<KorQContainer>(&manager);
    root->SetName(korqdev::LoadResString(korqdev::kStrDevice));
    AddRecorderComponents(*root, &manager);
    root->Initialize();
}

void PageTest::TearDown()
{
    // A test may end with its frame still open. It has to go before root does, because its pages
    // refer to configuration data of the tree's components.
    if (XCfgFrameDlg* frame = Frame()) frame->reject();
    Settle();
    root.reset();
    plat::SetMainWindow(nullptr);
}

VkCfgComp& PageTest::FindComp(uint32_t containerName, uint32_t name, const std::string& suffix)
{
    VkCfgComp* container = containerName ? root->GetComp(korqdev::LoadResString(containerName)) : root.get();
    VkCfgComp* found = container ? container->GetComp(korqdev::LoadResString(name) + suffix) : nullptr;
    if (!found) throw std::runtime_error("no component " + std::to_string(name));
    return *found;
}

XCfgFrameDlg* PageTest::Frame() const
{
    return dynamic_cast<XCfgFrameDlg*>(manager.GetHDlg());
}

VkCfgDlg* PageTest::Open(VkCfgComp& component)
{
    if (!Frame()) root->Configure(tmp.File("geraet.kqd"), 1);
    XCfgFrameDlg* frame = Frame();
    if (!frame) return nullptr;
    auto* tree = frame->findChild<QTreeWidget*>(QString::number(XCfgFrameDlg::kTreeId));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // An item carries its component's GetCfgData() pointer, compared by address. Without a
        // match the old page stays, and the owner check below turns that into null.
        if ((*it)->data(0, Qt::UserRole).value<void*>() == component.GetCfgData()) {
            tree->setCurrentItem(*it);
            break;
        }
    }
    auto* page = dynamic_cast<VkCfgDlg*>(frame->GetShownPage());
    return page && page->GetOwner() == component.GetCfgData() ? page : nullptr;
}

bool PageTest::PressOk()
{
    if (XCfgFrameDlg* frame = Frame()) frame->accept();
    Settle();
    return Frame() == nullptr;
}

void PageTest::PressCancel()
{
    if (XCfgFrameDlg* frame = Frame()) frame->reject();
    Settle();
}

void PageTest::Type(int id, const char* text)
{
    auto* edit = Ctrl<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromLatin1(text));
    LeaveControl(edit);
}

void PageTest::LeaveControl(QWidget* control)
{
    // sendEvent runs the edit's focus-out handling before it returns, so callers can look at
    // messages and texts at once, without real keyboard focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(control, &leave);
}

void PageTest::Settle()
{
    QCoreApplication::processEvents();
    // What the events just handled posted (layout requests of the page being
    // shown, say) is delivered too: a slower build has them still pending here.
    QCoreApplication::sendPostedEvents();
    // processEvents alone may leave deferred deletes pending, so they are asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string PageTest::Exported()
{
    const std::string file = tmp.File("export.kqd");
    std::remove(file.c_str());
    {
        // One save for the whole tree, as the device's own export does.
        plat::IniDocumentScope scope(file);
        root->Export(file);
        EXPECT_TRUE(scope.Flush());
    }
    return plat::testing::TempDir::Read(file);
}

}  // namespace pagetest
