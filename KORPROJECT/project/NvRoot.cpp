/*
 * Stores and loads the tree through NvContainer and wraps storing in a progress window. The
 * window's range is the component count taken beforehand, and StepProgress moves it only while the
 * shared flag m_progressShown is set.
 */
#include "KORPROJECT/project/NvRoot.h"

#include "KORPROJECT/project/ProjectStrings.h"
#include "KORPROJECT/project/ProjectUi.h"
#include "PLATFORM/archive/Archive.h"

#include <filesystem>

ZEB_IMPLEMENT_DYNAMIC(NvRoot, NvContainer)

namespace {

// Shows the progress window for its life, also when storing throws.
class ProgressShown {
public:
    ProgressShown(bool& shown, const std::string& caption, int range) : m_shown(shown)
    {
        // The flag is set only after the window has begun; if that throws, the flag stays false
        // and no destructor runs.
        GetProjectUi().BeginProgress(caption, range);
        m_shown = true;
    }
    ~ProgressShown()
    {
        // Cleared first, so that no step reaches a window that is ending.
        m_shown = false;
        GetProjectUi().EndProgress();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

private:
    bool& m_shown;
};

}  // namespace

void NvRoot::StepProgress()
{
    if (m_progressShown) GetProjectUi().StepProgress();
}

void NvRoot::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        NvContainer::Serialize(ar);
        return;
    }
    int count = 1;
    CountComponents(count);
    // Needs SetArchivePath before storing; "/d/Netz.prj" shows as "Netz.prj".
    const std::string caption = nvproject::LoadString(nvproject::kStrSavingProject) + " " +
                                std::filesystem::path(m_archivePath).filename().string();
    ProgressShown progress(m_progressShown, caption, count);
    NvContainer::Serialize(ar);
}

ProjectDocument* NvRoot::SetDocument(ProjectDocument* document)
{
    ProjectDocument* const previous = m_pDocument;
    m_pDocument = document;
    return previous;
}
