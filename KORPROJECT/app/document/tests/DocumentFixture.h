#pragma once

// A project document under test: its own profile and key store, device
// manager 0 whose transfer start and stop give what the test sets, recorded
// message boxes and dialogs that answer as the test says.

#include "KORPROJECT/app/document/DocumentUi.h"
#include "KORPROJECT/app/document/KorProjectDoc.h"
#include "KORPROJECT/measdata/MeasDataUi.h"
#include "Lib/device/KorQDevCollection.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/ScopedEnv.h"
#include "PLATFORM/testing/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class NvDevice;
class NvNode;
class NvContainer;

namespace doctest {

class FakeMeasDataUi : public MeasDataUi {
public:
    std::optional<std::string> ChooseFile(const std::string&, const std::string& folder) override
    {
        foldersAsked.push_back(folder);
        return std::nullopt;
    }
    std::vector<std::string> foldersAsked;
    std::optional<Period> ChoosePeriod(const VkTime&, const VkTime&, uint32_t) override { return std::nullopt; }
    std::unique_ptr<MeasDataProgress> CreateProgress() override;
};

class FakeDocumentUi : public DocumentUi {
public:
    std::optional<int> ChooseStorageMode() override
    {
        ++modeQuestions;
        return storageMode;
    }
    std::optional<std::string> ChooseSavePath(const std::string& path) override
    {
        askedPaths.push_back(path);
        return savePath;
    }
    void AddToRecentFiles(const std::string& path) override { recent.push_back(path); }
    MeasDataUi& MeasData() override { return measData; }

    std::optional<int> storageMode;  // nothing: cancelled
    std::optional<std::string> savePath;
    int modeQuestions = 0;
    std::vector<std::string> askedPaths;
    std::vector<std::string> recent;
    FakeMeasDataUi measData;
};

// The device library's manager with a transfer that only reports.
class ReportingCollection : public KorQDevCollection {
public:
    uint32_t StartDataTransfer(VkDeviceList*) override { return startResult; }
    uint32_t StopDataTransfer(VkDeviceList*) override { return stopResult; }
    uint32_t startResult = 0;
    uint32_t stopResult = 0;
};

class DocumentTest : public ::testing::Test {
protected:
    DocumentTest();
    ~DocumentTest() override;

    NvDevice& AddDevice(NvContainer& parent, const std::string& name);
    NvNode& AddNode(NvContainer& parent, const std::string& name);
    std::vector<std::string> BoxTexts() const;

    plat::testing::TempDir tmp;
    plat::testing::ScopedEnv registry{"ZEB_REGISTRY_DIR", tmp.File("registry")};
    plat::testing::MessageBoxRecorder boxes;
    FakeDocumentUi ui;
    ReportingCollection* devices = nullptr;  // the registry owns it
    std::optional<CKorProjectDoc> document;
};

}  // namespace doctest
