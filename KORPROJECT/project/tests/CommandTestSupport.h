#pragma once

// What the command tests share: a command-update item that records what it
// was told, dialog views of the device library, and the recorder's requests.

#include "Lib/tests/DialogScopes.h"
#include "PLATFORM/command/CmdTarget.h"
#include "PLATFORM/command/CmdUI.h"
#include "SIM/recorder/SimRecorder.h"

#include <optional>
#include <string>
#include <vector>

namespace cmdtest {

class RecordedCmdUI : public CCmdUI {
public:
    explicit RecordedCmdUI(uint32_t id) : CCmdUI(id) {}
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int) override {}
    void SetText(const std::string&) override {}

    std::optional<bool> enabled;  // nothing while no handler decided
};

using devtest::ScopedView;

// Runs the command of the target's map; false when the map has none.
inline bool Command(CCmdTarget& target, uint32_t id) { return target.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

// The recorder's requests that begin with the text.
std::vector<std::string> RequestsStartingWith(sim::SimRecorder& recorder, const std::string& prefix);

}  // namespace cmdtest
