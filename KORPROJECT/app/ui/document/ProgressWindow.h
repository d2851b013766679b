#pragma once

#include "KORPROJECT/app/ui/view/ModalHold.h"
#include "KORPROJECT/measdata/MeasDataUi.h"

#include <memory>

class CProgressIndicator;

// The device library's progress dialog for the program's own long
// operations: storing a project, the exports. The operation it shows holds
// the program busy while the window lives, since each step pumps events.
class CProgressWindow : public MeasDataProgress {
public:
    explicit CProgressWindow(remote::IdleRule::Cause cause = remote::IdleRule::Cause::Dialog);
    ~CProgressWindow() override;

    void SetRange(int lower, int upper) override;
    void SetStep(int step) override;
    void SetTitle(const std::string& title) override;
    void Show() override;
    void Hide() override;
    void StepIt() override;

private:
    CModalHold m_hold;
    std::unique_ptr<CProgressIndicator> m_window;
    int m_step = 1;
};
