#pragma once

#include "PLATFORM/Export.h"
#include "VASKO32/config/CfgFrame.h"
#include "VASKO32/ui/dialog/Dialog.h"

class XCfgFrameDlg;

// A page that edits one configuration node. Inside a frame it is a child
// widget whose controls exist only while it is shown; the page object stays
// with its node. With the modal flag it is an ordinary dialog.
class ZEB_EXPORT XCfgDlg : public CDialog, public XCfgPage {
public:
    // The page's OK and cancel buttons, hidden inside a frame.
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    XCfgDlg(int templateId, int modal);

    uint32_t GetHelpId() const override { return m_helpId; }
    int IsStarted() const { return m_started; }

    // Builds the controls inside the frame, fills them from the data and hides
    // the page's OK and cancel; 1, or 0 when the controls cannot be built.
    int StartModeless(XCfgFrameDlg* frame);
    // Exchanges the controls into the data; when that fails the page stays
    // and the result is 0. Else the controls go, the page hides: 1.
    int StopModeless();
    // The same without the exchange: the input of the controls is dropped.
    void DiscardModeless();
    // Builds the controls; 0 when that fails.
    int LoadTemplateAndSetStyle();

    // A modal page: builds its controls and runs it.
    int DoModal();

    // Enter and Escape close only a modal page.
    void accept() override;
    void reject() override;

protected:
    // A page builds its controls here (object names = ids) and gives itself
    // its size; false when it cannot.
    virtual bool CreateControls();
    // Fills the controls from the data; 1.
    virtual int OnInitDialog();
    // A page that runs on its own names its own help context.
    void SetHelpId(uint32_t id) { m_helpId = id; }

private:
    void DeleteControls();
    // Deletes the controls and takes the page off the frame.
    void DestroyControls();

    int m_started = 0;
    int m_templateId;
    int m_modal;
    uint32_t m_helpId;
};
