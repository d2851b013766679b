#pragma once

// A small configuration tree for the tests: a container with leaf components
// whose data managers hold a storage of two ints and check the range of the
// first one, a frame that records what it is told, and its factory.

#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/config/VkCfgCtr.h"
#include "VASKO32/config/VkCfgDataCheck.h"
#include "VASKO32/config/VkCfgDataMgr.h"
#include "VASKO32/config/VkCfgDataStorage.h"
#include "VASKO32/config/XCfgManager.h"

#include <memory>
#include <string>
#include <vector>

namespace cfgtest {

class TwoInts : public VkCfgDataStorage {
    ZEB_DECLARE_CLASS(TwoInts)
public:
    TwoInts() = default;
    TwoInts(int first, int second) : a(first), b(second) {}
    void CopyFrom(VkCfgDataStorage* source) override;

    int a = 0;
    int b = 0;
};

// Allowed range of TwoInts::a.
inline constexpr int kMinA = 0;
// Inclusive, like the lower limit. CheckParams repeats the range as text in its message, so both
// must change together.
inline constexpr int kMaxA = 100;

class Page : public XCfgPage {
public:
    explicit Page(uint32_t helpId) : m_helpId(helpId) {}
    uint32_t GetHelpId() const override { return m_helpId; }

private:
    uint32_t m_helpId;
};

// Data manager that can be built without a storage, for the case where MakeCfgDataStorage returns
// null.
class DataMgr : public VkCfgDataMgr {
public:
    DataMgr(VkCfgComp* owner, bool makeStorage)
        : VkCfgDataMgr(0, nullptr, owner), m_makeStorage(makeStorage)
    {
    }
    VkCfgDataStorage* MakeCfgDataStorage() override;
    std::unique_ptr<VkCfgDataCheck> CheckParams() override;
    XCfgPage* MakeDialog(int modal) override;
    void Update(int mode) override;

    // Needs a storage and gives direct access to it, so a write here changes the live values at
    // once. CheckParams reads through it as well.
    TwoInts& Values() { return *static_cast<TwoInts*>(GetStorage()); }

    int pagesMade = 0;
    // Modes passed to Update, in order of the calls, noted before the base class handles them.
    std::vector<int> updates;

private:
    bool m_makeStorage;
};

// What a test component does and records.
struct Behaviour {
    bool makeData = true;
    bool makeStorage = true;
    int hasConfigData = 1;
    int exportResult = 1;
    int sendResult = 1;
    int receiveResult = 1;
};

// Calls of the components, as "name:operation".
using CallLog = std::vector<std::string>;

// Component without children that logs its operations and answers as its Behaviour says.
class Leaf : public VkCfgComp {
public:
    Leaf(XCfgManager* manager, const std::string& name, CallLog* log, Behaviour behaviour = {});
    int Export(const std::string& file) override;
    VkCfgDataMgr* MakeCfgData() override;
    int HasConfigData() override { return m_behaviour.hasConfigData; }
    int SendCfgPar(Connection*) override;
    int ReceiveCfgPar(Connection*) override;

    // The cast holds because MakeCfgData creates nothing but a DataMgr. The result is null where
    // no data was made.
    DataMgr* Data() { return static_cast<DataMgr*>(GetCfgData()); }

private:
    // Not owned, and used without a null check, so the log must be given and must outlive the
    // leaf.
    CallLog* m_log;
    Behaviour m_behaviour;
};

// Container whose own values are checked like those of a leaf. With makeData false it has no data
// of its own.
class Ctr : public VkCfgCtr {
public:
    Ctr(XCfgManager* manager, const std::string& name, bool makeData = true);
    VkCfgDataMgr* MakeCfgData() override;

    DataMgr* Data() { return static_cast<DataMgr*>(GetCfgData()); }

private:
    bool m_makeData;
};

// Frame without a window: it stores what the manager tells it, for comparison in the tests.
class FakeFrame : public XCfgFrame {
public:
    FakeFrame(XCfgManager* manager, XCfgData* root, bool deviceFrame)
        : manager(manager), root(root), deviceFrame(deviceFrame)
    {
    }
    ~FakeFrame() override = default;

    void Start(const std::string& title) override;
    void End() override;
    void Expand(XCfgData* node) override { expanded.push_back(node); }
    void Notify(XCfgData* node) override { notified.push_back(node); }
    void RemoveNode(XCfgData* node) override { removed.push_back(node); }
    void SetHelpFile(const std::string& file) override { helpFile = file; }
    void SetHelpID(uint32_t id) override { helpId = id; }
    void SetAcceptedHandler(std::function<void()> handler) override { accepted = std::move(handler); }

    XCfgManager* manager;
    XCfgData* root;
    bool deviceFrame;
    std::string title;
    bool started = false;
    // Start value that differs from the empty file name, so that a call of SetHelpFile(\"\") can
    // be seen.
    std::string helpFile = "unset";
    uint32_t helpId = 0xFFFFFFFF;
    std::vector<XCfgData*> expanded;
    std::vector<XCfgData*> notified;
    std::vector<XCfgData*> removed;
    // Stored but not called here; a test calls it to play the user accepting the frame.
    std::function<void()> accepted;
};

class FakeFactory : public XCfgFrameFactory {
public:
    XCfgFrame* MakeFrame(XCfgManager* manager, XCfgData* root, void* parent) override;
    XCfgFrame* MakeDeviceFrame(XCfgManager* manager, VkCfgDataMgr* root, void* parent) override;

    // Owns the frames in order of creation. They live until the factory goes, even after End.
    std::vector<std::unique_ptr<FakeFrame>> frames;
    // Makes MakeDeviceFrame return null without adding a frame; MakeFrame is not affected.
    bool failDeviceFrames = false;
};

}  // namespace cfgtest
