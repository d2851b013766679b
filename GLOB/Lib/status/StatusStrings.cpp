/*
 * Supplies the German texts of the status ids as a map built anew on each call, so a caller may
 * change its copy.
 */
#include "Lib/status/StatusStrings.h"

namespace korqdev {

std::map<uint32_t, std::string> StatusStrings()
{
    // Umlauts are single-byte hex escapes. A literal is split where a hex digit follows: in "\xFC"
    // "ber" the b would otherwise be read into the escape.
    return {
        {kStrNoValue, "-------------------------------------------------"},
        {kStrStatusCaption, "Ger\xE4testatus laden"},
        {kStrStatusMessage, "Ger\xE4testatus wird vom Ger\xE4t geladen."},
        {kStrCancel, "Abbrechen"},
        {kStrNoMeasRecording, "Keine Messung gestarted"},
        {kStrInfinite, "Messung gestarted"},
        {kStrStartAtTime, "Messung ab Zeitpunkt starten"},
        {kStrInterval, "Messung \xFC" "ber Zeitintervall"},
        {kStrNotStarted, "Messung nicht gestartet"},
        {kStrWaiting, "Wartend bis Zeitbedingung erf\xFCllt"},
        {kStrRunning, "Messung l\xE4uft"},
        {kStrStopped, "Messung angehalten"},
        {kStrBufferNormal, "OK"},
        {kStrBufferOverrun, "Puffer \xFC" "bergelaufen"},
        {kStrBufferFull, "Puffer voll"},
    };
}

}  // namespace korqdev
