#pragma once

#include "KORPROJECT/app/document/DocumentUi.h"
#include "KORPROJECT/measdata/MeasDataUi.h"
#include "KORPROJECT/project/ProjectUi.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>

class CProgressWindow;

// The program's dialogs for the project model, the document and the exports:
// Qt file dialogs and the program's own dialogs, each run modally while
// remote hand-overs wait.
class CQtProjectUi : public ProjectUi, public DocumentUi, public MeasDataUi {
public:
    // recent: a saved project goes to the recent projects.
    explicit CQtProjectUi(std::function<void(const std::string&)> recent);
    ~CQtProjectUi() override;

    // ProjectUi
    bool ChooseParameterFile(bool open, std::string& path, const std::string& filter) override;
    bool EditDataTransferInfo(KorDevice& device, DataTransferInfo& info) override;
    ClockChoice AskClockTime() override;
    void ShowMeasuredValues(VkDeviceMgr& manager, VkDeviceList& devices, bool transferRunning,
                            const std::string& layoutPath) override;
    void BeginProgress(const std::string& caption, int range) override;
    void StepProgress() override;
    void EndProgress() override;
    void KeepResponsive() override;
    void WaitResponsive(const std::function<void()>& call) override;
    void WaitOnExchange(const std::function<void()>& wait) override;
    void ShowStatusLine(const std::string& line) override;
    void Post(std::function<void()> call) override;

    // DocumentUi
    std::optional<int> ChooseStorageMode() override;
    std::optional<std::string> ChooseSavePath(const std::string& path) override;
    void AddToRecentFiles(const std::string& path) override;
    MeasDataUi& MeasData() override { return *this; }

    // MeasDataUi
    std::optional<std::string> ChooseFile(const std::string& filter, const std::string& folder) override;
    std::optional<Period> ChoosePeriod(const VkTime& first, const VkTime& last, uint32_t helpId) override;
    std::unique_ptr<MeasDataProgress> CreateProgress() override;

    // The filter of the project files.
    static const char* const kProjectFilter;

private:
    // Lets the window paint and remote reads through, the program held busy.
    static void Serve();

    std::function<void(const std::string&)> m_recent;
    std::unique_ptr<CProgressWindow> m_progress;  // while a project is stored
    QElapsedTimer m_sinceResponsive;
};
