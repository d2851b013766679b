#pragma once

#include "Lib/ui/pages/KorPage.h"

#include <string>

// A page that explains a part of the tree with a section of the description
// text beside the library; without that text its edit is hidden.
class KorDescriptionDlg : public KorPage {
public:
    KorDescriptionDlg(int parent, VkCfgDataMgr* data, XCfgManager* manager);

protected:
    bool CreateControls() override;
    int OnInitDialog() override;
    // The header format of the page's section; empty: none.
    virtual std::string SectionFormat() = 0;
};

// The device's own page.
class KorCfgDeviceDlg : public KorDescriptionDlg {
public:
    using KorDescriptionDlg::KorDescriptionDlg;

protected:
    std::string SectionFormat() override;
};

// The page of a grouping container; its name chooses the section.
class KorQContainerDlg : public KorDescriptionDlg {
public:
    using KorDescriptionDlg::KorDescriptionDlg;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    std::string SectionFormat() override;

private:
    std::string m_name;
};
