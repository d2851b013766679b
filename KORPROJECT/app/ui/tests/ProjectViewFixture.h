#pragma once

// A project window's view under test: a new project in its document, the
// view made and shown offscreen, device manager 0 of the device library,
// recorded message boxes and a key store of its own.

#include "KORPROJECT/app/document/DocumentUi.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/app/ui/view/KorProjectView.h"
#include "KORPROJECT/app/ui/view/XTreeCtrl.h"
#include "KORPROJECT/measdata/MeasDataUi.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

class NvContainer;
class NvDevice;
class NvMaster;
class NvNode;

namespace viewtest {

// Answers every dialog as cancelled.
class CancellingDocumentUi : public DocumentUi, public MeasDataUi {
public:
    std::optional<int> ChooseStorageMode() override { return std::nullopt; }
    std::optional<std::string> ChooseSavePath(const std::string&) override { return std::nullopt; }
    void AddToRecentFiles(const std::string&) override {}
    MeasDataUi& MeasData() override { return *this; }
    std::optional<std::string> ChooseFile(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<Period> ChoosePeriod(const VkTime&, const VkTime&, uint32_t) override { return std::nullopt; }
    std::unique_ptr<MeasDataProgress> CreateProgress() override { return nullptr; }
};

class ProjectViewTest : public ::testing::Test {
protected:
    ProjectViewTest();
    ~ProjectViewTest() override;

    NvMaster& Master();
    CXTreeCtrl& Tree() { return *view->GetTreeCtrl(); }
    NvNode& AddNode(NvContainer& parent, const std::string& name);
    NvDevice& AddDevice(NvContainer& parent, const std::string& name);
    // The command through the view's route, as the main frame sends it.
    bool Run(uint32_t id);
    // Selects the component's item.
    void Select(NvComponent& component);
    // The point in the middle of the item's label, in viewport coordinates.
    QPoint LabelPoint(NvComponent& component);

    plat::testing::TempDir tmp;
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    plat::testing::MessageBoxRecorder boxes;
    CancellingDocumentUi ui;
    std::unique_ptr<CKorProjectDoc> document;
    std::unique_ptr<CKorProjectView> view;
};

}  // namespace viewtest
