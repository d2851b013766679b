#pragma once

#include "PLATFORM/command/CmdTarget.h"

// The commands the application object answers that need nothing of the
// project: the About box, the language dialog and help.
class CAppCommands : public CCmdTarget {
public:
    enum : uint32_t {
        ID_APP_ABOUT = 57664,
        ID_HELP_INDEX = 57666,
        ID_CONTEXT_HELP = 57669,
        ID_HELP = 57670,
        kIdLanguage = 32817,
    };

    CAppCommands();

    // "&Sprache...": the dialog writes the choice for the next start; the
    // result is not used here.
    static void OnLanguage();
};
