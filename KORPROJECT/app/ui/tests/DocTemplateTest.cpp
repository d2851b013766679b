#include "DialogTestSupport.h"

#include "KORPROJECT/app/document/DocStrings.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/app/KorProjectApp.h"
#include "KORPROJECT/app/ui/dialogs/DlgDataTransfer.h"
#include "KORPROJECT/app/ui/document/KorProjectDocTemplate.h"
#include "KORPROJECT/app/ui/frame/MainFrame.h"
#include "KORPROJECT/app/ui/view/KorProjectTreeCtrl.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/TransferTiming.h"
#include "KORPROJECT/remote/ui/GuiHandOver.h"
#include "KORPROJECT/remote/ui/tests/DBusTestSupport.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "PLATFORM/ui/text/Cp1252.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string ItemsText(QTreeWidgetItem* item, int depth = 0)
{
    if (!item) return {};
    std::string text = std::string(size_t(depth) * 2, ' ') + plat::QStringToCp1252(item->text(0)) + "\n";
    for (int i = 0; i < item->childCount(); ++i) text += ItemsText(item->child(i), depth + 1);
    return text;
}

// The program with its project document, started in this process on a
// profile, a runtime folder and a session bus of the test's own.
class DocTemplateTest : public plat::testing::TempDirTest {
protected:
    DocTemplateTest() { nvproject::SetPause([](uint32_t) {}); }
    ~DocTemplateTest() override { nvproject::SetPause({}); }

    std::unique_ptr<CKorProjectApp> Start(std::vector<std::string> args)
    {
        CKorProjectApp::Options options;
        options.args = std::move(args);
        options.busAddress = bus.Address();
        options.makeTemplate = &CKorProjectDocTemplate::Make;
        int argc = 0;
        auto app = std::make_unique<CKorProjectApp>(argc, nullptr, std::move(options));
        EXPECT_TRUE(app->InitInstance());
        return app;
    }
    static CKorProjectView& View(CKorProjectApp& app)
    {
        return *dynamic_cast<CKorProjectView*>(app.Frame()->centralWidget());
    }
    static std::string Tree(CKorProjectApp& app) { return ItemsText(View(app).GetTreeCtrl()->topLevelItem(0)); }
    static void Stop(std::unique_ptr<CKorProjectApp>& app)
    {
        app->Frame()->close();
        app->ExitInstance();
        app.reset();
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.Path()};
    plat::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
    plat::testing::MessageBoxRecorder boxes;
    remotetest::PrivateBus bus;
};

// "KorQProject file.prj" shows the project's tree under its name.
TEST_F(DocTemplateTest, AProjectFileOnTheCommandLineOpensWithItsTree)
{
    const std::string path = tmp.File("Anlage.prj");
    std::string tree;
    {
        auto app = Start({});
        CXTreeCtrl& items = *View(*app).GetTreeCtrl();
        items.setCurrentItem(items.topLevelItem(0));
        app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdMasterNode);
        app->Frame()->ExecuteCommand(CKorProjectTreeCtrl::kIdNodeDevice);
        tree = Tree(*app);
        ASSERT_EQ(tree, "Master\n  Knoten1\n    Ger\xE4t 1\n");
        EXPECT_EQ(app->Frame()->windowTitle().toStdString(), "Unbenannt - TALMIR Q Manager");
        auto& document = static_cast<CKorProjectDoc&>(View(*app).GetDocument());
        ASSERT_EQ(document.SaveAs(path), 0u);
        Stop(app);
    }
    auto app = Start({path});
    EXPECT_EQ(Tree(*app), tree);
    EXPECT_EQ(app->Frame()->windowTitle().toStdString(), "Anlage - TALMIR Q Manager");
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
    Stop(app);
}

// The window stays while a transfer runs; the pane names the data folder.
TEST_F(DocTemplateTest, ClosingDuringATransferIsRefused)
{
    const std::string path = tmp.File("Netz.prj");
    {
        auto app = Start({});
        ASSERT_EQ(static_cast<CKorProjectDoc&>(View(*app).GetDocument()).SaveAs(path), 0u);
        Stop(app);
    }
    auto app = Start({path});
    CMainFrame& frame = *app->Frame();
    QTimer::singleShot(0, [] {
        if (auto* dialog = dynamic_cast<DlgDataTransfer*>(QApplication::activeModalWidget())) {
            korproject::testing::Click(*dialog, DlgDataTransfer::kIdNewFile);
            korproject::testing::Click(*dialog, 1);
        }
    });
    frame.ExecuteCommand(CKorProjectDoc::kIdStartTransfer);
    ASSERT_TRUE(static_cast<CKorProjectDoc&>(View(*app).GetDocument()).IsTransferRunning());
    frame.OnIdleUpdate();
    EXPECT_NE(plat::QStringToCp1252(frame.TransferPane()->text()).find("Netz/DATA1"), std::string::npos)
        << frame.TransferPane()->text().toStdString();

    EXPECT_FALSE(frame.close());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, projectdoc::LoadString(projectdoc::kStrCloseRefused));

    frame.ExecuteCommand(CKorProjectDoc::kIdStopTransfer);
    EXPECT_EQ(boxes.Boxes().back().text, projectdoc::LoadString(projectdoc::kStrTransferStopped));
    EXPECT_TRUE(frame.close());
    app->ExitInstance();
}

// The program's own pictures: each item its component's image, a state image
// (a device's connection) before the icon.
TEST_F(DocTemplateTest, ItemsShowTheComponentsImagesAndAStateImageBeforeTheIcon)
{
    auto app = Start({});
    app->Frame()->resize(400, 300);
    app->Frame()->show();
    CXTreeCtrl& tree = *View(*app).GetTreeCtrl();
    QTreeWidgetItem* master = tree.topLevelItem(0);
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->icon(0).isNull());
    ASSERT_FALSE(tree.StateImages().images.empty());
    const QRect plain = tree.LabelArea(master);
    const QImage before = tree.viewport()->grab(plain).toImage();

    master->setData(0, CXTreeCtrl::kStateRole, 2);  // serial line
    const QRect withState = tree.LabelArea(master);
    const int stateWidth = tree.StateImages().Image(2).width();
    EXPECT_GT(withState.width(), plain.width() + stateWidth - 1);
    const QImage after = tree.viewport()->grab(QRect(plain.topLeft(), QSize(stateWidth, plain.height()))).toImage();
    EXPECT_NE(after, before.copy(0, 0, stateWidth, plain.height())) << "the state image is drawn where the icon was";
    Stop(app);
}

// Remote work waits while a message box asks on the GUI thread.
TEST_F(DocTemplateTest, RemoteWorkWaitsWhileAQuestionIsOpen)
{
    remote::GuiHandOver* handOver = nullptr;
    bool ran = false;
    bool ranWhileOpen = false;
    const plat::MessageBoxHandler before = plat::SetMessageBoxHandler([&](const std::string&, const std::string&,
                                                                          uint32_t) {
        handOver->Post([&] { ran = true; });
        ranWhileOpen = remotetest::PumpUntil([&] { return ran; }, 300);
        return IDNO;
    });
    auto app = Start({});
    handOver = &app->HandOver();
    EXPECT_EQ(AfxMessageBox("Frage", MB_YESNO), IDNO);
    EXPECT_FALSE(ranWhileOpen);
    EXPECT_TRUE(remotetest::PumpUntil([&] { return ran; }));
    Stop(app);
    plat::SetMessageBoxHandler(before);
}

}  // namespace
