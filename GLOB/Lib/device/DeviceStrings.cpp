/*
 * Supplies the device's two German strings by id, with the umlaut written as the single byte E4.
 */
#include "Lib/device/DeviceStrings.h"

namespace korqdev {

std::map<uint32_t, std::string> DeviceStrings()
{
    return {
        {kStrDocument,
         "KORVEN Q Parametrierung\n\nKORQPAR\nDateityp KORVEN Q (*.kqd)\n.kqd\nKORVENQ.Device\nKORVEN Q Device"},
        {kStrImportDevice, "Ger\xE4t %s importieren."},
    };
}

}  // namespace korqdev
