/*
 * Keeps the registered page makers and the modal runner behind one mutex, so that components can
 * ask for windows without linking them. Registration fills the shared map and runner; MakePage and
 * RunModal read them.
 */
#include "Lib/components/PageRegistry.h"

#include "VASKO32/config/VkCfgComp.h"

#include <map>
#include <mutex>

namespace korqdev {
namespace {

std::mutex g_pagesMutex;

std::map<std::string, PageMaker>& Pages()
{
    // Built on first use, so a registration during static initialisation of another file finds a
    // ready map.
    static std::map<std::string, PageMaker> pages;
    return pages;
}

ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}

}  // namespace

void RegisterModalRunner(ModalRunner runner)
{
    std::lock_guard lock(g_pagesMutex);
    Runner() = std::move(runner);
}

int RunModal(XCfgPage* page)
{
    ModalRunner runner;
    {
        std::lock_guard lock(g_pagesMutex);
        runner = Runner();
    }
    return page && runner ? runner(page) : -1;
}

void RegisterPage(const std::string& design, PageMaker maker)
{
    std::lock_guard lock(g_pagesMutex);
    if (maker)
        Pages()[design] = std::move(maker);
    else
        Pages().erase(design);
}

XCfgPage* MakePage(const std::string& design, int parent, VkCfgDataMgr* data, XCfgManager* manager)
{
    PageMaker maker;
    {
        // The maker is copied under the lock but called after it is released; otherwise a maker
        // that registers or makes another page would lock the same mutex twice.
        std::lock_guard lock(g_pagesMutex);
        auto found = Pages().find(design);
        if (found == Pages().end())
            return nullptr;
        maker = found->second;
    }
    return maker(parent, data, manager);
}

XCfgManager* CfgManagerOf(VkCfgComp* component)
{
    return component ? component->GetCfgManager() : nullptr;
}

}  // namespace korqdev
