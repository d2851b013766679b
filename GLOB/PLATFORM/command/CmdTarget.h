#pragma once

#include "PLATFORM/Export.h"
#include "PLATFORM/archive/Object.h"

#include <cstdint>
#include <functional>
#include <map>

class CCmdUI;

// The codes of a routed command message.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

// Given with a command that is only asked for: a target with a handler answers
// true and runs nothing.
struct CCmdHandlerInfo {};

// Something a command is offered to, with its own command map. Targets that
// pass commands on (the frame, the view, the tree) override OnCmdMsg and
// offer them to the next target before or after their own map.
class ZEB_EXPORT CCmdTarget : public CObject {
    ZEB_DECLARE_CLASS(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // CN_COMMAND runs the command's handler; CN_UPDATE_COMMAND_UI runs its
    // update handler with the CCmdUI in extra. True when the map had one.
    virtual bool OnCmdMsg(uint32_t id, int code, void* extra, CCmdHandlerInfo* info);

protected:
    void OnCommand(uint32_t id, std::function<void()> handler);
    void OnCommandRange(uint32_t first, uint32_t last, const std::function<void(uint32_t id)>& handler);
    void OnUpdateCommandUI(uint32_t id, std::function<void(CCmdUI*)> handler);

private:
    std::map<uint32_t, std::function<void(uint32_t)>> m_commands;
    std::map<uint32_t, std::function<void(CCmdUI*)>> m_updates;
};

// One update of an item: the update handler on the route decides; without
// one the item is enabled exactly when a command handler takes it.
ZEB_EXPORT void UpdateCmdUI(CCmdTarget& route, CCmdUI& item);
