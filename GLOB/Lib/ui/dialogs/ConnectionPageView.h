#pragma once

#include "Lib/conncfg/ConnectionDlg.h"

#include <QWidget>

#include <functional>
#include <vector>

// The window of a connection settings page, a child of the frame dialog's
// window named by its template id. Its controls mirror the dialog object:
// every change goes to the object at once, and Refresh shows the object's
// lists, texts and enabling again after a handler changed them.
class ConnectionPageView : public QWidget {
public:
    ConnectionPageView(CConnectionDlg& dlg, QWidget* parent);

    // CConnectionDlg's view: the page in the window parent (none without one).
    static void Show(CConnectionDlg& dlg, void* parent);
    // The page of the dialog object in that window, or null.
    static ConnectionPageView* Of(const CConnectionDlg& dlg, const QWidget* window);

    void Refresh();

private:
    void BuildSerial(bool withBaud);
    void BuildModem();
    void BuildProfibus();
    void BuildRedirector();

    CConnectionDlg& m_Dlg;
    std::vector<std::function<void()>> m_Refresh;
};
