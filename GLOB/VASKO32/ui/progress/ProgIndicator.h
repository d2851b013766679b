#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/ui/dialog/Dialog.h"

#include <QPointer>

#include <cstdint>
#include <string>

class QPushButton;

// A small window that shows the progress of a long operation as a bar with
// a percentage. While it is open the window that started the operation is
// disabled; every change of the value serves the pending events, so the
// application stays responsive. The operation polls WasCanceled.
class ZEB_EXPORT ProgIndicator : public CDialog {
public:
    static constexpr int kCancelButtonId = 2;

    ProgIndicator();
    ~ProgIndicator() override;

    void OpenProgIndicatorDlg(QWidget* owner, int cancelAllowed);
    void OpenProgIndicatorDlg(QWidget* owner, const std::string& title, int cancelAllowed);
    void CloseProgIndicatorDlg();
    // Sets both bounds and the value to the minimum, without drawing.
    void SetMinMaxValue(int32_t minimum, int32_t maximum);
    void SetCurValue(int32_t value);
    int WasCanceled() const { return m_canceled; }

    // The percentage of the current value and its text ("50%"); 0 when the
    // bounds are equal.
    int Percent() const { return PercentOf(m_current); }
    std::string PercentText() const;

    // Escape and the close button: the cancel button's action, when cancelling is allowed.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnCancel();

private:
    int PercentOf(int32_t value) const;
    void OnInitDialog();

    int32_t m_minimum = 0;
    int32_t m_maximum = 1;
    int32_t m_current = 0;
    int m_open = 0;
    int m_canceled = 0;
    QPointer<QWidget> m_owner;
    int m_cancelAllowed = 1;
    QPushButton* m_cancelButton;
};
