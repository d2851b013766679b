#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/singleton/VkSingleton.h"
#include "VASKO32/ui/status/StatusDialogWindow.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QWidget;
class RbUpdateReceiver;

// The process's one window of data-transfer status lines. Any code may
// append a line; while no window is open the line is dropped. GUI thread only.
class ZEB_EXPORT StatusWnd : public VkSingleton {
    ZEB_DECLARE_CLASS(StatusWnd)
public:
    static StatusWnd* Instance();
    // Touches no widget: it may run at process exit, after the application.
    ~StatusWnd() override;

    // Opens the window unless one is open.
    void Create(QWidget* parent);
    // Shows (non-zero) or hides the window; whether it was visible before.
    int ShowWindow(int show);
    // Appends the text as a line of the open window; always 0.
    uint32_t Append(const std::string& text);

    // The open window's text, lines joined by "\r\n"; empty without a window.
    std::string GetText() const;
    bool HasWindow() const { return !m_dialog.isNull(); }

protected:
    StatusWnd();

private:
    class WindowGone;

    // Guarded: a dialog object deleted while its window is open no longer
    // reports the window's end, and a new one is not heard by our receiver.
    QPointer<StatusDialogWindow> m_dialog;
    std::unique_ptr<WindowGone> m_receiver;
};
