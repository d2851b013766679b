#pragma once

#include "KORPROJECT/remote/RedirSrvProxy.h"
#include "PLATFORM/Export.h"
#include "VASKO32/ui/dialog/Dialog.h"

class QTreeWidget;

namespace remote {

// The choice of the modem lines on which the communication server waits for
// calls of other PCs, and whether the server starts with the program.
class ZEB_EXPORT CChoosePortsDlg : public CDialog {
public:
    enum { IDD = 176 };
    static constexpr int kListId = 1002;
    static constexpr int kAllId = 1023;
    static constexpr int kNoneId = 1024;
    static constexpr int kUseRedirectorId = 1027;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kHelpButtonId = 9;

    CChoosePortsDlg(RedirSrvProxy::ItemCollection items, QWidget* parent = nullptr);

    // The items with the check states of their rows, after OK.
    const RedirSrvProxy::ItemCollection& Items() const { return m_Items; }

    // The profile value "UseRedirector", exchanged with check box 1027.
    int m_UseRedirector = 0;

    // OK: reads the rows back and writes "UseRedirector".
    void accept() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void showEvent(QShowEvent* event) override;

private:
    void CheckAll(bool checked);

    RedirSrvProxy::ItemCollection m_Items;
    QTreeWidget* m_pList = nullptr;
};

// Runs the dialog on the proxy's lines; on OK the new list takes effect at
// the next start of the proxy.
ZEB_EXPORT void ChoosePorts(RedirSrvProxy& proxy, QWidget* parent = nullptr);

}  // namespace remote
