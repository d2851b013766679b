#pragma once

#include "KORPROJECT/app/ui/app/ProjectTemplate.h"
#include "PLATFORM/dialogs/MessageBox.h"

#include <memory>
#include <string>

class CKorProjectDoc;
class CKorProjectView;
class CQtProjectUi;

// The program's single-document template: the project document, its view as
// the main frame's client, the dialogs of the project model bound while it
// lives.
class CKorProjectDocTemplate : public ProjectTemplate {
public:
    static std::unique_ptr<ProjectTemplate> Make();

    CKorProjectDocTemplate();
    ~CKorProjectDocTemplate() override;

    void Bind(CKorProjectApp& app) override;
    bool OpenNewDocument() override;
    bool OpenDocumentFile(const std::string& path) override;
    bool PrintFile(const std::string& path) override;
    bool CanCloseFrame(bool clientsHold) override;
    DocumentService& Documents() override;

    CKorProjectDoc& Document() const { return *m_document; }
    // Null before Bind.
    CKorProjectView* View() const { return m_view; }

private:
    bool RefusedWhileRunning() const;

    CKorProjectApp* m_app = nullptr;
    std::unique_ptr<CQtProjectUi> m_ui;
    std::unique_ptr<CKorProjectDoc> m_document;
    CKorProjectView* m_view = nullptr;  // the frame's client, owned by the frame
    plat::MessageBoxHandler m_boxesBefore;  // the boxes as bound before Bind
};
