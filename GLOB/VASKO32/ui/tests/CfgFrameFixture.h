#pragma once

// A small device for the frame tests: a container "Ger\xE4t" with three
// leaves, each with one number that must lie in 0..100. Each page has one
// line edit (1001); the text "x" fails its exchange. A message-box recorder,
// a recording main-window command callback and a plain main window.

#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "VASKO32/config/VkCfgCtr.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/ui/config/VkCfgDlg.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"

#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class QLineEdit;

namespace frametest {

inline constexpr int kEditId = 1001;

class Number : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(Number)
public:
    void CopyFrom(VkCfgDataStorage* source) override { value = static_cast<Number*>(source)->value; }
    int value = 10;
};

class NumberMgr : public VkCfgDataMgr {
public:
    NumberMgr(VkCfgComp* owner, QSize pageSize) : VkCfgDataMgr(0, nullptr, owner), pageSize(pageSize) {}
    VkCfgDataStorage* MakeCfgDataStorage() override { return new Number; }
    std::unique_ptr<VkCfgDataCheck> CheckParams() override;
    XCfgPage* MakeDialog(int modal) override;
    void Update(int mode) override;
    void Canceled() override;

    int& Value() { return static_cast<Number*>(GetStorage())->value; }

    QSize pageSize;
    std::vector<std::string> calls;  // "update 0", "update 1", "canceled"
};

class NumberPage : public VkCfgDlg {
public:
    NumberPage(NumberMgr* data, int modal);
    QLineEdit* Edit() const;

protected:
    bool CreateControls() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    NumberMgr* m_numbers;
};

class Leaf : public VkCfgComp {
public:
    Leaf(XCfgManager* manager, const std::string& name, QSize pageSize);
    VkCfgDataMgr* MakeCfgData() override { return new NumberMgr(this, m_pageSize); }
    NumberMgr* Data() { return static_cast<NumberMgr*>(GetCfgData()); }

private:
    QSize m_pageSize;
};

class Device : public VkCfgCtr {
public:
    explicit Device(XCfgManager* manager);
    VkCfgDataMgr* MakeCfgData() override { return new NumberMgr(this, QSize(120, 60)); }
    NumberMgr* Data() { return static_cast<NumberMgr*>(GetCfgData()); }

    Leaf* small;  // "beta", a page smaller than the page area
    Leaf* large;  // "Alpha", a page larger than it
    Leaf* third;  // "gamma"
};

class CfgFrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the device's own frame (a VkCfgFrameDlg), as Configure does.
    XCfgFrameDlg* OpenDeviceFrame();
    // The tree item of that node's name, searched through the whole tree.
    QTreeWidgetItem* Item(XCfgFrameDlg* frame, const std::string& name) const;
    void Select(XCfgFrameDlg* frame, const std::string& name) const;
    // Lets the ended frame delete itself.
    static void RunDeferredDeletes();

    QWidget mainWindow;
    XCfgManager manager;
    std::unique_ptr<Device> device;
    plat::testing::MessageBoxRecorder boxes;
    std::vector<int> commands;
};

}  // namespace frametest
