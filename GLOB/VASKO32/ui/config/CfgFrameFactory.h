#pragma once

#include "PLATFORM/Export.h"

// Makes the model's frames as the framework's frame dialogs. The program
// installs it once at start-up, after its main window exists.
namespace vasko32 {

ZEB_EXPORT void InstallCfgFrameFactory();

}  // namespace vasko32
