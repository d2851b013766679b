#include "Lib/dialogs/DialogStrings.h"

namespace korqdev {

std::map<uint32_t, std::string> DialogStrings()
{
    return {
        {kStrTimeSent, "Datum, Uhrzeit gesendet!"},
        {kStrTimeNotSent, "Senden von Datum, Uhrzeit fehlgeschlagen!"},
    };
}

}  // namespace korqdev
