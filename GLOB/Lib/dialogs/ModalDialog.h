#pragma once

#include "PLATFORM/Export.h"

#include <functional>
#include <string>

// What a command dialog does apart from its window. The user interface
// registers a view per dialog class; a modal run prepares the dialog as its
// window would open and shows that view.
class ZEB_EXPORT CModalDialog {
public:
    static constexpr int kIdOk = 1;  // OK, or the close button
    static constexpr int kIdCancel = 2;

    using View = std::function<int(CModalDialog&)>;

    virtual ~CModalDialog() = default;
    CModalDialog(const CModalDialog&) = delete;
    CModalDialog& operator=(const CModalDialog&) = delete;

    // 1 when the view ends with OK or its close button, else 2; 2 without a
    // view or off the user-interface thread, where no window can be made.
    int DoModal();
    // Binds the view of a dialog class; an empty view removes it.
    static void SetView(const std::string& className, View view);
    const char* ClassName() const { return m_ClassName; }

protected:
    // A variant passes its base's name and so shows the base's window.
    explicit CModalDialog(const char* className) : m_ClassName(className) {}

    // What opening the window does before the user sees it.
    virtual void OnInitDialog() {}

private:
    const char* m_ClassName;
};
