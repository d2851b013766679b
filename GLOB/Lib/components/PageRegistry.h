#pragma once

#include "PLATFORM/Export.h"

#include <functional>
#include <string>

class VkCfgComp;
class VkCfgDataMgr;
class XCfgManager;
class XCfgPage;

// The pages of the components are windows, which this library does not link:
// the library's user-interface half enters a maker per page design name
// ("KorBinOutDlg", ...), and a data manager's MakeDialog asks for it here.
namespace korqdev {

// Makes a page for a parent window (passed as an int), its data manager and a
// configuration manager (may be null).
using PageMaker = std::function<XCfgPage*(int parent, VkCfgDataMgr* data, XCfgManager* manager)>;

// Enters or replaces the maker of a design; an empty maker removes it.
ZEB_EXPORT void RegisterPage(const std::string& design, PageMaker maker);

// The design's page; null when no maker is entered, and then the frame shows no page.
ZEB_EXPORT XCfgPage* MakePage(const std::string& design, int parent, VkCfgDataMgr* data,
                              XCfgManager* manager);

// Runs a page made for a dialog of its own and returns how it ended (1 for
// OK); entered by the user-interface half.
using ModalRunner = std::function<int(XCfgPage* page)>;
ZEB_EXPORT void RegisterModalRunner(ModalRunner runner);
// -1 without a page or a runner.
int RunModal(XCfgPage* page);

// The configuration manager a component was made with (the pages need it).
XCfgManager* CfgManagerOf(VkCfgComp* component);

}  // namespace korqdev
