/*
 * Supplies the German texts of the device commands and their dialogs, keyed by string id, as a new
 * map for each call.
 */
#include "Lib/commands/CommandStrings.h"

namespace korqdev {

std::map<uint32_t, std::string> CommandStrings()
{
    // Umlauts are single Latin-1 bytes, not UTF-8. The literal is split after \xFC because the
    // following "be" would otherwise be read as more hex digits.
    return {
        {kStrTimeSent, "Datum, Uhrzeit gesendet!"},
        {kStrTimeNotSent, "Senden von Datum, Uhrzeit fehlgeschlagen!"},
        {kStrTakeReceivedParams, "Die Parameter wurden vom Ger\xE4t empfangen. Soll die aktuell geladene "
                                 "Parameterdatei mit den empfangenen Werten \xFC" "berschrieben werden?"},
        {kStrSendParamsCaption, "Parameter senden"},
        {kStrSendParamsMessage, "Ger\xE4teparameter werden zum Ger\xE4t gesendet."},
        {kStrSendCommParamsCaption, "Verbindungseinstellungen senden"},
        {kStrSendCommParamsMessage, "Verbindungseinstellungen werden zum Ger\xE4t gesendet."},
        {kStrLoadParamsCaption, "Parameter laden"},
        {kStrLoadParamsMessage, "Ger\xE4teparameter werden vom Ger\xE4t geladen."},
    };
}

}  // namespace korqdev
