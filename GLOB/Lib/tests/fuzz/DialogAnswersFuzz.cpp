// The recorder's answers that the command dialogs cut into fields: the
// identification and the present values. Any bytes give fields within the
// answer, the placeholder or nothing.

#include "Lib/dialogs/DeviceExchange.h"
#include "Lib/dialogs/MeasureDlg.h"
#include "Lib/dialogs/ReadIdentificationDlg.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    CReadIdentificationDlg identification(nullptr);
    identification.ShowIdentification(answer);
    for (const std::string* field : {&identification.m_OrderNumber, &identification.m_SerialNumber,
                                     &identification.m_Address, &identification.m_Firmware,
                                     &identification.m_Frequency})
        if (field->size() > 18)
            __builtin_trap();
    if (korqdev::FrequencyText(answer).size() > 5)
        __builtin_trap();
    CMeasureDlg values(nullptr);
    if (values.ShowValues(answer) && values.m_UL1.size() > 6)
        __builtin_trap();
    return 0;
}
