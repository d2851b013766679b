#pragma once

// A saved project "Proj.prj" in a temporary folder whose devices talk to
// simulated recorders over pseudo-terminals, with a recording document and
// user interface and a device manager whose stop the test can make fail.

#include "KORPROJECT/project/NvDevice.h"
#include "KORPROJECT/project/NvMaster.h"
#include "KORPROJECT/project/ProjectDocument.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "Lib/conncfg/DataTransferInfo.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/PtyPair.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"
#include "SIM/recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cmdtest {

class TestDocument : public ProjectDocument {
public:
    void SetModifiedFlag(bool modified) override { m_modified = modified; }
    bool IsModified() const override { return m_modified; }
    bool IsStored() const override { return !path.empty(); }
    std::string GetPathName() const override { return path; }
    void UpdateAllViews() override { ++redraws; }
    NvMaster* GetMaster() override { return master; }

    std::string path;
    NvMaster* master = nullptr;
    int redraws = 0;

private:
    bool m_modified = false;
};

// Gives the answers the test sets and keeps what it was asked.
class TestUi : public ProjectUi {
public:
    TestUi() : m_previous(SetProjectUi(this)) {}
    ~TestUi() override { SetProjectUi(m_previous); }

    bool ChooseParameterFile(bool open, std::string& path, const std::string& filter) override;
    bool EditDataTransferInfo(KorDevice& device, DataTransferInfo& info) override;
    ClockChoice AskClockTime() override { return clock; }
    void ShowMeasuredValues(VkDeviceMgr& manager, VkDeviceList& devices, bool transferRunning,
                            const std::string& layoutPath) override;
    void BeginProgress(const std::string&, int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    void ShowStatusLine(const std::string& line) override { statusLines.push_back(line); }
    void Post(std::function<void()> call) override;
    // Runs the calls posted so far, as the user-interface thread does, after
    // waiting up to ms for the first; false when none came.
    bool RunPosted(int ms);

    // Answers; an empty file choice cancels, as does a transfer edit without one.
    std::string chosenFile;
    std::unique_ptr<DataTransferInfo> editedInfo;
    ClockChoice clock;

    // Questions.
    std::vector<std::string> asked;  // "open <path> <filter>", "save ...", "transfer <start>"
    struct Display {
        std::vector<uint32_t> handles;
        bool transferRunning;
        std::string layout;
    };
    std::vector<Display> displays;
    std::vector<std::string> statusLines;

private:
    ProjectUi* m_previous;
    std::mutex m_postLock;
    std::condition_variable m_posted;
    std::vector<std::function<void()>> m_calls;
};

// The device library's manager; while the test sets a start or stop result,
// its transfer start or stop gives that and leaves the devices alone.
class TestCollection : public KorQDevCollection {
public:
    uint32_t StartDataTransfer(VkDeviceList* devices) override;
    uint32_t StopDataTransfer(VkDeviceList* devices) override;
    std::optional<uint32_t> startResult;
    std::optional<uint32_t> stopResult;
};

// The recorder the project's devices talk to: address 3, blocks of whole records.
sim::RecorderConfig RecorderAt3();
// COMn leads to that device path.
void MapComPort(int com, const std::string& path);

// One simulated recorder on its own pseudo-terminal, mapped to a COM port.
struct RecorderLine {
    explicit RecorderLine(int com);
    ~RecorderLine();
    plat::testing::PtyPair pty;
    sim::SimRecorder recorder;
    int com;
};

// The measured-value record of 12 bytes the recorders store: channel 400/0
// at 230.5 V, at 2025-03-07 14:05:09 UTC.
std::string VoltageRecords();
// Recorder records of channel 400/0: value n at minute n of a day, each once.
std::string NumberedRecords(int from, int to);
// The values of a DATA file in file order, as whole numbers.
std::vector<int> StoredNumbers(const std::string& dataPath);
std::vector<int> Numbers(int from, int to);

class RecorderProject : public ::testing::Test {
protected:
    RecorderProject();
    ~RecorderProject() override;

    // A device node under the parent, bound to a new recorder line, its
    // device's connection set to that line's port.
    NvDevice& AddRecorderDevice(NvContainer& parent, const std::string& name);
    // A device node whose device has no connection settings.
    NvDevice& AddPlainDevice(NvContainer& parent, const std::string& name);
    // A device node whose device's connection is that COM port.
    NvDevice& AddDeviceOnPort(NvContainer& parent, const std::string& name, int com);
    RecorderLine& Line(size_t index) { return *m_lines.at(index); }
    std::string ProjectFolder() const { return tmp.File("Proj"); }
    // As a save of the project leaves it.
    void MakeProjectFolder() const;
    // Waits until each device's transfer run has ended.
    void WaitForTransfers();

    plat::testing::TempDir tmp;
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    plat::testing::MessageBoxRecorder boxes;
    TestUi ui;
    TestDocument document;
    TestCollection* devices = nullptr;  // the registry owns it
    std::unique_ptr<NvMaster> master;

private:
    std::vector<std::unique_ptr<RecorderLine>> m_lines;
};

}  // namespace cmdtest
