#pragma once

#include "KORPROJECT/app/ui/app/ProjectTemplate.h"
#include "KORPROJECT/remote/DocumentService.h"

#include <memory>

// Stands in for the project document until it is bound: the frame opens with
// no project, and a project file cannot be opened or printed.
class CEmptyProjectTemplate : public ProjectTemplate, private DocumentService {
public:
    static std::unique_ptr<ProjectTemplate> Make() { return std::make_unique<CEmptyProjectTemplate>(); }

    void Bind(CKorProjectApp&) override {}
    bool OpenNewDocument() override { return true; }
    bool OpenDocumentFile(const std::string& path) override;
    bool PrintFile(const std::string& path) override;
    bool CanCloseFrame(bool clientsHold) override;
    DocumentService& Documents() override { return *this; }

private:
    // No current document: the handlers answer that.
    bool HasTemplate() const override { return true; }
    bool HasDocument() const override { return false; }
    NvMaster* GetMaster() override { return nullptr; }
    bool IsOpen(const std::string&) const override { return false; }
    bool OpenUnshown(const std::string&) override { return false; }
    bool NewEmpty() override { return false; }
    uint32_t SaveAs(const std::string&) override;
    std::string PathNameOrTitle() const override { return {}; }
    bool IsModified() const override { return false; }
    void ClearModified() override {}
    bool IsTransferRunning() const override { return false; }
};
