/*
 * Supplies the German texts of the command dialogs, keyed by the ids of the header. The special
 * letters are single bytes written as hex escapes, for example \xE4 for a umlaut, so the source
 * itself stays plain ASCII.
 */
#include "Lib/dialogs/DialogStrings.h"

namespace korqdev {

std::map<uint32_t, std::string> DialogStrings()
{
    // A hex escape swallows each hex digit that follows, so "\xFC" "bertragen" must stay split:
    // joined, the 'b' would become part of the escape. In the second step's text %1 is the current
    // and %2 the voltage, though the voltage is shown first.
    return {
        {kStrCalibrated, "KORVEN Q kalibriert!"},
        {kStrCalibrationFailed, "Kalibrierung des KORVEN Q Fehlgeschlagen!"},
        {kStrVoltageRange, "Die Kalibrierspannung mu\xDF im Bereich von 50 V bis 280 V sein!"},
        {kStrCurrentRange, "Der Kalibrierstrom mu\xDF im Bereich von 1 A bis 5 A sein!"},
        {kStrAddressNotSent, "Senden der Ger\xE4te" "adresse fehlgeschlagen!"},
        {kStrAddressSent, "Ger\xE4te" "adresse gesendet!"},
        {kStrFirmwareSent, "Firmware \xFC" "bertragen!"},
        {kStrFirmwareNotSent, "\xDC" "bertragen der Firmware fehlgeschlagen!"},
        {kStrIdentificationFailed, "Empfangen der Identifikation fehlgeschlagen!"},
        {kStrCalibrationStep1, "Schritt 1: Kalibrierung des  Nullpunkts.\n\tBitte legen Sie folgende Werte f\xFCr "
                               "Strom und Spannung\n\tan die Messeing\xE4nge des Ger\xE4tes an:\n\tSpannung:   0 V "
                               "\n\tStrom:      0 A"},
        {kStrCalibrationStep2, "Schritt 2: Kalibrierung der Amplitudenverst\xE4rkung.\n\tBitte legen Sie folgende "
                               "Werte f\xFCr Strom und Spannung\n\tan die Messeing\xE4nge des Ger\xE4tes an:\n\t"
                               "Spannung:  %2 V \n\tStrom:     %1 A"},
        {kStrNoCalibration, "Kalibrierung nicht m\xF6glich ! Verbindung unterbrochen !"},
        {kStrFirmwareCaption, "Firmware senden"},
        {kStrFirmwareMessage, "Ger\xE4te" "firmware wird zum Ger\xE4t gesendet."},
        {kStrFirmwareFilter, "Firmware Dateien (*.B2)|*.B2|Alle Dateien (*.*)|*.*||"},
    };
}

}  // namespace korqdev
