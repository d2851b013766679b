#pragma once

#include <string>

namespace korproject {

// What the transfer pane shows, as the project's master keeps it.
struct TransferState {
    bool running = false;
    bool savingData = false;
    std::string dataFolder;  // where the running transfer writes its files
};

// Empty without a transfer; "Datenübertragung läuft", and while values are
// saved "  => " and the data folder, shortened.
std::string TransferPaneText(const TransferState& state);

}  // namespace korproject
