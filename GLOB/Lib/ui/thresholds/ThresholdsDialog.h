#pragma once

#include "Lib/dialogs/ThresholdsProcedure.h"
#include "PLATFORM/Export.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <functional>

// The modal dialog in which the user enters the thresholds of one location;
// it shows the procedure's rows and hands it focus losses and unit changes.
class ZEB_EXPORT CThresholdsDialog : public CDialog {
public:
    static constexpr int kTemplate = 10137;

    CThresholdsDialog(korqdev::ThresholdsProcedure& procedure, QWidget* parent);

    // Builds the controls and runs the dialog: 1 OK, 0 cancelled.
    int DoModal();

    // OK checks the rows the quantity validates and ends only when all pass.
    void accept() override;

private:
    void BuildControls();
    void OnInitDialog();
    // Shows the message and restores the row when it is refused.
    bool CheckRow(int row);

    korqdev::ThresholdsProcedure& m_procedure;
};

// Edits the procedure's thresholds and returns 1 for OK; by default in the dialog.
using ThresholdsEditor = std::function<int(korqdev::ThresholdsProcedure& procedure)>;
// An empty editor restores the dialog.
ZEB_EXPORT void SetThresholdsEditor(ThresholdsEditor editor);
ZEB_EXPORT int EditThresholds(korqdev::ThresholdsProcedure& procedure);
