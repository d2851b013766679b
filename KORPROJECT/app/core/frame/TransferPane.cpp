/*
 * Builds the pane's text from the given state alone; a folder is shown only while a transfer both
 * runs and saves.
 */
#include "KORPROJECT/app/core/frame/TransferPane.h"

#include "KORPROJECT/app/core/AppStrings.h"
#include "KORPROJECT/app/core/frame/ShortenedPath.h"

namespace korproject {

std::string TransferPaneText(const TransferState& state)
{
    if (!state.running) return {};
    std::string text = LoadString(kStrTransferRunning);
    if (state.savingData) text += "  => " + ShortenedPath(state.dataFolder);
    return text;
}

}  // namespace korproject
