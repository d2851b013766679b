#pragma once

#include "KORPROJECT/app/ui/dialogs/ModalDialog.h"

// How the values of a new data transfer are stored when a measured-value
// file exists already.
class DlgDataTransfer : public CModalDialog {
public:
    enum : int {
        IDD = 163,
        kIdDoNotSave = 1015,
        kIdNewFile = 1013,
        kIdReplaceFile = 1012,
        kIdAppendFile = 1014,
    };
    // The values of m_saveMode, the buttons' order.
    enum SaveMode : int { kDoNotSave = 0, kNewFile = 1, kReplaceFile = 2, kAppendFile = 3 };

    explicit DlgDataTransfer(QWidget* parent = nullptr);

    int m_saveMode = kDoNotSave;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
