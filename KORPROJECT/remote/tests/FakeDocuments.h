/*
 * Plays the program's document for handler tests: public fields set its answers, and the calls
 * leave their traces in opened, saved, newDocuments, path and modified. Failures are switched on
 * with openFails, newFails, transferRunning and saveResult, so no project file is touched.
 */
#pragma once

#include "KORPROJECT/remote/DocumentService.h"

#include <string>
#include <vector>

namespace remotetest {

// The program's document as the handlers see it, with what they did to it.
class FakeDocuments : public DocumentService {
public:
    bool hasTemplate = true;
    bool hasDocument = true;
    std::string path = "/p/current.prj";
    bool modified = false;
    bool transferRunning = false;
    bool openFails = false;
    bool newFails = false;
    uint32_t saveResult = 0;
    std::vector<std::string> opened, saved;
    int newDocuments = 0;
    NvMaster* master = nullptr;

    bool HasTemplate() const override { return hasTemplate; }
    bool HasDocument() const override { return hasDocument; }
    // Without a document there is no master, even if a test has set one.
    NvMaster* GetMaster() override { return hasDocument ? master : nullptr; }
    bool IsOpen(const std::string& p) const override { return hasDocument && p == path; }
    bool OpenUnshown(const std::string& p) override
    {
        if (openFails)
            return false;
        opened.push_back(p);
        path = p;
        return true;
    }
    // As the program's document: a running transfer keeps its tree.
    bool NewEmpty() override
    {
        // Refused attempts are counted as well.
        ++newDocuments;
        return !newFails && !transferRunning;
    }
    uint32_t SaveAs(const std::string& p) override
    {
        // Noted even when saveResult reports a failure; path and modified stay as they are.
        saved.push_back(p);
        return saveResult;
    }
    std::string PathNameOrTitle() const override { return path; }
    bool IsModified() const override { return modified; }
    void ClearModified() override { modified = false; }
    bool IsTransferRunning() const override { return transferRunning; }
};

}  // namespace remotetest
