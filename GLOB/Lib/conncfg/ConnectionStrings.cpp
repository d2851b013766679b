/*
 * Supplies the German texts for the connection type names and the transfer status lines, keyed by
 * their ids.
 */
#include "Lib/conncfg/ConnectionStrings.h"

namespace korqdev {

std::map<uint32_t, std::string> ConnectionStrings()
{
    // Umlauts and sharp s are single bytes. A literal is split where a hex digit follows the
    // escape: unsplit, \xFC would swallow the b of "bertragung".
    return {
        {kStrNoConnection, "keine Verbindung"},
        {kStrProfibusDP, "Profibus DP"},
        {kStrSerialConnection, "Direktverbindung"},
        {kStrModemConnection, "Modemverbindung"},
        {kStrRedirConnection, "Vermittelte Verbindung"},
        {kStrFixedSerialConnection, "Direktverbindung f\xFCr Gesamtparametrierung"},
        {kStrTransferStarts, "Daten\xFC" "bertragung f\xFCr Ger\xE4t %s starten."},
        {kStrOpened, "Verbindung zum Ger\xE4t %s aufgebaut."},
        {kStrOpenFailed, "Fehler beim \xD6" "ffnen der Verbindung zum Ger\xE4t %s."},
        {kStrClosed, "Verbindung zum Ger\xE4t %s abgebaut."},
        {kStrCloseFailed, "Fehler beim Schlie\xDF" "en der Verbindung zum Ger\xE4t %s."},
    };
}

}  // namespace korqdev
