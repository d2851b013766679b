/*
 * Finds handlers by command id in two maps, one for running commands and one for updating the
 * items that show them. UpdateCmdUI tries the update map through the route first and falls back to
 * asking whether the command has a handler.
 */
#include "PLATFORM/command/CmdTarget.h"

#include "PLATFORM/command/CmdUI.h"

ZEB_IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

bool CCmdTarget::OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info)
{
    if (code == CN_UPDATE_COMMAND_UI) {
        const auto update = m_updates.find(id);
        if (update == m_updates.end()) return false;
        // The cast is unchecked: with this code, extra must point to a CCmdUI.
        if (!info) update->second(static_cast<CCmdUI*>(extra));
        return true;
    }
    if (code != CN_COMMAND) return false;
    const auto command = m_commands.find(id);
    if (command == m_commands.end()) return false;
    if (!info) command->second(id);
    return true;
}

void CCmdTarget::OnCommand(uint32_t id, std::function<void()> handler)
{
    m_commands[id] = [handler = std::move(handler)](uint32_t) { handler(); };
}

void CCmdTarget::OnCommandRange(uint32_t first, uint32_t last, const std::function<void(uint32_t id)>& handler)
{
    // Both ends are included: 10 to 12 sets three entries, replacing earlier handlers of those
    // ids.
    for (uint32_t id = first; id <= last; ++id) m_commands[id] = handler;
}

void CCmdTarget::OnUpdateCommandUI(uint32_t id, std::function<void(CCmdUI*)> handler)
{
    m_updates[id] = std::move(handler);
}

void UpdateCmdUI(CCmdTarget& route, CCmdUI& item)
{
    if (route.OnCmdMsg(item.m_nID, CN_UPDATE_COMMAND_UI, &item, nullptr)) return;
    CCmdHandlerInfo probe;
    // The non-null info makes CCmdTarget answer without running the command.
    item.Enable(route.OnCmdMsg(item.m_nID, CN_COMMAND, nullptr, &probe));
}
