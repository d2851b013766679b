#pragma once

#include "KORPROJECT/project/NvContainer.h"

class ProjectDocument;

// The root of the tree: knows the document that owns it and shows the
// progress while the project is stored.
class NvRoot : public NvContainer {
    ZEB_DECLARE_CLASS(NvRoot)
public:
    void StepProgress() override;
    void Serialize(CArchive& ar) override;

    // Returns the previous document.
    ProjectDocument* SetDocument(ProjectDocument* document);
    ProjectDocument* GetDocument() const { return m_pDocument; }

    // The file being stored or loaded, for the progress caption and the
    // project folder; set by ProjectFile around the archive.
    void SetArchivePath(const std::string& path) { m_archivePath = path; }
    const std::string& GetArchivePath() const { return m_archivePath; }

protected:
    NvRoot() = default;

private:
    bool m_progressShown = false;
    ProjectDocument* m_pDocument = nullptr;
    std::string m_archivePath;
};
