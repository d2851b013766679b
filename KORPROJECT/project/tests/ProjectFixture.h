#pragma once

// A project under test: its own profile, the real device library's manager
// registered as device manager 0, and a document that records what the
// model tells it.

#include "KORPROJECT/project/DeviceMgr.h"
#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/NvNode.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "Lib/conncfg/KorQDevConnectionmanager.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/profile/AppProfile.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace projecttest {

class FakeDocument : public ProjectDocument {
public:
    void SetModifiedFlag(bool on) override { modified = on; }
    bool IsModified() const override { return modified; }
    bool IsStored() const override { return !path.empty(); }
    std::string GetPathName() const override { return path; }
    void UpdateAllViews() override { ++viewUpdates; }
    NvMaster* GetMaster() override { return master.get(); }

    // Takes the tree, as the document owns its root.
    void Own(std::unique_ptr<NvMaster> root)
    {
        master = std::move(root);
        if (master) master->SetDocument(this);
    }

    std::unique_ptr<NvMaster> master;
    std::string path;
    bool modified = false;
    int viewUpdates = 0;
};

// The devices of the registry end with it, then the connection manager.
struct RegistryEnd {
    RegistryEnd() = default;
    RegistryEnd(const RegistryEnd&) = delete;
    RegistryEnd& operator=(const RegistryEnd&) = delete;
    ~RegistryEnd()
    {
        DeviceMgr::Destroy();
        CKorQDevConnectionmanager::CleanUp(true);
    }
};

class ProjectTest : public plat::testing::TempDirTest {
protected:
    ProjectTest()
    {
        plat::SetProfileKey("Test", "KorQProjectModel");
        int index = -1;
        DeviceMgr::Instance()->AddDeviceMgr(new KorQDevCollection, index);
        document.Own(std::make_unique<NvMaster>());
        document.master->SetName("Master");
    }

    NvMaster& Master() { return *document.master; }

    // A device node bound to a new device of manager 0, added to the container.
    NvDevice& AddDevice(NvContainer& container, const std::string& name)
    {
        auto* device = new NvDevice;
        device->CreateDevice(0);
        device->SetName(name);
        container.AddChild(device);
        return *device;
    }
    NvNode& AddNode(NvContainer& container, const std::string& name)
    {
        auto* node = new NvNode;
        node->SetName(name);
        container.AddChild(node);
        return *node;
    }

    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    RegistryEnd registryEnd;  // before the document: its devices go first
    FakeDocument document;
    plat::testing::MessageBoxRecorder boxes;
};

}  // namespace projecttest
