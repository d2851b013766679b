#pragma once

// A recorder's tree under a root "KORVEN Q" with the library's pages entered,
// shown in the framework's configuration frame; message boxes are recorded.

#include "Lib/components/ComponentStrings.h"
#include "Lib/components/KorQContainer.h"
#include "PLATFORM/testing/MessageBoxRecorder.h"
#include "PLATFORM/testing/TempDir.h"
#include "VASKO32/config/XCfgManager.h"
#include "VASKO32/ui/config/VkCfgDlg.h"
#include "VASKO32/ui/config/XCfgFrameDlg.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pagetest {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The component of that name inside a container (0: the root).
    template <typename Component>
    Component& Find(uint32_t containerName, uint32_t name, const std::string& suffix = "")
    {
        return dynamic_cast<Component&>(FindComp(containerName, name, suffix));
    }
    VkCfgComp& FindComp(uint32_t containerName, uint32_t name, const std::string& suffix = "");

    // Opens the frame when none is open and shows the component's page.
    VkCfgDlg* Open(VkCfgComp& component);
    XCfgFrameDlg* Frame() const;
    // OK of the frame; true when the frame ended.
    bool PressOk();
    void PressCancel();

    template <typename Control>
    Control* Ctrl(int id) const
    {
        return Frame() && Frame()->GetShownPage()
                   ? Frame()->GetShownPage()->findChild<Control*>(QString::number(id))
                   : nullptr;
    }
    // Types into an edit of the shown page and leaves it.
    void Type(int id, const char* text);
    static void LeaveControl(QWidget* control);
    // Every queued call, then the frames' deferred deletes.
    static void Settle();

    // The parameter file of the whole tree, as text.
    std::string Exported();

    QWidget mainWindow;
    XCfgManager manager;
    std::unique_ptr<KorQContainer> root;
    plat::testing::MessageBoxRecorder boxes;
    plat::testing::TempDir tmp;
};

}  // namespace pagetest
