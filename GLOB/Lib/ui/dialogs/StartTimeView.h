#pragma once

#include "Lib/dialogs/StartEndTimeDlg.h"
#include "Lib/dialogs/StartTimeDlg.h"
#include "Lib/ui/dialogs/DialogView.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <memory>

// The window that asks for a recording's start time.
class StartTimeView : public CDialog {
public:
    static constexpr int kTemplate = 10133;

    explicit StartTimeView(CStartTimeDlg& dlg);
    ~StartTimeView() override;

    // OK ends only with a valid date.
    void accept() override;

private:
    CStartTimeDlg& m_Dlg;
    std::unique_ptr<korqdev::ui::DateEdits> m_Start;
};

// The window that asks for a recording's start and end.
class StartEndTimeView : public CDialog {
public:
    static constexpr int kTemplate = 10139;

    explicit StartEndTimeView(CStartEndTimeDlg& dlg);
    ~StartEndTimeView() override;

    // OK ends only with two valid dates.
    void accept() override;

private:
    CStartEndTimeDlg& m_Dlg;
    std::unique_ptr<korqdev::ui::DateEdits> m_Start;
    std::unique_ptr<korqdev::ui::DateEdits> m_End;
};
